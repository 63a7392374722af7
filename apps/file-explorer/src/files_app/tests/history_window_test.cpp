/*
 * Tests the version history screen in the file window, against a scripted transport and against a
 * simulated mounted workspace. The HistoryWindowTest fixture writes notes.txt and stores a
 * three-version history in a user extended attribute; it skips the test when the filesystem
 * refuses the attribute. It then routes every path to one shared ScriptedTransport and selects the
 * first row. The transport serves the history, blocks each restore on its `release` future,
 * records the intent and answers `outcome`. Tests swap in an unset future to keep a restore
 * pending. HistoryOnWorkspace drives the screen the way a user would, finding buttons in the
 * accessibility tree and clicking them.
 */
#include <collab_types/history_projection.h>
#include <sys/xattr.h>

#include <fstream>
#include <future>
#include <iterator>

#include "collab_types/sample_documents.h"
#include "files_app/menus.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "model/collab_state.h"
#include "window_fixture.h"
#include "workspace_window_fixture.h"

// The version history in the window: the menu entries that open it, the screen over the window,
// and restores through the pending history slot, against a transport the test answers.

namespace files::app {
namespace {

namespace ct = collab_types;
using ct::testing::history_json;
using ct::testing::version_id;

/// Answers the history of `history_json` with three versions; a restore waits for `release`
/// and answers `outcome`.
class ScriptedTransport final : public history::HistoryTransport {
 public:
  // The sample history is parsed once and dereferenced, so a parse failure is not handled here.
  ScriptedTransport() : projection_(*ct::parse_history_projection(history_json({.versions = 3}))) {}

  std::expected<ct::FileHistoryReadResponseV1, history::ReadError> read_history(
      const ct::FileHistoryReadQueryV1&) const override {
    ct::FileHistoryPageV1 page;
    // Copies the versions in reverse of the projection's order. total_versions becomes 3 and the
    // single head is version 3.
    page.versions.assign(projection_.versions.rbegin(), projection_.versions.rend());
    page.total_versions = page.versions.size();
    page.heads = {*ct::Uuid::parse(version_id(3))};
    return ct::FileHistoryReadResponseV1{.schema_version = 1, .result = page};
  }
  std::expected<std::string, history::ReadError> read_content(const ct::Digest&,
                                                              const ct::Uuid&) const override {
    return "text\n";
  }
  std::expected<ct::FileRestoreReviewV1, history::CheckedOutcome> read_review() const override {
    return ct::FileRestoreReviewV1{.schema_version = 1};
  }
  // Blocks the restoring thread until `release` is ready, then records the intent. `submitted` is
  // mutable because this method is const.
  history::CheckedOutcome submit_restore(const ct::FileRestoreIntentV1& intent) const override {
    release.wait();
    submitted.push_back(intent);
    return outcome;
  }
  history::CheckedOutcome read_restore_result(const ct::Uuid&) const override { return outcome; }

  // Copied into each call's wait, so swapping it affects only restores submitted afterwards.
  std::shared_future<void> release;
  history::CheckedOutcome outcome = ct::checked::Applied{};
  // Every restore and undo intent that passed the gate, in order.
  mutable std::vector<ct::FileRestoreIntentV1> submitted;

 private:
  ct::HistoryProjection projection_;
};

class HistoryWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    file = folder.path() / "notes.txt";
    std::ofstream(file) << "text\n";
    const std::string history = history_json({.versions = 3});
    // setxattr returns nonzero when the attribute cannot be stored, and the test is then skipped.
    if (::setxattr(file.c_str(), model::kHistoryAttribute, history.data(), history.size(), 0) != 0)
      GTEST_SKIP() << "this filesystem keeps no user attributes";
    // The promise is fulfilled at once, so `open_gate` is always ready and restores do not wait
    // unless a test swaps the gate.
    released.set_value();
    open_gate = released.get_future().share();
    transport->release = open_gate;
    WindowConfig config = local_config(config_dir.path(), folder.path());
    config.in_workspace = [](const std::filesystem::path&) { return true; };
    // Every path counts as workspace content and is served by the same transport, so tests can
    // inspect what it received.
    config.history_transports = [t = transport](const std::filesystem::path&) { return t; };
    open_window(std::move(config));
    // notes.txt is the only file in the folder, so row 0 is the file with history.
    window->state().selection().select_only(0);
  }
  const HistoryController& history() { return inspect(*window).version_history(); }
  std::string notice() { return window->state().notice().value_or(""); }
  void settle() {
    inspect(*window).settle_background();
    render();
  }

