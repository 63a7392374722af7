// The remote accounts in the real window, against real Apache and nginx servers on loopback with
// the credentials in the desktop keyring (run under with_keyring.sh): the sidebar lists them,
// choosing one browses it, and every operation runs on the remote worker while the window goes
// on drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "accounts/account_store.h"
#include "accounts/vault.h"
#include "dav_servers.h"
#include "fileops/uri_list.h"
#include "files_app/action_catalog.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "window_fixture.h"

namespace files::app {
namespace {

namespace fs = std::filesystem;
using files::testing::dav::DavServer;
using files::testing::dav::Flavour;
using vask_ui::AccessNode;
using vask_ui::AccessRole;
using views::RemoteView;
namespace va = vask_actions;

std::string label_of(Flavour flavour) {
  return "Cloud on " + std::string(files::testing::dav::flavour_name(flavour));
}

/// The servers, one account on each (and a slow and a dripping one on nginx), and the keyring,
/// set up once.
struct Servers {
  std::map<Flavour, std::unique_ptr<DavServer>> running;
  std::string why_not;
  TempFolder folder;
  remote::RemoteContext context;
};

Servers& servers() {
  static Servers s;
  return s;
}

void start_servers() {
  Servers& s = servers();
  auto vault = accounts::vault::SecretVault::open();
  if (!vault) {
    s.why_not = "no Secret Service: " + vault.error();
    return;
  }
  s.context.account_store = s.folder.path() / "accounts.json";
  s.context.status_file = s.folder.path() / "account-status.json";
  s.context.ca_file = files::testing::dav::test_pki()->ca_cert;
  s.context.downloads = s.folder.path() / "Downloads";
  const vask_net::SecretText password{std::string(files::testing::dav::kPassword)};
  std::vector<accounts::Account> store;
  auto add = [&](std::string id, std::string label, std::string url) {
    accounts::Account account{.id = id, .provider = "webdav", .name = std::move(label)};
    account.settings.emplace("server_url", std::move(url));
    account.settings.emplace("username", std::string(files::testing::dav::kUser));
    store.push_back(std::move(account));
    (void)vault->store(id, "test", password);
  };
  for (Flavour flavour : {Flavour::Apache, Flavour::Nginx}) {
    auto started = DavServer::start(flavour);
    if (!started) {
      s.why_not = started.error();
      continue;
    }
    const std::string name(files::testing::dav::flavour_name(flavour));
    add(name, label_of(flavour), (*started)->dav_url());
    if (flavour == Flavour::Nginx) {
      add("slow", "Slow server", (*started)->origin() + "/slow/");
      add("drip", "Dripping server", (*started)->origin() + "/drip/");
    }
    s.running[flavour] = std::move(*started);
  }
  (void)accounts::AccountStore::save(*s.context.account_store, store);
}

const AccessNode* find(const AccessNode& node, AccessRole role, std::string_view name) {
  if (node.role == role && node.name == name) return &node;
  for (const AccessNode& child : node.children) {
    if (const AccessNode* found = find(child, role, name)) return found;
  }
  return nullptr;
}
/// The node found points into the tree: a temporary tree would be gone before it is read.
const AccessNode* find(AccessNode&&, AccessRole, std::string_view) = delete;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RemoteWindow : public ::testing::TestWithParam<Flavour>, protected WindowDriver {
 protected:
  static void SetUpTestSuite() { start_servers(); }
  static void TearDownTestSuite() { servers().running.clear(); }

  void SetUp() override {
    auto found = servers().running.find(GetParam());
    if (found == servers().running.end()) GTEST_SKIP() << servers().why_not;
    server = found->second.get();
    fs::remove_all(server->root() / "window");
    server->put_file("window/notes.txt", "remote notes");
    server->put_file("window/taken.txt", "taken");
    server->put_folder("window/Photos");
    fs::remove_all(servers().context.downloads);
    WindowConfig config = local_config(config_dir.path(), local.path());
    config.remote = servers().context;
    open_window(std::move(config));
  }

  /// Runs a command and waits for the remote worker's answer.
  void run_and_settle(const command::ExplorerCommand& command) {
    EXPECT_TRUE(window->perform(command).ok()) << command::command_name(command);
    inspect(*window).settle_background();
    render();
  }
  /// Clicks the middle of the node the window's accessibility tree names so.
  void click_named(AccessRole role, std::string_view name) {
    const AccessNode tree = window->accessibility();
    const AccessNode* node = find(tree, role, name);
    ASSERT_NE(node, nullptr) << name;
    click(node->bounds.center());
  }
  const RemoteView& shown() const { return inspect(*window).remote_view().shown(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const remote::RemoteEntry& entry : shown().entries)
      out.push_back(entry.name + (entry.is_folder ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string account() const { return std::string(files::testing::dav::flavour_name(GetParam())); }

  DavServer* server = nullptr;
  TempFolder local;
  TempFolder config_dir;
};

TEST_P(RemoteWindow, TheSidebarListsTheAccountsAndChoosingOneBrowsesIt) {
  const AccessNode tree = window->accessibility();
  const AccessNode* row = find(tree, AccessRole::ListItem, label_of(GetParam()));
  ASSERT_NE(row, nullptr) << "the account is not in the sidebar";
  EXPECT_FALSE(inspect(*window).showing_remote());
  const std::string local_status = inspect(*window).status_text();

  click(row->bounds.center());
  EXPECT_TRUE(inspect(*window).showing_remote());
  inspect(*window).settle_background();
  render();
  ASSERT_EQ(shown().phase, RemoteView::Phase::Listed) << shown().error;
  EXPECT_EQ(shown().account_id, account());
  const AccessNode after = window->accessibility();
  EXPECT_NE(find(after, AccessRole::Group, "Remote files"), nullptr);
  const AccessNode* current = find(after, AccessRole::ListItem, label_of(GetParam()));
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->states.current);

  // A folder opens inside the account; opening a local folder leaves the remote view.
  run_and_settle(command::BrowseRemote{account(), "window"});
  EXPECT_EQ(shown().folder, "window");
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "notes.txt", "taken.txt"}));
  // The status pill counts what is on view, not the local folder behind it.
  EXPECT_EQ(inspect(*window).status_text(), "3 items");
  window->navigate(local.path());
  render();
  EXPECT_FALSE(inspect(*window).showing_remote());
  EXPECT_EQ(inspect(*window).status_text(), local_status);
}

TEST_P(RemoteWindow, ThePathBarShowsTheRemoteFolderAndItsCrumbsBrowseIt) {
  const path_bar::PathBar& bar = inspect(*window).toolbar().path_bar();
  auto labels = [&] {
    std::vector<std::string> out;
    for (const path_bar::Crumb& crumb : bar.crumbs())
      out.push_back(crumb.label);
    return out;
  };
  run_and_settle(command::BrowseRemote{account(), "window/Photos"});
  ASSERT_EQ(shown().phase, RemoteView::Phase::Listed) << shown().error;
  EXPECT_EQ(labels(), (std::vector<std::string>{label_of(GetParam()), "window", "Photos"}));

  // The crumb of the folder above is clicked like a user would: the account's folder opens.
  const path_bar::CrumbItem* parent = nullptr;
  for (const path_bar::CrumbItem& e : bar.elements())
    if (e.crumb == 1u) parent = &e;
  ASSERT_NE(parent, nullptr);
  click(parent->rect.center());
  inspect(*window).settle_background();
  render();
  EXPECT_TRUE(inspect(*window).showing_remote());
  EXPECT_EQ(shown().folder, "window");
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "notes.txt", "taken.txt"}));
  EXPECT_EQ(labels(), (std::vector<std::string>{label_of(GetParam()), "window"}));

  // A local folder brings its own trail back.
  window->navigate(local.path());
  render();
  EXPECT_FALSE(bar.remote());
  EXPECT_EQ(bar.crumbs().back().path, local.path());
}

