// Sharing end to end in a real window on a mounted workspace: the context menu's sharing
// entries, the sharing commands running on a worker against the workspace's share service, the
// notices, the clipboard, the re-read grants, the sharing sheet and the one-at-a-time rule.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "identity/identity_file.h"
#include "menu_test_support.h"
#include "vask_ui/clipboard.h"
#include "window_fixture.h"
#include "workspace_sim/people.h"
#include "workspace_sim/test_mount.h"

namespace files::app {
namespace {

namespace msg = collab_messages;
namespace va = vask_actions;
using collab_types::GrantStatus;
using test_support::ScratchFolder;

// Wall-clock milliseconds since the Unix epoch. SetUp hands this value to the simulated service.
// The one-time-link test reads it before and after a request to bracket the expiry the window
// computed.
std::uint64_t real_now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Looks Grace up by display name among the simulated people. Tests compare her root key and first
// device key with what the window sends.
const workspace_sim::SimPerson& grace() {
  return workspace_sim::person_named("Grace Hopper");
}

// Each test gets a fresh mounted workspace with its services and two small files, then opens a
// window on it through open(). The window, render(), click() and open_window() come from
// WindowDriver. Notices are read back from window state, and the share service's recorded requests
// show what reached it.
class SharingWindow : public ::testing::Test, protected WindowDriver {
 protected:
  void SetUp() override {
    WORKSPACE_SIM_REQUIRE_FUSE();
    // WithServices::Yes brings up the share service and identity file that open() wires into the
    // window.
    ws = std::make_unique<workspace_sim::TestMount>(
        workspace_sim::Options{}, std::vector<std::string>{}, workspace_sim::WithServices::Yes);
    ASSERT_TRUE(ws->ok()) << ws->error();
    // The window builds expiries from the real clock; the service compares them with its own.
    ws->set_now(real_now_ms());
    // Most tests share brief.txt; notes.txt serves the tests that need a second collaborative
    // record.
    ASSERT_TRUE(workspace_sim::write_through(ws->path("brief.txt"), "the brief"));
    ASSERT_TRUE(workspace_sim::write_through(ws->path("notes.txt"), "notes"));
  }
  void TearDown() override {
    // Pending share work is run to its end first, so its result is taken while the window still
    // exists.
    if (window) inspect(*window).settle_background();
    window.reset();  // the window lets go of the workspace before it is unmounted
    ws.reset();
  }
  // time_limit becomes the window's share_time_limit. The one-at-a-time test passes 1500 ms so
  // that a silent service runs out of time quickly instead of after the 10 s default.
  void open(std::chrono::milliseconds time_limit = std::chrono::seconds(10)) {
    WindowConfig config = local_config(config_dir.path(), ws->root());
    // Workspace membership is a plain string-prefix match against the mount root.
    config.in_workspace = [root = ws->root()](const std::filesystem::path& p) {
      return p.string().starts_with(root.string());
    };
    config.workspace_roots = {ws->root()};
    config.identity_file = ws->services().identity_file();
    // The first simulated person is the user. The share composer leaves her out, so only Alan
    // Turing and Grace Hopper are listed.
    config.user_person = workspace_sim::people().front().root_key;
    config.share_time_limit = time_limit;
    open_window(std::move(config));
  }
  // Linear search by display name over the listed entries. On a miss it records a non-fatal
  // failure and returns a static empty entry, so the caller still gets a valid reference and the
  // test goes on.
  const model::FileEntry& entry(const std::string& name) const {
    for (const auto& e : window->state().entries()) {
      if (e.name == name) return e;
    }
    ADD_FAILURE() << name << " is not listed";
    static const model::FileEntry kNone;
    return kNone;
  }
  void select(const std::string& name) {
    auto index = window->state().index_of(ws->path(name));
    // An ASSERT here returns only from this helper, so the calling test goes on with whatever was
    // selected before.
    ASSERT_TRUE(index) << name;
    window->state().selection().select_only(*index);
  }
  /// Runs `c`, checks its progress notice, then lets the worker finish and takes its result.
  void run_to_end(const command::ExplorerCommand& c, const std::string& progress) {
    (void)window->perform(c);
    // The notice is read before settling: right after perform it is still the progress text,
    // because the worker has not yet delivered its result.
    EXPECT_EQ(notice(), progress);
    // settle_background lets the worker finish and applies its result; render then draws the
    // updated state.
    inspect(*window).settle_background();
    render();
  }
  /// Opens the context menu of `name` with a secondary click.
  std::vector<std::string> context_menu(const std::string& name) {
    // The click lands on the row's position; the assertion below checks that a secondary click
    // there opened a menu.
    click(at(name), {}, vask_ui::PointerButton::Secondary);
    EXPECT_TRUE(inspect(*window).menu().is_open());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < inspect(*window).menu().size(); ++i)
      out.push_back(inspect(*window).menu().entry(i).label);
    return out;
  }
  /// Rests the pointer on the submenu entries of `path` in turn, then clicks its last entry, as
  /// a person reaches "Share ▸ Grace Hopper ▸ Share with Grace Hopper". Every entry must show
  /// without scrolling.
  void choose(const std::vector<std::string>& path) {
    const auto& menu = inspect(*window).menu();
    ASSERT_TRUE(menu.is_open());
    // Level N is the Nth submenu, and hovering an entry at one level opens the next, so depth must
    // exceed the level reached. For {Share, Grace Hopper, Share with Grace Hopper}, levels 0 and 1
    // are hovered and level 2 is clicked.
    for (std::size_t level = 0; level < path.size(); ++level) {
      ASSERT_GT(menu.depth(), level) << path[level];
      const auto& entries = menu.entries_at(level);
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const auto& e) { return e.label == path[level]; });
      ASSERT_NE(found, entries.end()) << path[level] << " is not in the menu";
      // The item's rectangle must lie inside its menu's visible rectangle, or reaching it would
      // need scrolling.
      const vask_ui::Rect item = menu.item_rect(level, found - entries.begin());
      ASSERT_TRUE(item.y0 >= menu.rect(level).y0 && item.y1 <= menu.rect(level).y1)
          << path[level] << " shows only by scrolling";
      if (level + 1 < path.size()) {
        window->handle_event(vask_ui::PointerMove{item.center(), {}});
        render();
      } else {
        click(item.center());
      }
    }
  }
  void choose(const std::string& label) { choose(std::vector<std::string>{label}); }
  // Labels come through i18n, so comparisons follow the catalogue's text.
  static std::string share_menu() { return i18n::t("files-share-menu"); }
  // An empty string stands for no notice, so comparisons never unwrap an optional.
  std::string notice() const { return window->state().notice().value_or(""); }
  // The simulated service keeps every request in arrival order; tests check both the count and the
  // variant of each.
  std::vector<msg::ShareRequest> requests() { return ws->services().share().requests(); }

  std::unique_ptr<workspace_sim::TestMount> ws;
  ScratchFolder config_dir;
};