  std::filesystem::path file;
  std::promise<void> released;
  std::shared_future<void> open_gate;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

TEST_F(HistoryWindowTest, TheContextMenuOpensTheHistoryAndOffersThePreviousVersion) {
  const Menu menu = build_context_menu(inspect(*window).facts());
  std::vector<std::string> labels;
  for (const MenuEntry& entry : menu)
    labels.push_back(entry.label);
  // The restore entry must come directly after the version history entry, and its command targets
  // version 2, the one before head version 3.
  const auto restore = std::find(labels.begin(), labels.end(), i18n::t("files-restore-previous"));
  ASSERT_NE(restore, labels.end());
  ASSERT_EQ(*(restore - 1), i18n::t("files-version-history"));
  const auto& command = menu[static_cast<std::size_t>(restore - labels.begin())].command;
  ASSERT_TRUE(command.has_value());
  const auto* c = std::get_if<command::RestorePreviousVersion>(&*command);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->version, version_id(2));

  (void)window->perform(*command);
  settle();
  ASSERT_TRUE(history().is_open());
  ASSERT_NE(history().session()->selected(), nullptr);
  EXPECT_EQ(history().session()->selected()->id, version_id(2)) << "opens on that version";
  EXPECT_EQ(window->accessibility().children.front().name,
            i18n::t_args("files-history-title", {{"name", "notes.txt"}}));
  key(Key::Escape);
  EXPECT_FALSE(history().is_open());
}

// The first step opens the history on version 2; the restore then runs on a held gate.
TEST_F(HistoryWindowTest, OneHistoryChangeAtATimeAndEachOutcomeInWords) {
  (void)window->perform(command::RestorePreviousVersion{version_id(2)});
  settle();
  // With `hold` unfulfilled the submit blocks on a worker, so the pending slot stays on the file.
  std::promise<void> hold;
  transport->release = hold.get_future().share();
  (void)window->perform(command::RunHistoryRestore{command::HistoryStep::Restore});
  EXPECT_EQ(notice(), i18n::t("files-restoring-version"));
  EXPECT_EQ(history().pending(), file);
  const Outcome second = window->perform(command::RunHistoryRestore{command::HistoryStep::Restore});
  EXPECT_EQ(second.error, i18n::t("files-history-change-pending"));
  hold.set_value();
  settle();
  EXPECT_EQ(notice(), i18n::t("files-version-restored"));
  EXPECT_FALSE(history().pending().has_value());
  ASSERT_EQ(transport->submitted.size(), 1u) << "the refused second restore wrote nothing";
  EXPECT_EQ(transport->submitted[0].operation.target, *ct::Uuid::parse(version_id(2)));
  ASSERT_TRUE(history().session()->can_undo());

  // The undo names the restore's intent; a refusal is said as a failure in its own words.
  transport->release = open_gate;
  transport->outcome = ct::checked::ReviewRequired{};
  const ct::Uuid restore_intent = transport->submitted[0].intent_id;
  (void)window->perform(command::RunHistoryRestore{command::HistoryStep::Undo});
  settle();
  ASSERT_EQ(transport->submitted.size(), 2u);
  // The undo targets the restore's intent id, not a version.
  EXPECT_EQ(transport->submitted[1].operation.target, restore_intent);
  EXPECT_EQ(notice(), i18n::t_args("files-history-restore-failed",
                                   {{"error", i18n::t("files-history-error-review-required")}}));
  EXPECT_TRUE(history().session()->can_undo()) << "a refused undo can be tried again";
}

