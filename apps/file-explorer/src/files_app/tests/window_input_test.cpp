#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <future>

#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "vask_ui/clock.h"
#include "vask_ui/gesture.h"
#include "vask_ui/host.h"
#include "vask_ui/launch.h"
#include "vask_ui/regions.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using namespace std::chrono_literals;

TEST_F(WindowTest, ListKeysMoveAndExtendTheSelection) {
  for (const char* n : {"a", "b", "c", "d"})
    folder.file(n);
  open();
  key(Key::Down);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{0}));
  key(Key::Up);
  EXPECT_EQ(primary(), 0u);
  key(Key::Down, kShift);
  key(Key::Down, kShift);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{0, 1, 2}));
  key(Key::End);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{3}));
  type("a", kPrimary);
  EXPECT_EQ(selected().size(), 4u);
  key(Key::Escape);
  EXPECT_TRUE(selected().empty());
}

/// The nodes of a tree that report keyboard focus.
void collect_focused(const vask_ui::AccessNode& node,
                     std::vector<const vask_ui::AccessNode*>& out) {
  if (node.states.focused) out.push_back(&node);
  for (const auto& child : node.children)
    collect_focused(child, out);
}

TEST_F(WindowTest, TheFileViewHoldsTheKeyboardWhenTheWindowOpens) {
  for (const char* n : {"a", "b", "c"})
    folder.file(n);
  open();
  key(Key::Down);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{0}));
  key(Key::End);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{2}));
  EXPECT_EQ(window->state().current_folder(), folder.path());

  const vask_ui::AccessNode tree = window->accessibility();
  std::vector<const vask_ui::AccessNode*> focused;
  collect_focused(tree, focused);
  ASSERT_EQ(focused.size(), 1u) << "one node holds the keyboard";
  EXPECT_EQ(focused[0]->role, vask_ui::AccessRole::List);
  EXPECT_EQ(focused[0]->value, "c");
}

TEST_F(WindowTest, ALoadForgetsTheLastClick) {
  // Each way of reloading the folder between two quick clicks on the same row: the second click
  // only selects, it never opens what is now under the pointer.
  struct Case {
    const char* name;
    std::function<void()> reload;
  };
  const Case cases[] = {
      {"show hidden", [this] { type("h", kPrimary); }},
      {"refresh", [this] { key(Key::F5); }},
      {"new folder",
       [this] {
         type("N", Modifiers{.shift = true, .primary = true});
         key(Key::Escape);
       }},
  };
  for (const auto& c : cases) {
    folder.folder("inner");
    open();
    auto inner = at("inner");
    click(inner);
    c.reload();
    clock.advance(100ms);
    click(inner);
    EXPECT_EQ(window->state().current_folder(), folder.path()) << c.name;
  }
}

TEST_F(WindowTest, TheSnapshotIsReadyOnceTheFolderIsOnScreen) {
  // An automated check waits for "ready" after opening a folder: an empty one must get there
  // too, and a failed load must not.
  open();
  auto ready = [&] { return nlohmann::json::parse(window->observation_json())["ready"]; };
  EXPECT_EQ(ready(), true) << "empty folder";
  folder.file("a.txt");
  (void)window->perform(command::Refresh{});
  render();
  EXPECT_EQ(ready(), true) << "folder with an entry";
  window->navigate(folder.path() / "missing");
  render();
  EXPECT_EQ(ready(), false) << "load error";
}

TEST_F(WindowTest, TheAccessibleListDescribesTheRowsOnScreenAndMakesTheRestOnDemand) {
  for (int i = 0; i < 2000; ++i)
    folder.file(fmt::format("f{:04}", i));
  open();
  const vask_ui::AccessNode tree = window->accessibility();
  const vask_ui::AccessNode* list = nullptr;
  std::function<void(const vask_ui::AccessNode&)> find = [&](const vask_ui::AccessNode& node) {
    if (node.role == vask_ui::AccessRole::List && node.rows) list = &node;
    for (const auto& child : node.children)
      find(child);
  };
  find(tree);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rows->count, 2000u);
  ASSERT_FALSE(list->children.empty());
  EXPECT_LT(list->children.size(), 50u) << "only the rows on screen";
  EXPECT_EQ(list->children.front().name, "f0000");
  EXPECT_EQ(list->children.front().position_in_set, 1);
  const vask_ui::AccessNode last = list->rows->make(1999);
  EXPECT_EQ(last.name, "f1999");
  EXPECT_EQ(last.position_in_set, 2000);
  EXPECT_EQ(last.set_size, 2000);
}