TEST_F(SharingWindow, ShareWithAPersonFromTheContextMenuThenTheSheetListsTheGrant) {
  open();
  context_menu("brief.txt");
  const std::string share_with = i18n::t_args("files-share-with", {{"person", "Grace Hopper"}});
  // Everybody in the identity file has a certified device; the composer lists them by name,
  // but for the user herself.
  std::vector<std::string> persons;
  // build_share_menu is called directly on the window's facts, so the person entries can be read
  // without opening submenus.
  for (const MenuEntry& e : build_share_menu(inspect(*window).facts()))
    persons.push_back(e.label);
  EXPECT_EQ(persons, (std::vector<std::string>{"Alan Turing", "Grace Hopper",
                                               i18n::t("files-share-link-menu")}));
  // Share opens the submenu of people, Grace Hopper opens hers, and her last label performs the
  // share.
  choose({share_menu(), "Grace Hopper", share_with});
  EXPECT_EQ(notice(), i18n::t_args("files-share-with-progress", {{"person", "Grace Hopper"}}));
  inspect(*window).settle_background();
  render();
  // After settling, the delivered result replaces the progress notice.
  EXPECT_EQ(notice(), i18n::t_args("files-share-created-delivered", {{"person", "Grace Hopper"}}));

  // The request carried every certified device of the person, to view, for good.
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  const auto* request = std::get_if<msg::SharePersonRequest>(&sent[0]);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->recipient, grace().root_key);
  ASSERT_EQ(request->devices.size(), 1u);
  EXPECT_EQ(request->devices[0], grace().devices[0].key);
  EXPECT_EQ(request->permission, msg::SharePermission::View);
  // No expiry was asked for, so the request carries none.
  EXPECT_FALSE(request->expiry_ms);
  // The request names the record id of the listed entry.
  EXPECT_EQ(request->record_id, *entry("brief.txt").record_id);

  // The listed entry shows the new grant at once, and so does its sheet.
  ASSERT_TRUE(entry("brief.txt").share);
  ASSERT_EQ(entry("brief.txt").share->grants.size(), 1u);
  context_menu("brief.txt");
  choose({share_menu()});
  // Depth 2 means the context menu plus the Share submenu that choosing Share opened.
  ASSERT_EQ(inspect(*window).menu().depth(), 2u);
  const auto& offered = inspect(*window).menu().entries_at(1);
  // With one grant present, the submenu ends in a revoke entry naming its holder.
  EXPECT_EQ(offered.back().label,
            i18n::t_args("files-revoke-subject", {{"subject", "Grace Hopper"}}));
  // A one-entry path searches level 0, so this entry sits in the top context menu.
  choose(i18n::t("files-sharing-access"));
  ASSERT_TRUE(inspect(*window).sheet());
  identity::IdentityFile people(ws->services().identity_file());
  const identity::KnownPerson* person = identity::find_person(people.directory(), grace().root_key);
  ASSERT_NE(person, nullptr);
  // The expected details are Grace's grant line (her one certified device, view, active, no
  // expiry), then the first detail line the identity directory gives for her.
  const std::vector<std::string> lines = {
      i18n::t_args(
          "files-share-grant-line",
          {{"subject", i18n::t_args("files-certified-devices",
                                    {{"person", "Grace Hopper"}, {"devices", "Grace's desktop"}})},
           {"permission", i18n::t("files-can-view")},
           {"status", i18n::t("files-grant-active")},
           {"expiry", i18n::t("files-no-expiry")}}),
      identity::device_detail_lines(*person).at(0)};
  EXPECT_EQ(inspect(*window).sheet()->details, lines);
  EXPECT_EQ(inspect(*window).sheet()->summary,
            i18n::t_args("files-sharing-summary", {{"count", i18n::count(1)}}));
}

