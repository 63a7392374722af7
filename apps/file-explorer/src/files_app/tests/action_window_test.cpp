/*
 * Tests drive a real explorer window through its action entry point, as an automation client
 * would, and check both the outcome text and the effect on disk. The ActionWindow fixture owns
 * temporary folders for the browsed tree, the config, the data home (where Trash lives) and the
 * templates. For the fixture's lifetime it points XDG_DATA_HOME and XDG_TEMPLATES_DIR at those
 * folders. Every request goes through act, which gives it a fresh handle, turns the outcome into
 * text with describe, and renders so the state and listed resources are current before the next
 * check. invoke first looks up a listed action spec, so it also proves the action is offered and
 * that its input derives from the given arguments.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "fileops/tests/test_folder.h"
#include "files_app/action_catalog.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"
#include "sys/overloaded.h"
#include "temp_folder.h"
#include "vask_actions/input.h"
#include "vask_ui/launch.h"
#include "window_fixture.h"

namespace files::app {
namespace {

namespace va = vask_actions;
using files::fileops::testing::ScopedEnv;
using files::testing::TempFolder;
constexpr OperationKind kEffect = OperationKind::Effect;
constexpr OperationKind kNavigate = OperationKind::Navigate;

// Maps each of the four outcome alternatives to a fixed word; failures keep their message after
// "failed: " so tests compare the exact text a client would read.
std::string describe(const va::ActionOutcome& outcome) {
  return std::visit(sys::Overloaded{
                        [](const va::ActionFailed& f) { return "failed: " + f.text; },
                        [](const va::ActionNotHandled&) { return std::string("not handled"); },
                        [](const va::ActionPending&) { return std::string("pending"); },
                        [](const va::ActionCompleted&) { return std::string("completed"); },
                    },
                    outcome);
}

// Reads the whole file into a string; if the file cannot be opened the result is empty rather than
// an exception, so content checks simply fail.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A real window on a real folder, with its own Trash and templates folder, driven through
/// the action entry as an automation client would.
class ActionWindow : public ::testing::Test, protected WindowDriver {
 protected:
  // Must run before any other helper, since they all dereference window.
  void open(const std::filesystem::path& start) {
    open_window(local_config(config_dir.path(), start));
  }
  // Handles start at 1 and rise with every call, so no two requests share one; render runs after
  // perform so later checks see the updated listing.
  std::string act(const std::string& id, OperationKind kind, const std::string& payload) {
    std::string result =
        describe(window->perform_action(va::ActionRequest{id, kind, payload, {}, {next_handle++}}));
    render();
    return result;
  }
  /// Sends the listed action of a resource the way the endpoint does for an address.
  std::string invoke(const std::string& resource_id, const std::string& name,
                     const va::ActionArgs& args = {}) {
    // Each step that can fail returns its own text, so a failing test shows whether the resource,
    // the action or the input was missing.
    auto resource = window->lookup_action_resource(resource_id);
    if (!resource) return "no resource";
    const va::ActionSpec* spec = resource->find_action(name);
    if (spec == nullptr) return "no action";
    auto payload = va::derive_input(*spec, args);
    if (!payload) return "bad input: " + payload.error();
    // Target and kind come from the spec, so the request matches exactly what the listing
    // advertises.
    return act(spec->target(), spec->kind(), payload->text());
  }
  // Returns the id of the first visible entry with that name; when none matches, a fixed unmatched
  // id is returned so the request is still sent instead of the helper failing.
  std::string id_of(const std::string& name) const {
    for (const model::FileEntry& e : window->state().entries()) {
      if (e.name == name) return entry_resource_id(e);
    }
    return "files.entry:missing";
  }
  std::string entry_command(const std::string& word, const std::string& name,
                            OperationKind kind = kEffect) {
    // Builds a JSON array of word and entry id by plain concatenation, so word and name must not
    // contain quotes or backslashes.
    return act("files.entry-command", kind, "[\"" + word + "\",\"" + id_of(name) + "\"]");
  }
  // Names in the order the window's state currently lists them.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const model::FileEntry& e : window->state().entries())
      out.push_back(e.name);
    return out;
  }

  TempFolder folder;
  TempFolder config_dir;
  // Serves as the data home, so the Trash appears under data/Trash/files.
  TempFolder data;
  TempFolder templates;
  // These are declared after data and templates because members initialise in declaration order
  // and these read those folders' paths; both variables are restored when the fixture ends.
  ScopedEnv data_home{"XDG_DATA_HOME", data.path().string()};
  ScopedEnv templates_dir{"XDG_TEMPLATES_DIR", templates.path().string()};
  std::uint64_t next_handle = 1;
};

TEST_F(ActionWindow, CopyThenPasteIntoAnotherFolder) {
  folder.file("src/a.txt", "alpha");
  folder.folder("dest");
  open(folder.path() / "src");
  // Paste with a still-empty clipboard fails before any copy.
  EXPECT_EQ(act("files.paste", kEffect, "null"), "failed: The clipboard is empty");
  EXPECT_EQ(entry_command("copy", "a.txt"), "completed");
  // Copying by action also selects the entry, here index 0.
  EXPECT_EQ(window->state().selection().selected(), (std::vector<std::size_t>{0}));

  // "up" moves to the parent folder.
  EXPECT_EQ(act("files.folder-command", kNavigate, "\"up\""), "completed");
  EXPECT_EQ(window->state().current_folder(), folder.path());
  EXPECT_EQ(act("files.open", kNavigate, "\"" + id_of("dest") + "\""), "completed");
  EXPECT_EQ(window->state().current_folder(), folder.path() / "dest");
  auto root = window->action_resources();
  ASSERT_TRUE(root.has_value());
  // Paste is offered once the clipboard holds an item.
  EXPECT_TRUE(root->find_action("paste")->availability().is_available());

  EXPECT_EQ(invoke(root->id, "paste"), "completed");
  EXPECT_EQ(read(folder.path() / "dest/a.txt"), "alpha");
  // Copy leaves the source in place.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "src/a.txt"));
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(ActionWindow, CopyAndCutTakeTheSelectionEvenEmptyAndNeverInsideAnArchive) {
  folder.file("a.txt", "alpha");
  folder.folder("dest");
  // Builds the archive with the external zip tool, so this test needs zip on PATH.
  ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && zip -q photos.zip a.txt").c_str()),
            0);
  open(folder.path());
  const auto paste_offered = [&] {
    return window->action_resources()->find_action("paste")->availability().is_available();
  };
  EXPECT_EQ(entry_command("copy", "a.txt"), "completed");

  // Inside the archive, Copy is refused like every other modifying command.
  window->navigate(folder.path() / "photos.zip");
  render();
  ASSERT_TRUE(window->state().in_archive());
  window->state().selection().select_only(0);
  for (const command::ExplorerCommand& c : {command::ExplorerCommand{command::CopySelection{}},
                                            command::ExplorerCommand{command::CutSelection{}}}) {
    // Cleared on each pass so the second refusal's notice is not confused with the first one's.
    window->state().clear_notice();
    EXPECT_EQ(window->perform(c).error, i18n::t("files-archive-read-only"));
    EXPECT_EQ(window->state().notice(), i18n::t("files-archive-read-only"));
  }
  // The clipboard still holds the real file.
  window->navigate(folder.path() / "dest");
  render();
  // The clipboard still holds a.txt from the copy made before entering the archive.
  EXPECT_EQ(act("files.paste", kEffect, "null"), "completed");
  EXPECT_EQ(read(folder.path() / "dest/a.txt"), "alpha");

  // Copy with nothing selected empties the clipboard, so Paste is no longer offered.
  window->state().selection().clear();
  // An empty selection still succeeds, reporting a count of 0 and leaving the clipboard empty.
  EXPECT_TRUE(window->perform(command::CopySelection{}).ok());
  EXPECT_EQ(window->state().notice(), i18n::t_args("files-copied", {{"count", i18n::count(0)}}));
  EXPECT_FALSE(paste_offered());
  EXPECT_EQ(act("files.paste", kEffect, "null"), "failed: The clipboard is empty");
}

TEST_F(ActionWindow, PasteByActionAnswersThroughItsResultOnly) {
  folder.file("a.txt", "alpha");
  open(folder.path());
  EXPECT_EQ(entry_command("cut", "a.txt"), "completed");
  // Pasting into the folder that holds the item fails; the client reads why in the answer.
  EXPECT_EQ(act("files.paste", kEffect, "null"),
            "failed: paste failed: " + (folder.path() / "a.txt").string() +
                ": the item is already in this folder");
  // The failure shows only in the result; the notice stays empty, and is printed if it is set.
  EXPECT_FALSE(window->state().notice().has_value()) << *window->state().notice();
}

TEST_F(ActionWindow, NamesWithANulByteAreRefusedAndNothingIsCreatedOrRenamed) {
  folder.file("a.txt", "alpha");
  open(folder.path());
  const std::string invalid = "failed: " + i18n::t("files-name-invalid");
  // The JSON escape puts a real NUL byte inside the decoded name.
  EXPECT_EQ(act("files.new-folder", kEffect, "\"nul\\u0000byte\""), invalid);
  EXPECT_EQ(act("files.rename", kEffect, "[\"" + id_of("a.txt") + "\",\"nul\\u0000byte\"]"),
            invalid);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(ActionWindow, TrashUndoAndTheTrashRules) {
  folder.file("a.txt", "alpha");
  folder.file("b.txt", "beta");
  // A fresh account: the Trash does not exist yet, and the first move to it can be undone.
  open(folder.path());
  // undo-trash is not listed until something has been moved to Trash.
  EXPECT_EQ(window->action_resources()->find_action("undo-trash"), nullptr);
  EXPECT_EQ(entry_command("trash", "a.txt"), "completed");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a.txt"));
  EXPECT_EQ(names(), (std::vector<std::string>{"b.txt"}));

  auto root = window->action_resources();
  ASSERT_NE(root->find_action("undo-trash"), nullptr);
  EXPECT_EQ(invoke(root->id, "undo-trash"), "completed");
  EXPECT_EQ(read(folder.path() / "a.txt"), "alpha");

  // restore is not handled for an entry outside Trash.
  EXPECT_EQ(entry_command("restore", "a.txt"), "not handled");
  EXPECT_EQ(entry_command("trash", "b.txt"), "completed");
  window->navigate(data.path() / "Trash/files");
  render();
  ASSERT_EQ(names(), (std::vector<std::string>{"b.txt"}));
  EXPECT_NE(window->action_resources()->find_action("empty-trash"), nullptr);
  // Trashing an item already in Trash is refused and points to permanent delete.
  EXPECT_EQ(entry_command("trash", "b.txt"),
            "failed: Use the separately confirmed permanent-delete action for items already in "
            "Trash");
  EXPECT_EQ(entry_command("restore", "b.txt"), "completed");
  EXPECT_EQ(read(folder.path() / "b.txt"), "beta");
  // After restoring, the Trash listing is empty.
  EXPECT_TRUE(names().empty());
}

TEST_F(ActionWindow, CompressAndExtractOneEntryByAction) {
  folder.file("doc/note.txt", "inside");
  folder.file("other.txt", "left alone");
  open(folder.path());
  // Selecting other.txt shows that compress acts on the named entry, not on the selection.
  window->state().selection().select_only(1);  // other.txt: the action must not pack it
  EXPECT_EQ(entry_command("compress", "doc"), "completed");
  ASSERT_TRUE(std::filesystem::is_regular_file(folder.path() / "doc.zip"));
  auto members = model::list_archive_members(folder.path() / "doc.zip");
  ASSERT_TRUE(members.has_value()) << members.error();
  std::vector<std::string> packed;
  // Directory members are skipped and only file names are compared, so path prefixes inside the
  // zip do not matter.
  for (const model::ArchiveMember& member : *members)
    if (!member.is_dir) packed.push_back(member.path.filename().string());
  EXPECT_EQ(packed, (std::vector<std::string>{"note.txt"}));

  // The listing offers extraction on the archive; the extracted copy holds the file.
  const std::string zip_id = id_of("doc.zip");
  const va::Resource* listed = window->action_resources()->find(zip_id);
  ASSERT_NE(listed, nullptr);
  EXPECT_NE(listed->find_action("extract"), nullptr);
  // With the source gone, any note.txt found later must come from the extraction.
  std::filesystem::remove_all(folder.path() / "doc");
  // Refresh so the listing no longer shows the removed folder before extracting.
  window->state().refresh();
  EXPECT_EQ(entry_command("extract", "doc.zip"), "completed");
  bool found = false;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder.path())) {
    // found ends up reflecting the last note.txt met in the walk.
    if (item.path().filename() == "note.txt") found = read(item.path()) == "inside";
  }
  EXPECT_TRUE(found);
  // Extract is accepted only as an Effect request.
  EXPECT_EQ(entry_command("extract", "doc.zip", kNavigate),
            "failed: file command has an invalid operation kind");
}

TEST_F(ActionWindow, RenameAndNewFolderThroughTheirTextInputs) {
  folder.file("a.txt", "alpha");
  folder.file("taken.txt");
  open(folder.path());
  const std::string old_id = id_of("a.txt");
  EXPECT_EQ(invoke(old_id, "rename", va::ActionArgs().set_text("value", "b.txt")), "completed");
  EXPECT_EQ(read(folder.path() / "b.txt"), "alpha");
  // The old id no longer resolves after the rename, and the request fails instead of renaming
  // b.txt.
  EXPECT_EQ(act("files.rename", kEffect, "[\"" + old_id + "\",\"c.txt\"]"),
            "failed: file entry is no longer visible");
  // A taken name is refused and nothing moves.
  std::string refused =
      invoke(id_of("b.txt"), "rename", va::ActionArgs().set_text("value", "taken.txt"));
  EXPECT_TRUE(refused.starts_with("failed: ")) << refused;
  EXPECT_EQ(read(folder.path() / "b.txt"), "alpha");

  const std::string root = folder_resource_id(folder.path());
  EXPECT_EQ(invoke(root, "new-folder", va::ActionArgs().set_text("value", "Drafts")), "completed");
  // A repeated name is not refused; the second folder gets " 2" appended.
  EXPECT_EQ(invoke(root, "new-folder", va::ActionArgs().set_text("value", "Drafts")), "completed");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Drafts"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Drafts 2"));
  // A name of only spaces is refused.
  EXPECT_TRUE(
      invoke(root, "new-folder", va::ActionArgs().set_text("value", "  ")).starts_with("failed: "));
}

TEST_F(ActionWindow, NewFileFromATemplate) {
  templates.file("Letter.odt", "template body");
  open(folder.path());
  // The template's resource id is derived from its path, and the root listing must contain it.
  const std::string id = template_resource_id(templates.path() / "Letter.odt");
  auto root = window->action_resources();
  ASSERT_NE(root->find(id), nullptr);
  EXPECT_EQ(act("files.new-from-template", kEffect, "\"" + id + "\""), "completed");
  EXPECT_EQ(read(folder.path() / "Letter.odt"), "template body");
  std::filesystem::remove(templates.path() / "Letter.odt");
  // Deleting the template file makes the same id fail.
  EXPECT_EQ(act("files.new-from-template", kEffect, "\"" + id + "\""),
            "failed: the template is no longer available");
}

TEST_F(ActionWindow, FolderCommandsChangeTheView) {
  folder.file("a.txt");
  folder.file(".hidden");
  open(folder.path());
  // Pairs a folder command word with a check on the state it should produce.
  struct Row {
    const char* word;
    std::function<bool(const ExplorerState&)> holds;
  };
  // The rows run in order: zoom-out expects step 0 only because zoom-in has just raised it to 1,
  // and sort-descending follows sort-size.
  const Row rows[] = {
      {"grid", [](const ExplorerState& s) { return s.view_mode() == model::ViewMode::Grid; }},
      {"list", [](const ExplorerState& s) { return s.view_mode() == model::ViewMode::List; }},
      {"sort-size", [](const ExplorerState& s) { return s.sort_key() == model::SortKey::Size; }},
      {"sort-descending",
       [](const ExplorerState& s) { return s.sort_order() == model::SortOrder::Descending; }},
      {"zoom-in", [](const ExplorerState& s) { return s.zoom_step() == 1; }},
      {"zoom-out", [](const ExplorerState& s) { return s.zoom_step() == 0; }},
      {"hidden", [](const ExplorerState& s) { return s.entries().size() == 2; }},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(act("files.folder-command", kNavigate, std::string("\"") + row.word + "\""),
              "completed")
        << row.word;
    EXPECT_TRUE(row.holds(window->state())) << row.word;
  }
  EXPECT_EQ(act("files.folder-command", kEffect, "\"add-favorite\""), "completed");
  // After add-favorite, the opposite action is listed.
  EXPECT_NE(window->action_resources()->find_action("remove-favorite"), nullptr);
  EXPECT_EQ(act("files.folder-command", kEffect, "\"remove-favorite\""), "completed");
  // empty-trash sent as a folder command here reports a generic failure.
  EXPECT_EQ(act("files.folder-command", kEffect, "\"empty-trash\""),
            "failed: file operation could not be applied");
}

TEST_F(ActionWindow, AOneTimeLinkThatCannotBeMadeSaysSoInTheWindowToo) {
  // A plain folder has no share control, and its files have no record ids.
  std::ofstream(folder.path() / "plain.txt") << "plain";
  open(folder.path());
  EXPECT_EQ(act("files.share-link", kEffect, "\"" + id_of("plain.txt") + "\""),
            "failed: sharing is unavailable for this file");
  // Unlike the paste failure, this one is also shown in the window's notice.
  EXPECT_EQ(window->state().notice(), i18n::t("files-sharing-unavailable"));
}

TEST_F(ActionWindow, AMissingTerminalIsReported) {
  TempFolder empty_path;
  // PATH points at an empty folder so no terminal program can be found; it is restored when path
  // goes out of scope.
  ScopedEnv path{"PATH", empty_path.path().string()};
  open(folder.path());
  std::string result = act("files.folder-command", kEffect, "\"terminal\"");
  EXPECT_TRUE(result.starts_with("failed: could not open terminal: ")) << result;
}

TEST_F(ActionWindow, APendingBackgroundActionRefusesEverythingUntilItsCompletionIsTaken) {
  open(folder.path());
  // Opens a pending completion on handle 42 through the test inspector.
  ASSERT_TRUE(inspect(*window).completions().begin(va::RequestHandle{42}));
  EXPECT_EQ(act("files.refresh", kEffect, "null"),
            "failed: another file operation is still running");
  // Even an unknown action id is refused while the completion is pending.
  EXPECT_EQ(act("files.unknown", kEffect, "null"),
            "failed: another file operation is still running");
  // Nothing can be taken before the completion is finished.
  EXPECT_FALSE(window->take_action_completion(va::RequestHandle{42}).has_value());
  ASSERT_TRUE(inspect(*window).completions().finish(va::ActionCompleted{}));
  EXPECT_EQ(act("files.refresh", kEffect, "null"), "completed");
  // The finished completion can be taken exactly once; the second take is empty.
  EXPECT_TRUE(window->take_action_completion(va::RequestHandle{42}).has_value());
  EXPECT_FALSE(window->take_action_completion(va::RequestHandle{42}).has_value());
}

TEST_F(ActionWindow, TheRetryButtonIsListedAndInvokedWhileTheErrorPanelShows) {
  open(folder.path());
  const std::filesystem::path missing = folder.path() / "later";
  // Navigating to a folder that does not exist yet brings up the load-error panel.
  window->navigate(missing);
  render();
  ASSERT_TRUE(window->state().load_error().has_value());
  auto root = window->action_resources();
  ASSERT_NE(root->find("vask.control:files.retry"), nullptr);
  EXPECT_TRUE(window->lookup_action_resource("vask.control:files.retry").has_value());
  // Refresh is not offered while the error panel is showing.
  EXPECT_FALSE(root->find_action("refresh")->availability().is_available());

  // Creating the folder lets the retry succeed.
  std::filesystem::create_directory(missing);
  // An unknown control id is not handled.
  EXPECT_EQ(act("vask.ui.control.invoke", OperationKind::Inspect, "\"files.no-such-control\""),
            "not handled");
  EXPECT_EQ(act("vask.ui.control.invoke", kEffect, "\"files.retry\""), "completed");
  EXPECT_FALSE(window->state().load_error().has_value());
  // Once loading succeeds, the retry control is no longer listed.
  EXPECT_EQ(window->action_resources()->find("vask.control:files.retry"), nullptr);
}

}  // namespace
}  // namespace files::app
