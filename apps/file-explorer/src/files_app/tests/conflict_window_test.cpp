// Conflict resolution end to end: a real window on a mounted workspace with a text conflict, the
// context menu's resolutions, the control document the window writes and the workspace's answer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "files_app/action_catalog.h"
#include "files_app/action_dispatch.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/menus.h"
#include "files_app/window_test_api.h"
#include "history/conflict_resolution.h"
#include "history/history_texts.h"
#include "i18n/i18n.h"
#include "identity/identity_directory.h"
#include "model/collab_state.h"
#include "window_fixture.h"
#include "workspace_sim/identity_file.h"
#include "workspace_sim/people.h"
#include "workspace_sim/test_mount.h"

namespace files::app {
namespace {

namespace va = vask_actions;

// Mount-relative path of the conflicted file that mount() selects by default.
constexpr const char* kConflictFile = "Notes/meeting-notes.txt";

/// The entries of a menu and its submenus that carry a command, in menu order.
std::vector<MenuEntry> flattened(const Menu& menu) {
  std::vector<MenuEntry> out;
  for (const MenuEntry& e : menu) {
    if (e.command) out.push_back(e);
    for (MenuEntry& inner : flattened(e.children))
      out.push_back(std::move(inner));
  }
  return out;
}

// Each test mounts a workspace with named scenarios, opens a window on its Notes folder and
// selects one file. The helpers read the resolutions that the context menu and the action catalog
// offer, and send catalog actions the way a client does.
class ConflictWindowTest : public ::testing::Test, protected WindowDriver {
 protected:
  /// With `people`, the window knows the workspace's people from a trusted identity file.
  void mount(std::vector<std::string> scenarios, const char* file = kConflictFile,
             bool people = false) {
    // Replaces any earlier mount. Every path counts as inside the workspace, and the window opens
    // on Notes with only the given file selected.
    ws = std::make_unique<workspace_sim::TestMount>(workspace_sim::Options{}, scenarios);
    ASSERT_TRUE(ws->ok()) << ws->error();
    WindowConfig config = local_config(config_dir.path(), ws->path("Notes"));
    config.in_workspace = [](const std::filesystem::path&) { return true; };
    if (people) {
      config.identity_file = config_dir.path() / "trusted-identities.json";
      // Issued an hour ago by the real clock, which the identity file is checked against.
      const auto now = std::chrono::system_clock::now() - std::chrono::hours(1);
      const auto issued =
          std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
      ASSERT_TRUE(
          workspace_sim::write_trusted_identities(*config.identity_file, workspace_sim::people(),
                                                  static_cast<std::uint64_t>(issued.count())));
    }
    open_window(std::move(config));
    // The file must be listed in Notes; index_of answers empty otherwise.
    auto index = window->state().index_of(ws->path(file));
    ASSERT_TRUE(index.has_value());
    window->state().selection().select_only(*index);
  }
  void SetUp() override { WORKSPACE_SIM_REQUIRE_FUSE(); }
  // Without these resets, ws, a member of this class, would be destroyed before window from the
  // WindowDriver base, because derived members go before base subobjects.
  void TearDown() override {
    window.reset();  // the window lets go of the workspace before it is unmounted
    ws.reset();
  }
  // Dereferences the primary entry, which mount() sets by selecting the file.
  const model::FileEntry& entry() { return *window->state().primary_entry(); }
  /// The context menu's entries whose command resolves a conflict, by label, in menu order
  /// (also inside submenus).
  std::vector<std::pair<std::string, command::ResolveConflict>> resolutions() {
    std::vector<std::pair<std::string, command::ResolveConflict>> out;
    // The menu is rebuilt from the window's current facts on each call, so it reflects resolutions
    // made since. flattened keeps only entries with a command, which makes *e.command valid.
    for (const MenuEntry& e : flattened(build_context_menu(inspect(*window).facts()))) {
      if (const auto* r = std::get_if<command::ResolveConflict>(&*e.command))
        out.emplace_back(e.label, *r);
    }
    return out;
  }
  // Empty text when no notice is shown.
  std::string notice() { return window->state().notice().value_or(""); }
  /// The entry's resolutions in the semantic catalog, as a client finds them by lookup.
  std::vector<va::ActionSpec> catalog_resolutions() {
    std::vector<va::ActionSpec> out;
    // An entry without an action resource yields no resolutions; otherwise actions are filtered by
    // their target, in catalog order.
    auto resource = window->lookup_action_resource(entry_resource_id(entry()));
    if (!resource) return out;
    for (const va::ActionSpec& action : resource->actions) {
      if (action.target() == "files.resolve-conflict") out.push_back(action);
    }
    return out;
  }
  /// Sends an action as a client does, with its listed payload.
  va::ActionOutcome send(const va::ActionSpec& action, std::uint64_t handle) {
    // The handle passed here is the key later given to take_action_completion.
    return window->perform_action(
        va::ActionRequest{action.target(), action.kind(), action.payload().text(), {}, {handle}});
  }