/// Presses the open sheet's button with this label (the `nth` of that label).
void press_sheet_button(FileExplorerWidget& window, const std::string& label, std::size_t nth = 0) {
  // Only the top-level children of the accessibility tree are searched.
  const auto tree = window.accessibility();
  for (const auto& node : tree.children) {
    // Short-circuiting means nth is decremented only on nodes that match both role and name. With
    // nth = 1, the first match turns 1 into 0 and is skipped; the second sees 0 and is pressed.
    if (node.role != vask_ui::AccessRole::Button || node.name != label || nth-- > 0) continue;
    ASSERT_TRUE(node.default_action);
    ASSERT_TRUE(window.perform_semantic_action(
        {.action = vask_ui::access_action::press, .target = *node.default_action}));
    return;
  }
  // Reached only when no matching button was pressed.
  FAIL() << "the sheet has no button " << label;
}

TEST_F(SharingWindow, TheSharingSheetSharesCopiesALinkAndRevokesAndShowsTheChangesAtOnce) {
  open();
  select("brief.txt");
  // The share runs to its end first, so the sheet opens with one grant already listed.
  run_to_end(command::ShareWith{grace().root_key, std::nullopt},
             i18n::t_args("files-share-with-progress", {{"person", "Grace Hopper"}}));
  (void)window->perform(command::ShowSharing{});
  ASSERT_TRUE(inspect(*window).sheet());

  // Copy One-Time Link: the link's line says how many of its uses are spent.
  press_sheet_button(*window, i18n::t("files-copy-one-time-link"));
  // The sheet's copy button starts a one-use link and shows the same progress notice as
  // CopyShareLink.
  EXPECT_EQ(notice(), i18n::t("files-creating-one-use-link"));
  inspect(*window).settle_background();
  render();
  ASSERT_TRUE(inspect(*window).sheet()) << "the sheet stays open";
  // Two grants (Grace's and the link) give two Revoke buttons, plus the sheet's own two.
  ASSERT_EQ(inspect(*window).sheet()->buttons.size(), 4u)
      << "a Revoke per grant, then the sheet's own";
  // The link's grant line comes last, and it reports its redemptions: none of one spent.
  EXPECT_NE(inspect(*window).sheet()->details.back().find(" · 0 of 1 use · "), std::string::npos)
      << inspect(*window).sheet()->details.back();

  // Share with… opens the composer over the sheet; its entries share as the menu's do.
  press_sheet_button(*window, i18n::t("files-sharing-share-with"));
  render();
  ASSERT_TRUE(inspect(*window).menu().is_open());
  ASSERT_TRUE(inspect(*window).sheet());
  // The composer is the open menu here, so its person entries sit at level 0.
  choose({"Alan Turing", i18n::t_args("files-share-with", {{"person", "Alan Turing"}})});
  EXPECT_EQ(notice(), i18n::t_args("files-share-with-progress", {{"person", "Alan Turing"}}));
  inspect(*window).settle_background();
  render();
  // There are three grants now: Grace's, the link and Alan's.
  EXPECT_EQ(inspect(*window).sheet()->summary,
            i18n::t_args("files-sharing-summary", {{"count", i18n::count(3)}}));

  // Revoke beside Grace's grant revokes hers, and the sheet says so.
  press_sheet_button(*window, i18n::t("files-sharing-revoke"));
  // The default nth of 0 pressed the first Revoke, which belongs to the first grant, Grace's.
  EXPECT_EQ(notice(), i18n::t("files-revoking-access"));
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(notice(), i18n::t("files-access-revoked"));
  EXPECT_EQ(inspect(*window).sheet()->summary,
            i18n::t_args("files-sharing-summary", {{"count", i18n::count(2)}}));
  const auto& grants = entry("brief.txt").share->grants;
  ASSERT_EQ(grants.size(), 3u);
  EXPECT_EQ(grants[0].status, GrantStatus::Revoked);
  const auto sent = requests();
  // Four requests, in order: Grace's share, the link, Alan's share and the revoke.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<msg::ShareLinkRequest>(sent[1]));
  EXPECT_TRUE(std::holds_alternative<msg::SharePersonRequest>(sent[2]));
  EXPECT_TRUE(std::holds_alternative<msg::RevokeGrantRequest>(sent[3]));
}