TEST_P(RemoteWindow, CreatesRenamesDeletesAndDownloads) {
  run_and_settle(command::BrowseRemote{account(), "window"});
  ASSERT_EQ(shown().phase, RemoteView::Phase::Listed) << shown().error;

  run_and_settle(command::CreateRemoteFolder{"Reports"});
  EXPECT_TRUE(fs::is_directory(server->root() / "window/Reports"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "Reports/", "notes.txt", "taken.txt"}));

  run_and_settle(command::RenameRemoteEntry{"window/notes.txt", "minutes.txt"});
  EXPECT_EQ(read(server->root() / "window/minutes.txt"), "remote notes");
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "Reports/", "minutes.txt", "taken.txt"}));

  run_and_settle(command::DownloadRemoteEntry{"window/minutes.txt"});
  EXPECT_EQ(read(servers().context.downloads / "minutes.txt"), "remote notes");
  run_and_settle(command::DownloadRemoteEntry{"window/minutes.txt"});
  EXPECT_EQ(read(servers().context.downloads / "minutes 2.txt"), "remote notes");

  // Deleting asks first; nothing is gone until the sheet is confirmed.
  click_named(AccessRole::ListItem, "Reports");
  click_named(AccessRole::Button, "Delete");
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_TRUE(fs::exists(server->root() / "window/Reports"));
  key(Key::Enter);
  inspect(*window).settle_background();
  render();
  EXPECT_FALSE(inspect(*window).sheet().has_value());
  EXPECT_FALSE(fs::exists(server->root() / "window/Reports"));
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "minutes.txt", "taken.txt"}));
}