  TempFolder config_dir;
  std::unique_ptr<workspace_sim::TestMount> ws;
};

// One conflict with one other version gives three entries: keep current (the current version), use
// other (the other version) and keep both, labelled with the strategy, " · " and the other's
// device fingerprint. Using the other starts a background change, and a second request is refused
// while it is pending. Once settled, the workspace publishes UseOther and the menu offers nothing.
TEST_F(ConflictWindowTest, TheMenuOffersEachResolutionAndUseOtherResolvesIt) {
  mount({"text-conflict"});
  ASSERT_TRUE(entry().history.has_value());
  ASSERT_EQ(entry().history->conflicts.size(), 1u);
  const auto& conflict = entry().history->conflicts.front();
  // Offers are computed against the entry's content hash.
  const auto offers = history::conflict_offers(*entry().history, *entry().content_hash);
  ASSERT_EQ(offers.size(), 1u);
  ASSERT_EQ(offers[0].others.size(), 1u);
  const std::string id = history::short_conflict_id(conflict.id);
  // Nobody is known: the other version is named by its device's fingerprint.
  const std::string device = identity::device_fingerprint(offers[0].others[0].device);

  const auto offered = resolutions();
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0].first, i18n::t_args("files-resolve-keep-current", {{"conflict", id}}));
  EXPECT_EQ(offered[0].second.strategy, collab_types::ConflictStrategy::KeepCurrent);
  EXPECT_EQ(offered[0].second.version, offers[0].current);
  EXPECT_EQ(offered[1].first,
            i18n::t_args("files-resolve-use-other", {{"conflict", id}, {"device", device}}));
  EXPECT_EQ(offered[1].second.version, offers[0].others[0].id);
  EXPECT_EQ(offered[2].first, i18n::t("files-strategy-keep-both") + " · " + device);
  EXPECT_EQ(offered[2].second.strategy, collab_types::ConflictStrategy::KeepBoth);

  (void)window->perform(offered[1].second);
  EXPECT_EQ(notice(), i18n::t("files-applying-other"));
  // One history change at a time: a second one writes nothing.
  const Outcome second = window->perform(offered[0].second);
  EXPECT_EQ(second.error, i18n::t("files-history-change-pending"));
  // Runs the pending background work so the workspace's answer reaches the window.
  inspect(*window).settle_background();
  EXPECT_EQ(notice(), i18n::t("files-conflict-resolved-signed"));
  const auto published = model::read_history(ws->path(kConflictFile));
  ASSERT_TRUE(published.has_value());
  ASSERT_TRUE(published->conflicts.front().resolution.has_value()) << "the workspace resolved it";
  EXPECT_EQ(published->conflicts.front().resolution->strategy,
            collab_types::ConflictStrategy::UseOther);
  ASSERT_TRUE(entry().history.has_value()) << "the entry's history is read again";
  EXPECT_TRUE(resolutions().empty()) << "a resolved conflict offers nothing";
}

TEST_F(ConflictWindowTest, ARefusedResolutionIsSaidWithTheSystemsText) {
  // With refuse-eacces the control write fails. The notice carries strerror(EACCES), and no
  // history change is left pending, so another can start.
  mount({"text-conflict", "refuse-eacces"});
  const auto offered = resolutions();
  ASSERT_FALSE(offered.empty());
  (void)window->perform(offered[0].second);
  inspect(*window).settle_background();
  EXPECT_EQ(notice(),
            i18n::t_args("files-conflict-resolve-failed", {{"error", std::strerror(EACCES)}}));
  EXPECT_FALSE(inspect(*window).version_history().pending().has_value());
}

/// The context menu's merge review entry (the file is a text file).
command::ReviewMerge review_of(const Menu& menu) {
  for (const MenuEntry& e : flattened(menu)) {
    if (std::holds_alternative<command::ReviewMerge>(*e.command))
      return std::get<command::ReviewMerge>(*e.command);
  }
  ADD_FAILURE() << "no merge review offered";
  return {};
}