TEST_F(SharingWindow, AOneTimeLinkIsCopiedThenRevokedOnceAndFoundInactiveAfter) {
  open();
  select("brief.txt");
  // The window reads its own clock between these two readings, so its expiry must fall within the
  // range they bound.
  const std::uint64_t before = real_now_ms();
  run_to_end(command::CopyShareLink{}, i18n::t("files-creating-one-use-link"));
  const std::uint64_t after = real_now_ms();
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  const auto* request = std::get_if<msg::ShareLinkRequest>(&sent[0]);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->permission, msg::SharePermission::View);
  // 86'400'000 ms is 24 × 60 × 60 × 1000, one day, so the link must expire a day after it is made.
  EXPECT_GE(request->expiry_ms, before + 86'400'000);
  EXPECT_LE(request->expiry_ms, after + 86'400'000);
  // A one-time link allows a single redemption.
  EXPECT_EQ(request->max_redemptions, 1u);

  const auto& share = entry("brief.txt").share;
  ASSERT_TRUE(share);
  ASSERT_EQ(share->grants.size(), 1u);
  const std::string grant_id = share->grants[0].grant_id;
  const auto clipboard = vask_ui::text_selection::clipboard_text();
  // The clipboard may be missing where tests run, so the copied text is checked only when the
  // notice claims the copy.
  if (notice() == i18n::t("files-link-copied")) {
    // The copied link is a fixed scheme prefix followed by the grant id.
    EXPECT_EQ(clipboard, "vask://shared-file/" + grant_id);
  } else {
    // Without a clipboard the notice says why instead of claiming the copy.
    EXPECT_NE(notice(), i18n::t("files-creating-one-use-link"));
  }

  context_menu("brief.txt");
  // The link's revoke entry is labelled with the shared-link subject rather than a person.
  choose({share_menu(),
          i18n::t_args("files-revoke-subject", {{"subject", i18n::t("files-shared-link")}})});
  EXPECT_EQ(notice(), i18n::t("files-revoking-access"));
  inspect(*window).settle_background();
  // Settling alone updates the notice; no render is needed to read state.
  EXPECT_EQ(notice(), i18n::t("files-access-revoked"));
  // The same grant stays listed, now marked Revoked.
  EXPECT_EQ(entry("brief.txt").share->grants.at(0).status, GrantStatus::Revoked);
  context_menu("brief.txt");
  // The menu outlives the loop: its leaves point into it.
  const auto menu = build_context_menu(inspect(*window).facts());
  // A leaf that starts like a revoke entry would mean an active grant is still offered.
  for (const MenuEntry* e : test_support::leaves(menu))
    EXPECT_FALSE(e->label.starts_with(i18n::t_args("files-revoke-subject", {{"subject", ""}})))
        << "nothing active is left to revoke: " << e->label;
  // Closes the context menu before the command is sent directly.
  key(vask_ui::Key::Escape);

  // The service answers a second revoke with its flag cleared.
  select("brief.txt");
  // The grant is revoked a second time by id, going past the menu, which no longer offers it.
  run_to_end(command::RevokeGrant{*collab_types::Uuid::parse(grant_id)},
             i18n::t("files-revoking-access"));
  // The service's answer to a repeated revoke shows as an inactive-share notice.
  EXPECT_EQ(notice(), i18n::t("files-share-inactive"));
}