TEST_P(RemoteWindow, PastingOrDroppingLocalFilesUploadsThem) {
  std::ofstream(local.path() / "a.txt") << "alpha";
  std::ofstream(local.path() / "b.txt") << "beta";
  inspect(*window).use_desktop_clipboard(DesktopClipboard{
      [](const fileops::FileClipboard&) {}, []() -> ForeignRead { return ForeignClipboard{}; }});
  run_and_settle(command::Refresh{});
  click(at("a.txt"));
  key(Key::Character, kPrimary, "c");
  run_and_settle(command::BrowseRemote{account(), "window"});
  ASSERT_EQ(shown().phase, RemoteView::Phase::Listed) << shown().error;

  // Primary+V in the remote view sends the copied file up; the view says how far it has come.
  key(Key::Character, kPrimary, "v");
  EXPECT_TRUE(shown().busy);
  EXPECT_NE(shown().progress.find("Uploading"), std::string::npos) << shown().progress;
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(read(server->root() / "window/a.txt"), "alpha");
  EXPECT_EQ(window->state().notice(), "Uploaded “a.txt”");
  EXPECT_EQ(names(), (std::vector<std::string>{"Photos/", "a.txt", "notes.txt", "taken.txt"}));
  EXPECT_TRUE(fs::exists(local.path() / "a.txt")) << "an upload copies";

  // Another application's file dropped on the view goes up the same way.
  const vask_ui::dnd::ExternalDrag drag{
      .position = inspect(*window).remote_view().rect().center(),
      .uri_list = fileops::uri_list_text({local.path() / "b.txt"})};
  EXPECT_EQ(window->external_drag_moved(drag), vask_ui::dnd::DropAnswer::Copy);
  EXPECT_TRUE(window->external_drop(drag));
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(read(server->root() / "window/b.txt"), "beta");

  // Pasting again finds the name taken: the server's file stays and the window says why.
  std::ofstream(server->root() / "window/a.txt") << "changed on the server";
  key(Key::Character, kPrimary, "v");
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(window->state().notice(), "“a.txt” is already on the server; it was not replaced");
  EXPECT_EQ(read(server->root() / "window/a.txt"), "changed on the server");
}

TEST_P(RemoteWindow, AServerRefusalIsShownAndTheListingStays) {
  run_and_settle(command::BrowseRemote{account(), "window"});
  const std::vector<std::string> before = names();
  run_and_settle(command::RenameRemoteEntry{"window/notes.txt", "taken.txt"});
  EXPECT_EQ(window->state().notice(), "The remote file changed before this operation completed");
  EXPECT_EQ(read(server->root() / "window/taken.txt"), "taken");
  EXPECT_EQ(names(), before);

  // An entry the listing does not hold, and a name that climbs out, never reach the server.
  const std::string log = server->settled_access_log();
  EXPECT_FALSE(window->perform(command::DeleteRemoteEntry{"window/../../etc"}).ok());
  EXPECT_EQ(window->state().notice(), "remote file is no longer available");
  run_and_settle(command::RenameRemoteEntry{"window/taken.txt", ".."});
  EXPECT_EQ(server->settled_access_log(), log);
  EXPECT_TRUE(fs::exists(server->root() / "window/taken.txt"));
}

TEST_P(RemoteWindow, TheWindowDrawsWhileASlowServerAnswers) {
  if (GetParam() != Flavour::Nginx) GTEST_SKIP() << "the slow location is served by nginx";
  EXPECT_TRUE(window->perform(command::BrowseRemote{"slow", ""}).ok());
  // The command returned before the server answered: the view waits and the window draws.
  render();
  EXPECT_TRUE(inspect(*window).showing_remote());
  EXPECT_EQ(shown().phase, RemoteView::Phase::Loading);
  EXPECT_TRUE(shown().busy);
  EXPECT_FALSE(window->perform(command::BrowseRemote{account(), ""}).ok())
      << "a second operation must wait for the first";
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(shown().phase, RemoteView::Phase::Failed);
  EXPECT_FALSE(shown().error.empty());
}