TEST_F(HistoryWindowTest, AFileWithoutHistoryOpensNothing) {
  std::ofstream(folder.path() / "plain.txt") << "x";
  // A refresh makes plain.txt appear; it has no history attribute.
  window->state().refresh();
  render();
  window->state().selection().select_only(*window->state().index_of(folder.path() / "plain.txt"));
  const Outcome outcome = window->perform(command::ShowVersionHistory{});
  EXPECT_EQ(outcome.error, i18n::t("files-select-file-with-history"));
  EXPECT_FALSE(history().is_open());
}

/// The history screen on a mounted workspace, used with the pointer as a person does.
class HistoryOnWorkspace : public WorkspaceWindowTest {
 protected:
  void settle() {
    inspect(*window).settle_background();
    render();
  }
  /// The node below `node` with this role and name; nullptr when there is none.
  const vask_ui::AccessNode* find(const vask_ui::AccessNode& node, vask_ui::AccessRole role,
                                  const std::string& name) {
    if (node.role == role && node.name == name) return &node;
    for (const auto& child : node.children) {
      if (const auto* found = find(child, role, name)) return found;
    }
    return nullptr;
  }
  /// The node found points into the tree: a temporary tree would be gone before it is read.
  const vask_ui::AccessNode* find(vask_ui::AccessNode&&, vask_ui::AccessRole,
                                  const std::string&) = delete;
};

TEST_F(HistoryOnWorkspace, ARestoreDoesNotReplaceAnEditMadeWhileTheHistoryWasOpen) {
  const auto file = ws->path("notes.txt");
  // Three writes, each followed by a clock advance of 60'000, give the file separate versions.
  for (const char* text : {"first draft\n", "second draft\n", "third draft\n"}) {
    ASSERT_TRUE(workspace_sim::write_through(file, text));
    ws->advance(60'000);
  }
  WindowConfig config = local_config(config_dir.path(), ws->root());
  config.in_workspace = [](const std::filesystem::path&) { return true; };
  open_window(std::move(config));
  window->state().selection().select_only(*window->state().index_of(file));
  (void)window->perform(command::ShowVersionHistory{});
  settle();
  const HistoryController& history = inspect(*window).version_history();
  ASSERT_TRUE(history.is_open());
  // Creating the file made a first, empty version.
  ASSERT_EQ(history.session()->versions().size(), 4u);

  // The older version is chosen in the timeline; another program then writes the file.
  // The tree outlives the node found in it.
  const vask_ui::AccessNode tree = window->accessibility();
  const vask_ui::AccessNode* timeline =
      find(tree, vask_ui::AccessRole::List, i18n::t("files-history-timeline-a11y"));
  ASSERT_NE(timeline, nullptr);
  ASSERT_EQ(timeline->children.size(), 4u);
  // Clicks the second timeline entry, which selects index 1.
  click(timeline->children[1].bounds.center());
  ASSERT_EQ(history.session()->selected_index(), 1u);
  // The file changes on disk after the version was chosen and before the restore is clicked.
  ASSERT_TRUE(workspace_sim::write_through(file, "edited elsewhere\n"));

  // The tree is read again after the edit, and the button is found in that fresh tree.
  const vask_ui::AccessNode after_edit = window->accessibility();
  const vask_ui::AccessNode* restore =
      find(after_edit, vask_ui::AccessRole::Button, i18n::t("files-history-restore-selected"));
  ASSERT_NE(restore, nullptr);
  click(restore->bounds.center());
  settle();
  std::ifstream on_disk(file);
  // The restore was refused with review required, so the file keeps the other program's text.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(on_disk), {}), "edited elsewhere\n")
      << "the other program's edit stays";
  const std::string refused = i18n::t_args(
      "files-history-restore-failed", {{"error", i18n::t("files-history-error-review-required")}});
  EXPECT_EQ(window->state().notice().value_or(""), refused);
  const vask_ui::AccessNode after_restore = window->accessibility();
  EXPECT_NE(find(after_restore, vask_ui::AccessRole::Status, refused), nullptr)
      << "the history screen says why";
  // Four versions plus the outside edit give five.
  EXPECT_EQ(history.session()->versions().size(), 5u) << "the timeline shows the other edit";
}

}  // namespace
}  // namespace files::app