TEST_F(SharingWindow, ASecondChangeWhileOneRunsIsRefusedAndTheSlotFreesOnItsResult) {
  // The silent service takes requests and never answers, so the first change holds the slot until
  // the time limit runs out.
  ws->services().share().set_fault(workspace_sim::FaultMode::Silent);
  open(std::chrono::milliseconds(1500));
  select("brief.txt");
  (void)window->perform(
      command::RevokeGrant{*collab_types::Uuid::parse("123e4567-e89b-12d3-a456-426614174000")});
  EXPECT_EQ(notice(), i18n::t("files-revoking-access"));

  struct Case {
    command::ExplorerCommand command;
    const char* notice;
  };
  // Each case is tried while the revoke is still waiting. Link creation has its own pending text;
  // the other changes share one.
  const Case cases[] = {
      {command::ShareWith{grace().root_key, std::nullopt}, "files-share-change-pending"},
      {command::RevokeGrant{}, "files-share-change-pending"},
      {command::CopyShareLink{}, "files-share-link-pending"},
  };
  for (const Case& c : cases) {
    (void)window->perform(c.command);
    EXPECT_EQ(notice(), i18n::t(c.notice)) << command::command_name(c.command);
  }
  // A one-time link asked for by an action is refused the same way, and nothing waits for it.
  select("notes.txt");
  // The action target is the entry's record id, in quotes after a files.record: prefix.
  const auto record = "\"files.record:" + entry("notes.txt").record_id->to_string() + "\"";
  const auto refused = window->perform_action(
      va::ActionRequest{"files.share-link", va::OperationKind::Effect, record, {}, {5}});
  ASSERT_TRUE(std::holds_alternative<va::ActionFailed>(refused));
  EXPECT_EQ(std::get<va::ActionFailed>(refused).text, i18n::t("files-share-link-pending"));

  // The silent service runs out of time: its error is the notice and the slot is free again.
  inspect(*window).settle_background();
  // Formatting with an empty error gives the message's fixed part, which the full notice must
  // start with.
  EXPECT_TRUE(notice().starts_with(i18n::t_args("files-share-no-response", {{"error", ""}})))
      << notice();
  // The service answers again. The share below succeeding shows that the timeout result freed the
  // slot.
  ws->services().share().set_fault(workspace_sim::FaultMode::None);
  run_to_end(command::ShareWith{grace().root_key, std::nullopt},
             i18n::t_args("files-share-with-progress", {{"person", "Grace Hopper"}}));
  EXPECT_EQ(notice(), i18n::t_args("files-share-created-delivered", {{"person", "Grace Hopper"}}));
}