TEST_P(RemoteWindow, NamesAreTheRealOnesWithControlAndDirectionCharactersShown) {
  // "invoice<RLO>txt.exe" would be drawn as "invoiceexe.txt".
  server->put_file("window/invoice\u202etxt.exe", "not an invoice");
  server->put_file("window/next\xc2\x85line.txt", "");
  run_and_settle(command::BrowseRemote{account(), "window"});
  ASSERT_EQ(shown().phase, RemoteView::Phase::Listed) << shown().error;
  const AccessNode tree = window->accessibility();
  EXPECT_NE(find(tree, AccessRole::ListItem, "invoice\\u{202E}txt.exe"), nullptr);
  EXPECT_NE(find(tree, AccessRole::ListItem, "next\\u{0085}line.txt"), nullptr);
  // Renaming shows the written-out name; confirming it unchanged renames nothing and refuses
  // nothing, where it asked the server for a file named after the written-out text.
  const auto notice_before = window->state().notice();
  click_named(AccessRole::ListItem, "invoice\\u{202E}txt.exe");
  click_named(AccessRole::Button, "Rename");
  key(Key::Enter);
  inspect(*window).settle_background();
  EXPECT_TRUE(fs::exists(server->root() / "window/invoice\u202etxt.exe"));
  EXPECT_FALSE(fs::exists(server->root() / "window/invoice\\u{202E}txt.exe"));
  EXPECT_EQ(window->state().notice(), notice_before);
  // The download keeps the real name: what was shown is what is saved.
  run_and_settle(command::DownloadRemoteEntry{"window/invoice\u202etxt.exe"});
  EXPECT_EQ(read(servers().context.downloads / "invoice\u202etxt.exe"), "not an invoice");
  EXPECT_EQ(window->state().notice(),
            "Downloaded to " + (servers().context.downloads / "invoice\\u{202E}txt.exe").string());
}

TEST_P(RemoteWindow, ARunningOperationStopsOnEscapeOnCancelOrOnTheAccountsAction) {
  if (GetParam() != Flavour::Nginx) GTEST_SKIP() << "the drip is served by nginx";
  const std::string cancelled = i18n::t("files-remote-cancelled");
  auto start_drip = [&] {
    EXPECT_TRUE(window->perform(command::BrowseRemote{"drip", ""}).ok());
    render();
    EXPECT_TRUE(shown().busy);
  };
  // Escape in the remote view.
  start_drip();
  key(Key::Escape);
  EXPECT_TRUE(shown().cancelling);
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(window->state().notice(), cancelled);
  EXPECT_EQ(shown().phase, RemoteView::Phase::Failed);
  EXPECT_FALSE(shown().busy);
  // The Cancel button, there only while an operation runs.
  const std::string button = i18n::t("files-remote-cancel");
  const AccessNode idle = window->accessibility();
  EXPECT_EQ(find(idle, AccessRole::Button, button), nullptr);
  start_drip();
  click_named(AccessRole::Button, button);
  inspect(*window).settle_background();
  render();
  EXPECT_EQ(window->state().notice(), cancelled);

  // An automation client's cancel is taken while the action it started keeps the entry busy;
  // that action then completes as cancelled.
  const va::RequestHandle browse{71};
  EXPECT_TRUE(std::holds_alternative<va::ActionPending>(window->perform_action(
      {"files.remote-dav", va::OperationKind::Effect, R"(["browse","drip"])", {}, browse})));
  render();
  auto resource = window->lookup_action_resource(remote_account_resource_id("drip"));
  ASSERT_TRUE(resource);
  const va::ActionSpec* cancel = resource->find_action("cancel-remote-operation");
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(std::holds_alternative<va::ActionCompleted>(window->perform_action(
      {cancel->target(), cancel->kind(), cancel->payload().text(), {}, {72}})));
  inspect(*window).settle_background();
  render();
  const va::Completion stopped = va::ActionFailed{cancelled, "files.remote_dav_failed"};
  EXPECT_EQ(window->take_action_completion(browse), stopped);
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteWindow, ::testing::Values(Flavour::Apache, Flavour::Nginx),
                         [](const auto& info) {
                           return std::string(files::testing::dav::flavour_name(info.param));
                         });

}  // namespace
}  // namespace files::app