// The review sheet first says it is checking. After the background preflight it says the merge is
// safe, with three details ending in the undo note and an apply action. Applying it merges, closes
// the sheet and publishes a Merge resolution.
TEST_F(ConflictWindowTest, ASafeMergeIsReviewedThenAppliedAndTheConflictIsGone) {
  mount({"text-conflict"});
  (void)window->perform(review_of(build_context_menu(inspect(*window).facts())));
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->summary, i18n::t("files-merge-review-checking"));
  inspect(*window).settle_background();
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->summary, i18n::t("files-merge-review-safe"));
  ASSERT_EQ(inspect(*window).sheet()->details.size(), 3u);
  EXPECT_EQ(inspect(*window).sheet()->details[2], i18n::t("files-merge-review-undo"));
  ASSERT_TRUE(inspect(*window).sheet()->action.has_value());

  (void)window->perform(action_command(*inspect(*window).sheet()->action));
  EXPECT_EQ(notice(), i18n::t("files-merging-versions"));
  inspect(*window).settle_background();
  EXPECT_EQ(notice(), i18n::t("files-conflict-resolved-signed"));
  EXPECT_FALSE(inspect(*window).sheet().has_value()) << "the result closes the review";
  const auto published = model::read_history(ws->path(kConflictFile));
  ASSERT_TRUE(published.has_value());
  ASSERT_TRUE(published->conflicts.front().resolution.has_value());
  EXPECT_EQ(published->conflicts.front().resolution->strategy,
            collab_types::ConflictStrategy::Merge);
  EXPECT_TRUE(resolutions().empty());
}

TEST_F(ConflictWindowTest, ChoicesReviewsAndTheHistoryScreenNamePeopleNotKeys) {
  // With the trusted identity file, labels use the person and device instead of a fingerprint, and
  // the catalog titles match the menu's. The review names the incoming device, and the history
  // screen names the conflict's two authors.
  mount({"text-conflict"}, kConflictFile, true);
  const std::string grace = i18n::t_args(
      "files-version-author", {{"person", "Grace Hopper"}, {"device", "Grace's desktop"}});
  const std::string id = history::short_conflict_id(entry().history->conflicts.front().id);
  const auto offered = resolutions();
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[1].first,
            i18n::t_args("files-resolve-use-other", {{"conflict", id}, {"device", grace}}));
  EXPECT_EQ(offered[2].first, i18n::t("files-strategy-keep-both") + " · " + grace);
  const auto actions = catalog_resolutions();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[1].title(), offered[1].first) << "automation reads the same names";

  (void)window->perform(review_of(build_context_menu(inspect(*window).facts())));
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->details.front(),
            i18n::t_args("files-merge-review-incoming", {{"device", "Grace's desktop"}}));
  inspect(*window).settle_background();

  // The history screen says the file is in conflict, between whom, and names each author.
  (void)window->perform(command::ShowVersionHistory{});
  inspect(*window).settle_background();
  render();
  // The test takes the first child of the window's accessibility tree as the history screen; at()
  // throws if there is none.
  const vask_ui::AccessNode screen = window->accessibility().children.at(0);
  const vask_ui::AccessNode* banner = nullptr;
  const vask_ui::AccessNode* timeline = nullptr;
  // If several children share a role, the last one found is kept.
  for (const auto& node : screen.children) {
    if (node.role == vask_ui::AccessRole::Alert) banner = &node;
    if (node.role == vask_ui::AccessRole::List) timeline = &node;
  }
  ASSERT_NE(banner, nullptr) << "the screen says the file is in conflict";
  EXPECT_EQ(banner->name, i18n::t("files-history-two-heads"));
  ASSERT_EQ(banner->children.size(), 2u);
  const std::string ada = i18n::t_args("files-version-author",
                                       {{"person", "Ada Lovelace"}, {"device", "Ada's laptop"}});
  EXPECT_EQ(banner->children[0].name,
            i18n::t_args("files-history-open-conflict",
                         {{"conflict", id},
                          {"authors",
                           i18n::t_args("files-list-and", {{"first", ada}, {"second", grace}})}}));
  EXPECT_EQ(banner->children[1].name, i18n::t("files-conflict-resolve-hint"));
  ASSERT_NE(timeline, nullptr);
  bool grace_named = false;
  for (const auto& row : timeline->children) {
    grace_named = grace_named || (row.name.find("Grace Hopper") != std::string::npos &&
                                  row.name.find("Grace's desktop") != std::string::npos);
    // The test takes an ellipsis in a row name as a sign of a shortened key fingerprint.
    EXPECT_EQ(row.name.find("…"), std::string::npos) << "no key fingerprint: " << row.name;
  }
  EXPECT_TRUE(grace_named);
}