TEST_F(SharingWindow, TheShareLinkActionCompletesWhenTheLinkIsReady) {
  open();
  const auto record = "\"files.record:" + entry("notes.txt").record_id->to_string() + "\"";
  // The handle pairs this request with the completion taken later.
  const va::RequestHandle handle{9};
  const auto outcome = window->perform_action(
      va::ActionRequest{"files.share-link", va::OperationKind::Effect, record, {}, handle});
  // Link creation runs on a worker, so the action answers Pending instead of a result.
  EXPECT_TRUE(std::holds_alternative<va::ActionPending>(outcome));
  EXPECT_FALSE(window->take_action_completion(handle)) << "the link is not ready yet";
  inspect(*window).settle_background();
  // Settling delivers the worker's result, which the window turns into a completion for handle 9.
  auto completion = window->take_action_completion(handle);
  ASSERT_TRUE(completion);
  EXPECT_TRUE(std::holds_alternative<va::ActionCompleted>(*completion));
  ASSERT_TRUE(entry("notes.txt").share);
  EXPECT_EQ(entry("notes.txt").share->grants.size(), 1u);

  // A refusing service fails the action with the refusal's text.
  ws->services().share().refuse_every_request(msg::ShareRefusalCode::LimitReached);
  const va::RequestHandle second{10};
  // The immediate outcome is not checked; only the completion for handle 10 is.
  window->perform_action(
      va::ActionRequest{"files.share-link", va::OperationKind::Effect, record, {}, second});
  inspect(*window).settle_background();
  completion = window->take_action_completion(second);
  ASSERT_TRUE(completion);
  ASSERT_TRUE(std::holds_alternative<va::ActionFailed>(*completion));
  // The refusal surfaces with a fixed error code, and its text is the same notice the window
  // shows.
  EXPECT_EQ(std::get<va::ActionFailed>(*completion).code, "files.share_failed");
  EXPECT_EQ(std::get<va::ActionFailed>(*completion).text, notice());
}

TEST_F(SharingWindow, PreconditionsRefuseWithoutAskingTheService) {
  open();
  // This key is absent from the identity file.
  const collab_types::PublicKey stranger{7};
  struct Case {
    const char* what;
    const char* select;
    command::ExplorerCommand command;
    std::string notice;
  };
  const Case cases[] = {
      {"nothing selected", nullptr, command::CopyShareLink{},
       i18n::t("files-select-collaborative-file")},
      {"nothing selected to revoke", nullptr, command::RevokeGrant{},
       i18n::t("files-select-shared-file")},
      {"an unknown person", "brief.txt", command::ShareWith{stranger, std::nullopt},
       i18n::t("files-share-recipient-unreachable")},
  };
  for (const Case& c : cases) {
    // The selection is cleared per case, so one case's selection cannot carry into the next.
    window->state().selection().clear();
    // A nullptr select means the case runs with nothing selected.
    if (c.select != nullptr) select(c.select);
    (void)window->perform(c.command);
    EXPECT_EQ(notice(), c.notice) << c.what;
  }
  // The window refused every case before any request reached the share service.
  EXPECT_TRUE(requests().empty());
}

TEST_F(SharingWindow, APendingDeliveryToSomeoneUnknownNamesTheirKey) {
  open();
  select("brief.txt");
  const collab_types::PublicKey stranger{1, 2, 3, 4, 5, 6, 7};
  // The devices are Grace's while the person is the stranger, with edit permission and a one-week
  // expiry.
  command::ShareOptions options{.devices = {grace().devices[0].key},
                                .person = stranger,
                                .permission = collab_types::SharePermission::Edit,
                                .expiry = command::ExpiryChoice::Week};
  // With explicit options, the progress notice is the generic creating text rather than a
  // per-person one.
  run_to_end(command::ShareWith{stranger, options}, i18n::t("files-share-creating"));
  // A recipient missing from the identity directory is named by their key's fingerprint.
  EXPECT_EQ(notice(), i18n::t_args("files-share-created-pending",
                                   {{"person", identity::key_fingerprint(stranger)}}));
}

// The window opens on a temporary folder that no workspace owns: in_workspace returns false for
// every path, and no share service or identity file is set.
TEST(SharingOutsideAWorkspace, IsUnavailable) {
  TempFolder folder;
  TempFolder config;
  std::ofstream(folder.path() / "a.txt") << "a";
  WindowConfig window_config;
  window_config.config_dir = config.path();
  window_config.start_folder = folder.path();
  window_config.in_workspace = [](const std::filesystem::path&) { return false; };
  FileExplorerWidget window(std::move(window_config));
  // Settling lets the folder listing finish, so a.txt can be selected.
  inspect(window).settle_background();
  ASSERT_FALSE(window.state().entries().empty());
  window.state().selection().select_only(0);
  // Both sharing commands end in the same unavailable notice.
  for (const command::ExplorerCommand& c : {command::ExplorerCommand{command::CopyShareLink{}},
                                            command::ExplorerCommand{command::RevokeGrant{}}}) {
    (void)window.perform(c);
    EXPECT_EQ(window.state().notice().value_or(""), i18n::t("files-sharing-unavailable"));
  }
}

}  // namespace
}  // namespace files::app
