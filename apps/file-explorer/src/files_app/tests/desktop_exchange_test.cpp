/*
 * Tests how the file window trades files with other applications, through a fake desktop clipboard
 * and through drags that start outside the window. DesktopExchangeTest installs a DesktopClipboard
 * made of two callbacks. The first records each FileClipboard the window offers. The second
 * answers a read either at once with an empty ForeignClipboard or with a callable that waits on
 * `gate` and then returns a copy of `foreign`. Opening the window resets `offers` and `foreign`,
 * so tests fill `foreign` afterwards. They then press keys or call perform_action, and settle
 * background work before checking notices and files on disk. The table-driven tests rerun each
 * case in fresh temporary folders under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/uri_list.h"
#include "files_app/window_test_api.h"
#include "window_fixture.h"

// Files exchanged with other applications: the desktop's clipboard and drops from outside.
namespace files::app {
namespace {

namespace fs = std::filesystem;
using fileops::FileClipboard;
using fileops::ForeignFiles;

// Streams the whole file buffer into a string, so tests can compare exact contents such as "jpeg"
// or "mine".
std::string content_of(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Shares `offers`, `foreign` and `gate` between the clipboard callbacks and the test body. Each
// test must call open_with_fake_clipboard before it sets `foreign` or `gate`.
class DesktopExchangeTest : public WindowTest {
 protected:
  /// Opens the window with a stand-in for the desktop's clipboard: it records what the window
  /// offers, and hands out `foreign` as another application's files.
  void open_with_fake_clipboard(const fs::path& start) {
    // The window is opened first and the fake is installed on it afterwards, so any state left by
    // an earlier case is cleared here.
    open_window(local_config(config_dir.path(), start));
    offers.clear();
    foreign.reset();
    inspect(*window).use_desktop_clipboard(
        DesktopClipboard{[this](const FileClipboard& c) {
                           offers.push_back(c);
                           foreign.reset();  // the window's offer replaces what was there
                         },
                         [this]() -> ForeignRead {
                           // Another application's clipboard is always read on a worker.
                           if (!foreign) return ForeignClipboard{};
                           // The read takes a copy of `foreign` and `gate` when the window asks,
                           // so later changes to the fixture do not alter a read already handed
                           // out.
                           return [read = *foreign, gate = gate] {
                             // A default `gate` is not valid, so the read returns at once unless a
                             // test has set a future.
                             if (gate.valid()) gate.wait();
                             return read;
                           };
                         }});
  }
  // Sends a letter with the primary modifier. The tests use "c" to copy, "x" to cut, "v" to paste
  // and "a" to select all; after "a" two files are selected.
  void primary_key(const char* letter) { key(Key::Character, Modifiers{.primary = true}, letter); }
  // Returns "" when the window shows no notice, so expectations of no notice compare against an
  // empty string.
  std::string notice() const { return window->state().notice().value_or(""); }

  // Every offer the window made since the last open, in order; back() is the latest.
  std::vector<FileClipboard> offers;
  /// What another application holds on the clipboard, if it holds anything.
  std::optional<ForeignClipboard> foreign;
  /// When set, the other application answers only once it is released.
  std::shared_future<void> gate;
  // A folder outside the window's folder that holds the other application's files.
  TempFolder elsewhere;
};

// The primary-click adds b.txt to the selection. Copy offers both paths in selection order with
// cut false. Cut then makes a second offer with cut true.
TEST_F(DesktopExchangeTest, CopyAndCutAreOfferedToOtherApplications) {
  folder.file("a.txt");
  folder.file("b.txt");
  open_with_fake_clipboard(folder.path());
  click(at("a.txt"));
  click(at("b.txt"), Modifiers{.primary = true});
  primary_key("c");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers.back().paths,
            (std::vector<fs::path>{folder.path() / "a.txt", folder.path() / "b.txt"}));
  EXPECT_FALSE(offers.back().cut);
  primary_key("x");
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_TRUE(offers.back().cut);
}

/// What another application did with the clipboard after the window copied "mine.txt".
enum class Elsewhere { Nothing, Files, NoFiles, NoAnswer };

// `skipped` counts entries in the other application's list that are not local files. `with_photo`
// puts photo.jpg into that list. `photo_stays` says whether the source survives the paste.
struct PasteCase {
  const char* what;
  Elsewhere elsewhere;
  bool cut = false;
  std::size_t skipped = 0;
  bool with_photo = true;
  const char* arrives;  ///< the name that appears in the folder, or "" for none
  const char* notice;
  bool photo_stays;
};
// In the second row the other application cut photo.jpg with nothing skipped. The photo moves, the
// notice reads "Pasted 1 item" and photo_stays is false.
const PasteCase kPasteCases[] = {
    {"another application's copy, one entry left out", Elsewhere::Files, false, 1, true,
     "photo.jpg", "Pasted 1 item · 1 item skipped: not a file on this computer, or gone", true},
    {"another application's cut", Elsewhere::Files, true, 0, true, "photo.jpg", "Pasted 1 item",
     false},
    {"nothing but links of the web", Elsewhere::Files, false, 2, false, "",
     "2 items skipped: not files on this computer, or gone", true},
    {"no files from elsewhere: the window's own clipboard", Elsewhere::Nothing, false, 0, false,
     "mine 2.txt", "Pasted 1 item", true},
    {"another application holds text, not files: the window's own clipboard", Elsewhere::NoFiles,
     false, 0, false, "mine 2.txt", "Pasted 1 item", true},
    {"the application holding the clipboard never answers: nothing is pasted", Elsewhere::NoAnswer,
     false, 0, false, "", "Nothing pasted: the application holding the clipboard did not answer",
     true},
};

// Each case gets a fresh `here`, and photo.jpg is rewritten in `elsewhere` because a cut case
// moves it away.
TEST_F(DesktopExchangeTest, PasteTakesFilesCopiedInAnotherApplication) {
  for (const PasteCase& c : kPasteCases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    const fs::path photo = elsewhere.file("photo.jpg", "jpeg");
    const fs::path mine = here.file("mine.txt", "mine");
    open_with_fake_clipboard(here.path());
    click(at("mine.txt"));
    primary_key("c");
    // `foreign` is set only after the copy, because the window's offer clears it.
    // Elsewhere::Nothing relies on that clearing.
    if (c.elsewhere == Elsewhere::Files) {
      foreign = ForeignClipboard{ForeignFiles{
          c.with_photo ? std::vector<fs::path>{photo} : std::vector<fs::path>{}, c.skipped, c.cut}};
    }
    // An empty ForeignClipboard means the other application holds no files, so the window pastes
    // its own "mine.txt" as "mine 2.txt".
    if (c.elsewhere == Elsewhere::NoFiles) foreign = ForeignClipboard{};
    if (c.elsewhere == Elsewhere::NoAnswer) foreign = ForeignClipboard{.no_answer = true};
    primary_key("v");
    // The paste finishes on a worker, so background work is settled before the notice and the disk
    // are checked.
    inspect(*window).settle_background();
    EXPECT_EQ(notice(), c.notice);
    const std::string arrived = c.arrives;
    if (!arrived.empty()) {
      // photo.jpg must hold "jpeg"; any other arrival is the copy of mine.txt.
      EXPECT_EQ(content_of(here.path() / arrived), arrived == "photo.jpg" ? "jpeg" : "mine");
    }
    EXPECT_EQ(fs::exists(photo), c.photo_stays);
    // One entry is mine.txt alone; two means exactly one item arrived.
    EXPECT_EQ(std::distance(fs::directory_iterator(here.path()), fs::directory_iterator()),
              arrived.empty() ? 1 : 2);
    if (c.cut) {
      // What was cut and moved is no longer offered to anyone.
      ASSERT_FALSE(offers.empty());
      EXPECT_TRUE(offers.back().paths.empty());
    }
  }
}

// The read blocks on a promise the test keeps until it calls set_value, so the test can act while
// the paste waits.
TEST_F(DesktopExchangeTest, TheWindowGoesOnWhileAnotherApplicationTakesItsTimeToAnswer) {
  folder.file("a.txt");
  folder.file("b.txt");
  const fs::path photo = elsewhere.file("photo.jpg", "jpeg");
  open_with_fake_clipboard(folder.path());
  std::promise<void> answer;
  gate = answer.get_future().share();
  foreign = ForeignClipboard{ForeignFiles{{photo}, 0, false}};
  primary_key("v");
  EXPECT_EQ(notice(), "Reading the clipboard…");
  // Keys still work meanwhile; a second Paste waits for the same answer.
  primary_key("a");
  EXPECT_EQ(window->state().selected_paths().size(), 2u);
  // The second paste leaves the notice unchanged and starts no second copy. The final count of 3
  // (a, b, photo) shows the photo arrived once.
  primary_key("v");
  EXPECT_EQ(notice(), "Reading the clipboard…");
  answer.set_value();
  inspect(*window).settle_background();
  EXPECT_EQ(notice(), "Pasted 1 item");
  EXPECT_EQ(content_of(folder.path() / "photo.jpg"), "jpeg");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

// A paste action answers ActionPending while the clipboard is read, and its final result is
// fetched later by request handle.
TEST_F(DesktopExchangeTest, ThePasteActionAnswersOnceTheClipboardIsRead) {
  namespace va = vask_actions;
  /// What another application holds on the clipboard.
  enum class Held { Files, NoAnswer };
  struct Case {
    const char* what;
    bool copied_here;  ///< the window's own clipboard holds "mine.txt"
    Held held;
    const char* failure;  ///< the action's failure, "" when the photo arrives
  };
  const Case cases[] = {
      {"the files arrive", true, Held::Files, ""},
      {"the owner never answers", true, Held::NoAnswer,
       "the application holding the clipboard did not answer"},
      {"nothing copied here: another application's files arrive", false, Held::Files, ""},
      {"nothing copied here, the owner never answers", false, Held::NoAnswer,
       "the application holding the clipboard did not answer"},
  };
  // Each request gets a new handle, so a completion is only matched to the paste it belongs to.
  std::uint64_t handle = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder here;
    here.file("mine.txt", "mine");
    const fs::path photo = elsewhere.file("photo.jpg", "jpeg");
    open_with_fake_clipboard(here.path());
    if (c.copied_here) {
      click(at("mine.txt"));
      primary_key("c");
    }
    foreign = c.held == Held::Files ? ForeignClipboard{ForeignFiles{{photo}, 0, false}}
                                    : ForeignClipboard{.no_answer = true};
    const va::RequestHandle paste{handle++};
    auto outcome = window->perform_action(
        va::ActionRequest{"files.paste", OperationKind::Effect, "null", {}, paste});
    ASSERT_TRUE(std::holds_alternative<va::ActionPending>(outcome));
    // One action at a time while the clipboard is being read.
    outcome = window->perform_action(
        va::ActionRequest{"files.paste", OperationKind::Effect, "null", {}, {handle++}});
    // The second request is refused at once while the first read is still pending.
    ASSERT_TRUE(std::holds_alternative<va::ActionFailed>(outcome));
    EXPECT_EQ(std::get<va::ActionFailed>(outcome).text, "another file operation is still running");
    inspect(*window).settle_background();
    // After settling, the completion stored under the first handle gives the action's final
    // result.
    auto completion = window->take_action_completion(paste);
    ASSERT_TRUE(completion);
    if (std::string(c.failure).empty()) {
      EXPECT_TRUE(std::holds_alternative<va::ActionCompleted>(*completion));
      EXPECT_EQ(content_of(here.path() / "photo.jpg"), "jpeg");
    } else {
      ASSERT_TRUE(std::holds_alternative<va::ActionFailed>(*completion));
      EXPECT_EQ(std::get<va::ActionFailed>(*completion).text, c.failure);
      // When the owner does not answer, nothing is pasted. The window's own copy of mine.txt is
      // not used as a fallback either.
      EXPECT_FALSE(fs::exists(here.path() / "photo.jpg"));
      EXPECT_FALSE(fs::exists(here.path() / "mine 2.txt"));
    }
  }
}

// With `foreign` unset the read callback returns an empty clipboard without a worker. The action
// therefore fails at once instead of going pending, and the folder still holds only mine.txt.
TEST_F(DesktopExchangeTest, ThePasteActionWithNothingOnEitherClipboardSaysSo) {
  folder.file("mine.txt", "mine");
  open_with_fake_clipboard(folder.path());
  const auto outcome = window->perform_action(
      vask_actions::ActionRequest{"files.paste", OperationKind::Effect, "null", {}, {1}});
  ASSERT_TRUE(std::holds_alternative<vask_actions::ActionFailed>(outcome));
  EXPECT_EQ(std::get<vask_actions::ActionFailed>(outcome).text, "The clipboard is empty");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

enum class Spot { InboxRow, EmptySpace, SidebarBelowPlaces };

// `move` is the Shift state of the drag, and `answer` is what the window tells the drag while it
// hovers.
struct DropCase {
  const char* what;
  std::vector<std::string> uris;  ///< "@" stands for the folder elsewhere
  Spot spot;
  bool move;
  bool from_this_window;
  vask_ui::dnd::DropAnswer answer;
  const char* lands;  ///< where photo.jpg ends up, relative to the window's folder; "" for nowhere
  const char* notice;
};
// In the third row, the web link and the missing gone.txt are skipped and only photo.jpg is
// copied. The result is "2 items skipped".
const DropCase kDrops[] = {
    {"a photo onto a folder's row",
     {"@/photo.jpg"},
     Spot::InboxRow,
     false,
     false,
     vask_ui::dnd::DropAnswer::Copy,
     "Inbox/photo.jpg",
     "Copied 1 item to “Inbox”"},
    {"Shift moves it",
     {"@/photo.jpg"},
     Spot::InboxRow,
     true,
     false,
     vask_ui::dnd::DropAnswer::Move,
     "Inbox/photo.jpg",
     "Moved 1 item to “Inbox”"},
    {"onto empty space: the folder on view",
     {"@/photo.jpg", "https://example.com/x.png", "@/gone.txt"},
     Spot::EmptySpace,
     false,
     false,
     vask_ui::dnd::DropAnswer::Copy,
     "photo.jpg",
     "Copied 1 item to “here” · 2 items skipped: not files on this computer, or gone"},
    {"links of the web are refused",
     {"https://example.com/x.png"},
     Spot::InboxRow,
     false,
     false,
     vask_ui::dnd::DropAnswer::Refuse,
     "",
     ""},
    {"a folder onto the sidebar becomes a favourite",
     {"@/Album"},
     Spot::SidebarBelowPlaces,
     false,
     false,
     vask_ui::dnd::DropAnswer::Copy,
     "",
     "Added to Favourites"},
};

// Each case builds root/here with an Inbox folder, and creates photo.jpg and the Album folder in
// `elsewhere`.
TEST_F(DesktopExchangeTest, FilesDroppedFromOtherApplications) {
  for (const DropCase& c : kDrops) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    const fs::path here = root.folder("here");
    root.folder("here/Inbox");
    const fs::path photo = elsewhere.file("photo.jpg", "jpeg");
    elsewhere.folder("Album");
    open_with_fake_clipboard(here);
    vask_ui::Point p;
    if (c.spot == Spot::InboxRow) p = at("Inbox");
    if (c.spot == Spot::EmptySpace)
      p = {inspect(*window).viewport_rect().center().x, inspect(*window).viewport_rect().y1 - 10};
    if (c.spot == Spot::SidebarBelowPlaces) {
      p = {inspect(*window).sidebar().rect().center().x, inspect(*window).sidebar().rect().y1 - 10};
    }
    std::string list;
    for (const std::string& uri : c.uris) {
      // A leading "@" is replaced by the file URI of `elsewhere`, so "@/photo.jpg" names the photo
      // there. Each entry ends in CRLF.
      list += uri.starts_with("@") ? fileops::file_uri(elsewhere.path()) + uri.substr(1) : uri;
      list += "\r\n";
    }
    const vask_ui::dnd::ExternalDrag drag{p, list, c.move, c.from_this_window};
    EXPECT_EQ(window->external_drag_moved(drag), c.answer);
    // A drop is accepted exactly when the hover answer was not Refuse.
    EXPECT_EQ(window->external_drop(drag), c.answer != vask_ui::dnd::DropAnswer::Refuse);
    render();
    EXPECT_EQ(notice(), c.notice);
    const std::string lands = c.lands;
    if (!lands.empty()) {
      EXPECT_EQ(content_of(here / lands), "jpeg");
    }
    // The source photo survives unless the drop moved it.
    EXPECT_EQ(fs::exists(photo), !c.move);
  }
  // This check runs after the loop against the window of the last case, which dropped Album onto
  // the sidebar.
  const auto& favourites = inspect(*window).favourites();
  EXPECT_TRUE(std::any_of(favourites.begin(), favourites.end(),
                          [&](const auto& f) { return f.path == elsewhere.path() / "Album"; }));
}

// The drag carries no Shift but is marked as coming from this window, so it moves a.txt as a drag
// inside the window would.
TEST_F(DesktopExchangeTest, TheWindowsOwnDragBroughtBackMovesAsInside) {
  folder.folder("Inbox");
  folder.file("a.txt", "alpha");
  open_with_fake_clipboard(folder.path());
  const vask_ui::dnd::ExternalDrag drag{
      at("Inbox"), fileops::uri_list_text({folder.path() / "a.txt"}), false, true};
  EXPECT_EQ(window->external_drag_moved(drag), vask_ui::dnd::DropAnswer::Move);
  EXPECT_TRUE(window->external_drop(drag));
  EXPECT_EQ(notice(), "Moved 1 item to “Inbox”");
  EXPECT_EQ(content_of(folder.path() / "Inbox/a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(folder.path() / "a.txt"));
}

}  // namespace
}  // namespace files::app