TEST_F(WindowTest, GridArrowsMoveByColumns) {
  for (int i = 0; i < 12; ++i)
    folder.file("f" + std::to_string(10 + i));
  open({932, 700});  // five columns of tiles beside the 232-unit places sidebar
  (void)window->perform(command::SetViewMode{model::ViewMode::Grid});
  render();
  click(at("f19"));  // index 9
  ASSERT_EQ(primary(), 9u);
  key(Key::Down);
  EXPECT_EQ(primary(), 11u);  // capped at the last entry
  key(Key::Up);
  EXPECT_EQ(primary(), 6u);
  key(Key::Up);
  EXPECT_EQ(primary(), 1u);
  key(Key::Up);
  EXPECT_EQ(primary(), 0u);
}

TEST_F(WindowTest, ClicksSelectToggleAndOpen) {
  folder.folder("inner");
  folder.file("x.txt");
  folder.file("y.txt");
  open();
  auto inner = at("inner");
  click(at("x.txt"));
  click(at("y.txt"), kPrimary);
  EXPECT_EQ(selected(), (std::vector<std::size_t>{1, 2}));
  click(at("y.txt"), kPrimary);  // toggled off again, never opened
  EXPECT_EQ(selected(), (std::vector<std::size_t>{1}));
  click(at("x.txt"), kShift);  // a range from the toggled item, the anchor
  EXPECT_EQ(selected(), (std::vector<std::size_t>{1, 2}));

  // Empty space below the last row leaves the selection alone.
  click({inner.x, inner.y + 300});
  EXPECT_EQ(selected(), (std::vector<std::size_t>{1, 2}));

  // Two fast clicks on different items open nothing; on the same item they open it.
  click(at("x.txt"));
  clock.advance(100ms);
  click(inner);
  EXPECT_EQ(window->state().current_folder(), folder.path());
  clock.advance(vask_ui::gesture::multi_click_interval() + 10ms);
  click(inner);
  EXPECT_EQ(window->state().current_folder(), folder.path());
  clock.advance(100ms);
  click(inner);
  EXPECT_EQ(window->state().current_folder(), folder.path() / "inner");
  key(Key::Backspace);
  EXPECT_EQ(window->state().current_folder(), folder.path());
}

TEST_F(WindowTest, DraggingFromAMultiSelectionMovesAllOfIt) {
  folder.folder("box");
  for (const char* n : {"p.txt", "q.txt", "r.txt"})
    folder.file(n);
  open();
  click(at("p.txt"));
  click(at("r.txt"), kShift);
  ASSERT_EQ(selected().size(), 3u);
  auto from = at("q.txt");
  auto to = at("box");
  window->handle_event(vask_ui::PointerMove{from, {}});
  window->handle_event(vask_ui::PointerPress{from, vask_ui::PointerButton::Primary, {}});
  EXPECT_EQ(selected(), (std::vector<std::size_t>{2}));  // the press leaves only that item
  window->handle_event(vask_ui::PointerMove{{from.x + 20, from.y}, {}});
  EXPECT_TRUE(inspect(*window).drag_in_progress());
  render();
  window->handle_event(vask_ui::PointerMove{to, {}});
  ASSERT_TRUE(inspect(*window).hovered_drop_target().has_value());
  EXPECT_EQ(inspect(*window).hovered_drop_target()->path, folder.path() / "box");
  window->handle_event(vask_ui::PointerRelease{to, vask_ui::PointerButton::Primary, {}});
  EXPECT_FALSE(inspect(*window).drag_in_progress());
  for (const char* n : {"p.txt", "q.txt", "r.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "box" / n)) << n;
  }
  EXPECT_EQ(
      window->state().notice(),
      i18n::t_args("files-moved-to-folder", {{"count", i18n::count(3)}, {"destination", "box"}}));
}

TEST_F(WindowTest, DraggingAFolderOntoItselfMovesNothing) {
  folder.folder("solo");
  folder.file("other.txt");
  open();
  auto p = at("solo");
  window->handle_event(vask_ui::PointerMove{p, {}});
  window->handle_event(vask_ui::PointerPress{p, vask_ui::PointerButton::Primary, {}});
  window->handle_event(vask_ui::PointerMove{{p.x + 10, p.y + 2}, {}});
  render();
  EXPECT_FALSE(inspect(*window).hovered_drop_target().has_value());  // never its own target
  window->handle_event(
      vask_ui::PointerRelease{{p.x + 10, p.y + 2}, vask_ui::PointerButton::Primary, {}});
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "solo"));
}