TEST_F(ConflictWindowTest, OverlappingEditsNeedReviewAndOfferNoApply) {
  // The file from the overlap scenario has overlapping edits, so the review asks for a manual look
  // and offers no apply action.
  mount({"text-conflict-overlap"}, "Notes/overlapping-notes.txt");
  (void)window->perform(review_of(build_context_menu(inspect(*window).facts())));
  inspect(*window).settle_background();
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->summary, i18n::t("files-merge-review-needs-review"));
  EXPECT_EQ(inspect(*window).sheet()->details.back(), i18n::t("files-merge-review-no-apply"));
  EXPECT_FALSE(inspect(*window).sheet()->action.has_value());
}

TEST_F(ConflictWindowTest, APreflightThatArrivesAfterAnotherSheetOpenedIsDropped) {
  // Properties opens while the merge preflight still runs. After settling, the properties sheet is
  // still shown and carries no merge action, so the late preflight result was dropped.
  mount({"text-conflict"});
  (void)window->perform(review_of(build_context_menu(inspect(*window).facts())));
  (void)window->perform(command::ShowProperties{});
  const std::string properties = inspect(*window).sheet()->title;
  inspect(*window).settle_background();
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->title, properties);
  EXPECT_FALSE(inspect(*window).sheet()->action.has_value());
}

// Catalog resolutions match the menu's in order and title, are background effects, and leave out
// the merge review. Handle 3 stays pending until the background work settles, and a second request
// meanwhile fails as still running. After resolution, the old spec is refused.
TEST_F(ConflictWindowTest, AutomationResolvesWhatTheMenuOffersAndIsToldWhenItIsDone) {
  mount({"text-conflict"});
  const auto menu = resolutions();
  const auto actions = catalog_resolutions();
  ASSERT_EQ(actions.size(), menu.size()) << "every resolution of the menu, no merge review";
  for (std::size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i].title(), menu[i].first);
    EXPECT_EQ(actions[i].kind(), va::OperationKind::Effect);
    EXPECT_TRUE(actions[i].is_background());
  }
  const va::ActionSpec use_other = actions[1];
  EXPECT_EQ(send(use_other, 3), va::ActionOutcome{va::ActionPending{}});
  EXPECT_EQ(notice(), i18n::t("files-applying-other"));
  EXPECT_EQ(send(actions[0], 4),
            va::ActionOutcome(va::ActionFailed{std::string(dispatch::kStillRunning), ""}));
  EXPECT_FALSE(window->take_action_completion({3})) << "the filesystem has not answered yet";
  inspect(*window).settle_background();
  EXPECT_EQ(window->take_action_completion({3}), va::Completion{va::ActionCompleted{}});
  const auto published = model::read_history(ws->path(kConflictFile));
  ASSERT_TRUE(published.has_value());
  ASSERT_TRUE(published->conflicts.front().resolution.has_value());
  EXPECT_EQ(published->conflicts.front().resolution->strategy,
            collab_types::ConflictStrategy::UseOther);
  // Resolved: nothing is offered, and the old offer is refused without writing anything.
  EXPECT_TRUE(catalog_resolutions().empty());
  EXPECT_EQ(send(use_other, 5),
            va::ActionOutcome(va::ActionFailed{"conflict resolution is no longer offered", ""}));
}

TEST_F(ConflictWindowTest, ARefusedResolutionFailsTheActionThatStartedIt) {
  // Handle 8's completion carries the notice text and the code files.history_failed. A later
  // resolution started from the menu leaves no completion to take for handle 8.
  mount({"text-conflict", "refuse-eacces"});
  const auto actions = catalog_resolutions();
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(send(actions[0], 8), va::ActionOutcome{va::ActionPending{}});
  inspect(*window).settle_background();
  const std::string refused =
      i18n::t_args("files-conflict-resolve-failed", {{"error", std::strerror(EACCES)}});
  EXPECT_EQ(notice(), refused);
  const va::Completion failed = va::ActionFailed{refused, "files.history_failed"};
  EXPECT_EQ(window->take_action_completion({8}), failed);
  // A resolution from the menu answers no client: nothing is left waiting or stored.
  (void)window->perform(resolutions().at(0).second);
  inspect(*window).settle_background();
  EXPECT_EQ(notice(), refused);
  EXPECT_FALSE(window->take_action_completion({8}));
  // Handle 9 is accepted as pending, which shows the menu's resolution left no change in progress.
  EXPECT_EQ(send(actions[0], 9), va::ActionOutcome{va::ActionPending{}}) << "nothing is pending";
  // Settling lets this last request finish before TearDown unmounts.
  inspect(*window).settle_background();
}

}  // namespace
}  // namespace files::app