TEST_F(WindowTest, ShortcutsNeedTheirModifiers) {
  folder.file("keep.txt");
  open();
  type("n", kPrimary);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / i18n::t("files-new-folder-default-name")));
  type("N", Modifiers{.shift = true, .primary = true});
  EXPECT_TRUE(std::filesystem::exists(folder.path() / i18n::t("files-new-folder-default-name")));
  // The new folder's name field has the keyboard until it is closed.
  EXPECT_TRUE(inspect(*window).renaming());
  key(Key::Escape);

  window->handle_event(vask_ui::Wheel{{10, 200}, vask_ui::WheelUnit::Lines, 0, 1, kPrimary});
  EXPECT_EQ(window->state().zoom_step(), 1);
  type("-", kPrimary);
  type("-", kPrimary);
  EXPECT_EQ(window->state().zoom_step(), -1);
  type("0", kPrimary);
  EXPECT_EQ(window->state().zoom_step(), 0);
}

TEST_F(WindowTest, StatusTextCombinesNoticeAndSelection) {
  folder.file("one");
  folder.file("two");
  open();
  EXPECT_EQ(inspect(*window).status_text(),
            i18n::t_args("files-item-count", {{"count", i18n::count(2)}}));
  window->set_notice("Copied");
  type("a", kPrimary);
  EXPECT_EQ(inspect(*window).status_text(), "Copied  ·  2 selected");
}

TEST_F(WindowTest, ASheetIsModal) {
  folder.file("stay.txt");
  open();
  key(Key::F1);
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->title, i18n::t("files-shortcuts-title"));
  // The Primary line and one per group of keys, the remote view's Escape among them.
  EXPECT_EQ(inspect(*window).sheet()->details.size(), 12u);
  key(Key::Enter);  // an information sheet has nothing to confirm
  EXPECT_TRUE(inspect(*window).sheet().has_value());
  type("a", kPrimary);
  key(Key::Delete);
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "stay.txt"));
  auto a11y = window->accessibility();
  EXPECT_EQ(a11y.role, vask_ui::AccessRole::Dialog);
  EXPECT_TRUE(a11y.requests_focus);
  EXPECT_EQ(a11y.children.size(), 2u + 12u);
  // A notice raised while the sheet is up is read after the sheet's own lines.
  const std::size_t sheet_lines = a11y.children.size();
  window->state().set_notice("Moved 1 item to the Trash");
  a11y = window->accessibility();
  ASSERT_EQ(a11y.children.size(), sheet_lines + 1);
  EXPECT_EQ(a11y.children.back().role, vask_ui::AccessRole::Status);
  EXPECT_EQ(a11y.children.back().name, "Moved 1 item to the Trash");
  key(Key::Escape);
  EXPECT_FALSE(inspect(*window).sheet().has_value());

  // A click outside the card only closes the sheet; the press never reaches the file view.
  key(Key::F1);
  click(at("stay.txt"));
  EXPECT_FALSE(inspect(*window).sheet().has_value());
  EXPECT_TRUE(selected().empty());
}

TEST_F(WindowTest, ErrorPanelRetriesWithEnter) {
  open();
  auto gone = folder.path() / "later";
  window->navigate(gone);
  render();
  auto a11y = window->accessibility();
  EXPECT_TRUE(a11y.states.error);
  // The sidebar and the toolbar come first; the panel stands where the list would be.
  ASSERT_EQ(a11y.children.size(), 3u);
  EXPECT_EQ(a11y.children[0].role, vask_ui::AccessRole::Navigation);
  const auto& panel = a11y.children[2];
  EXPECT_EQ(panel.name, i18n::t("files-load-error-title"));
  EXPECT_TRUE(panel.states.error);
  ASSERT_EQ(panel.children.size(), 1u);
  EXPECT_EQ(panel.children[0].name, i18n::t("files-try-again"));
  std::filesystem::create_directory(gone);
  key(Key::Enter);
  EXPECT_FALSE(window->state().load_error().has_value());
}

}  // namespace
}  // namespace files::app

namespace files::app {
namespace {

/// Records what the window asks the desktop to start instead of starting it. The opener runs on
/// a worker: it waits for `release` (when set) and answers with `open_refusal`.
struct RecordingHost final : vask_ui::host::HostServices {
  std::vector<std::pair<std::string, std::filesystem::path>> started;
  std::optional<std::string> refusal;
  std::optional<std::string> open_refusal;
  std::shared_future<void> release;
  std::atomic<int> opened{0};
  std::expected<void, std::string> open_uri(std::string_view) override {
    if (release.valid()) release.wait();
    ++opened;
    if (open_refusal) return std::unexpected(*open_refusal);
    return {};
  }
  std::expected<void, std::string> start_in_folder(std::string_view program,
                                                   const std::filesystem::path& folder) override {
    started.emplace_back(std::string(program), folder);
    if (refusal) return std::unexpected(*refusal);
    return {};
  }
};

TEST_F(WindowTest, OpenTerminalStartsTheTerminalInTheFolderOnView) {
  folder.folder("inner");
  RecordingHost host;
  vask_ui::host::install(&host);
  open();
  window->navigate(folder.path() / "inner");
  (void)window->perform(command::OpenTerminal{});
  ASSERT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0].first, "terminal");
  EXPECT_EQ(host.started[0].second, folder.path() / "inner");
  EXPECT_FALSE(window->state().notice().has_value());

  host.refusal = "No such file or directory";
  (void)window->perform(command::OpenTerminal{});
  EXPECT_EQ(window->state().notice(), "could not open terminal: No such file or directory");
  vask_ui::host::install(nullptr);
}

TEST_F(WindowTest, TheOpenerGivesItsVerdictWithoutHoldingTheWindow) {
  folder.file("report.odt");
  RecordingHost host;
  std::promise<void> release;
  host.release = release.get_future().share();
  host.open_refusal = "no application is registered for this type";
  vask_ui::host::install(&host);
  open();
  click(at("report.odt"));
  key(Key::Enter);  // returns while the opener is still deciding
  EXPECT_TRUE(inspect(*window).opening());
  EXPECT_FALSE(window->state().notice().has_value());
  release.set_value();
  inspect(*window).settle_background();
  EXPECT_EQ(host.opened.load(), 1);
  EXPECT_EQ(window->state().notice(), "no application is registered for this type");
  vask_ui::host::install(nullptr);
}

TEST_F(WindowTest, EnterAndDoubleClickReportTheSameOpenerError) {
  folder.file("report.odt");
  RecordingHost host;
  host.open_refusal = "the file is gone";
  vask_ui::host::install(&host);
  open();
  click(at("report.odt"));
  key(Key::Enter);
  inspect(*window).settle_background();
  EXPECT_EQ(window->state().notice(), "the file is gone") << "Enter";

  window->state().clear_notice();
  clock.advance(vask_ui::gesture::multi_click_interval() + 10ms);
  click(at("report.odt"));
  clock.advance(100ms);
  click(at("report.odt"));
  inspect(*window).settle_background();
  EXPECT_EQ(window->state().notice(), "the file is gone") << "double-click";
  vask_ui::host::install(nullptr);
}

// A verdict that comes in after the window moved on speaks of the past: pressing a file a second
// time and dragging it onto a folder showed the move's outcome, then the opener's late error
// about a path the file had left.
TEST_F(WindowTest, ALateOpenerVerdictDoesNotOverwriteWhatCameAfter) {
  struct Case {
    const char* name;
    std::function<void(FileExplorerWidget&, const std::filesystem::path&)> move_on;
  };
  const Case cases[] = {
      {"the file was dropped onto a folder",
       [](FileExplorerWidget& w, const std::filesystem::path& root) {
         (void)w.perform(command::DropItems{{root / "report.odt"}, root / "beta"});
       }},
      {"the file left the folder by another program",
       [](FileExplorerWidget& w, const std::filesystem::path& root) {
         std::filesystem::rename(root / "report.odt", root / "beta" / "report.odt");
         (void)w.perform(command::Refresh{});
       }},
      {"another folder is on view",
       [](FileExplorerWidget& w, const std::filesystem::path& root) { w.navigate(root / "beta"); }},
      {"a newer notice is up",
       [](FileExplorerWidget& w, const std::filesystem::path&) { w.state().set_notice("newer"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.folder("beta");
    folder.file("report.odt");
    RecordingHost host;
    std::promise<void> release;
    host.release = release.get_future().share();
    host.open_refusal = "the file is gone";
    vask_ui::host::install(&host);
    open();
    click(at("report.odt"));
    key(Key::Enter);
    c.move_on(*window, folder.path());
    const auto before = window->state().notice();
    release.set_value();
    inspect(*window).settle_background();
    EXPECT_EQ(host.opened.load(), 1);
    EXPECT_EQ(window->state().notice(), before);
    vask_ui::host::install(nullptr);
    std::filesystem::remove_all(folder.path() / "beta");
    std::filesystem::remove(folder.path() / "report.odt");
    window->state().clear_notice();
  }
}

// A window at rest wakes for its re-checks but has nothing new to draw: an idle window that
// repainted on every wake kept a core busy for nothing.
TEST_F(WindowTest, AWindowAtRestDrawsNothingWhenItWakes) {
  for (bool with_files : {true, false}) {
    SCOPED_TRACE(with_files ? "a folder with files" : "an empty folder");
    if (with_files) {
      for (const char* n : {"a.txt", "b.txt"})
        folder.file(n);
    }
    open();
    for (int wake = 0; wake < 4; ++wake) {
      clock.advance(4s);
      frame->sync_and_layout(*window);
      EXPECT_FALSE(window->needs_redraw()) << "wake " << wake;
      frame->draw(*window);
    }
    for (const char* n : {"a.txt", "b.txt"})
      std::filesystem::remove(folder.path() / n);
  }
}

}  // namespace
}  // namespace files::app
