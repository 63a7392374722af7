/*
 * Exercises the window's chrome (the toolbar, the path bar with its completion popup, the places
 * sidebar and its favourites, the status pill) through synthetic pointer, key and text events. The
 * fixture builds a scratch home holding Documents/Tax, Music and Documents/letter.txt, and each
 * test opens a window on it with open(). Every helper sends its events and then renders, so what
 * inspect() and the region lookups report matches the last drawn frame. Favourites are written
 * under the scratch config folder, so a window opened again in the same test reads what the
 * earlier one saved.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "temp_folder.h"
#include "vask_ui/launch.h"
#include "vask_ui/regions.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using vask_ui::PointerButton;

/// A real window over a scratch home folder, with the toolbar, the path bar and the places
/// sidebar driven by synthetic events.
class WindowChromeTest : public ::testing::Test, protected WindowDriver {
 protected:
  // The tree is made before any window opens, so the first folder load already sees every entry.
  WindowChromeTest() {
    home_ = scratch_.folder("home");
    scratch_.folder("home/Documents/Tax");
    scratch_.folder("home/Music");
    scratch_.file("home/Documents/letter.txt");
  }
  // Calling this again replaces the window and its frame but keeps the same config folder. The
  // default 1100 width is wider than WindowDriver's 1000.
  void open(std::filesystem::path start, vask_ui::Size size = {1100, 700}) {
    WindowConfig config = local_config(scratch_.path() / "config" / "vask-files", start);
    // Pointing the home at the scratch folder is what makes the first crumb read "Home" and the
    // location field show "~/Documents".
    config.user_home = home_;
    open_window(std::move(config), size);
  }
  /// Text as an input method commits it (the path bar's field takes it this way).
  void type(std::string text) {
    window->handle_event(vask_ui::TextCommit{std::move(text)});
    render();
  }
  // Looks the crumb up by its index among the path bar's elements; if none is drawn, it records a
  // non-fatal failure and returns a default point.
  vask_ui::Point crumb(std::size_t index) {
    for (const auto& e : inspect(*window).toolbar().path_bar().elements()) {
      if (e.crumb == index) return e.rect.center();
    }
    ADD_FAILURE() << "crumb " << index << " not shown";
    return {};
  }
  /// Drags the entry `name` and releases it at `to`.
  void drag(const std::string& name, vask_ui::Point to) {
    // The 20-unit move after the press is what turns it into a drag. The ASSERT below returns only
    // from this helper, so on failure the test goes on with the remaining events.
    auto from = at(name);
    window->handle_event(vask_ui::PointerMove{from, {}});
    window->handle_event(vask_ui::PointerPress{from, PointerButton::Primary, {}});
    window->handle_event(vask_ui::PointerMove{{from.x + 20, from.y}, {}});
    ASSERT_TRUE(inspect(*window).drag_in_progress());
    window->handle_event(vask_ui::PointerMove{to, {}});
    window->handle_event(vask_ui::PointerRelease{to, PointerButton::Primary, {}});
    render();
  }
  // Returns the whole favourites file as one string; the tests expect one path per line with no
  // trailing newline.
  std::string favourites_file() const {
    std::ifstream in(scratch_.path() / "config" / "vask-files" / "favorites");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const std::filesystem::path& current() const { return window->state().current_folder(); }

  files::testing::TempFolder scratch_;
  std::filesystem::path home_;
};

// A freshly opened folder has no history, so back and forward start disabled while up is enabled.
// Two crumbs, Home and Documents, show the path relative to the home folder. The toolbar reference
// is read again after every click, so it must stay valid across renders.
TEST_F(WindowChromeTest, ToolbarFollowsTheWindowState) {
  open(home_ / "Documents");
  const auto& toolbar = inspect(*window).toolbar();
  EXPECT_FALSE(toolbar.is_compact());
  EXPECT_FALSE(toolbar.shown_button("files.back")->enabled());
  EXPECT_FALSE(toolbar.shown_button("files.forward")->enabled());
  EXPECT_TRUE(toolbar.shown_button("files.up")->enabled());
  EXPECT_EQ(toolbar.path_bar().crumbs().size(), 2u);
  EXPECT_EQ(toolbar.path_bar().crumbs().front().label, "Home");

  click(toolbar.shown_button("files.up")->rect().center());
  EXPECT_EQ(current(), home_);
  EXPECT_TRUE(toolbar.shown_button("files.back")->enabled());
  click(toolbar.shown_button("files.back")->rect().center());
  EXPECT_EQ(current(), home_ / "Documents");
  EXPECT_TRUE(toolbar.shown_button("files.forward")->enabled());

  // Segment 1 of the view toggle is Grid, and the sort menu button only appears once the grid is
  // shown.
  click(toolbar.view_mode_toggle().segment_rect(1).center());
  EXPECT_EQ(window->state().view_mode(), model::ViewMode::Grid);
  EXPECT_NE(toolbar.shown_button("files.sort_menu"), nullptr);

  // The root has no parent, so up is disabled.
  window->navigate("/");
  render();
  EXPECT_FALSE(toolbar.shown_button("files.up")->enabled());
}

// Tax shows three crumbs (Home, Documents, Tax); opening crumb 0 leaves Home as the only one.
TEST_F(WindowChromeTest, ClickingACrumbOpensIt) {
  open(home_ / "Documents" / "Tax");
  click(crumb(0));
  EXPECT_EQ(current(), home_);
  EXPECT_EQ(inspect(*window).toolbar().path_bar().crumbs().size(), 1u);
}

TEST_F(WindowChromeTest, PrimaryLEditsTheLocationAndEnterOpensIt) {
  open(home_ / "Documents");
  key(Key::Character, {.primary = true}, "l");
  auto& bar = inspect(*window).toolbar().path_bar();
  ASSERT_TRUE(bar.is_editing());
  EXPECT_EQ(bar.field().input().text(), "~/Documents");
  // The field takes Primary+A as its own select-all, so the typed text replaces the whole
  // location.
  key(Key::Character, {.primary = true}, "a");  // the field's own select-all
  type("~/Mu");
  ASSERT_TRUE(bar.field().is_popup_open());
  // Music is the only entry of home beginning with "Mu", so Tab completes to "~/Music/".
  key(Key::Tab);  // completes the only match
  EXPECT_EQ(bar.field().input().text(), "~/Music/");
  key(Key::Enter);
  EXPECT_FALSE(bar.is_editing());
  EXPECT_EQ(current(), home_ / "Music");
  EXPECT_EQ(inspect(*window).toolbar().path_bar().crumbs().back().label, "Music");
}

TEST_F(WindowChromeTest, ChoosingACompletionWithThePointerOpensIt) {
  open(home_);
  // An upper-case L opens the editor too.
  key(Key::Character, {.primary = true}, "L");
  auto& bar = inspect(*window).toolbar().path_bar();
  key(Key::Character, {.primary = true}, "a");
  // Only Documents begins with "D" in home, so the popup's first row is Documents.
  type("~/D");
  vask_ui::Rect popup = bar.popup_rect();
  ASSERT_FALSE(popup.is_empty());
  // The list hangs over the file view; the row is under the pointer, not the view.
  vask_ui::Point first{popup.x0 + 40, popup.y0 + 18};
  click(first);
  EXPECT_EQ(current(), home_ / "Documents");
}

TEST_F(WindowChromeTest, APressElsewhereEndsTheEditWithoutOpening) {
  open(home_ / "Documents");
  key(Key::Character, {.primary = true}, "l");
  ASSERT_TRUE(inspect(*window).toolbar().path_bar().is_editing());
  click(at("letter.txt"));
  EXPECT_FALSE(inspect(*window).toolbar().path_bar().is_editing());
  EXPECT_EQ(current(), home_ / "Documents");
  // letter.txt is entry 1, after the Tax folder; the press that ended the edit also selected it.
  EXPECT_EQ(window->state().selection().selected(), (std::vector<std::size_t>{1}));
}

TEST_F(WindowChromeTest, DroppingOneFolderOnTheSidebarAddsAFavourite) {
  open(home_);
  const std::size_t before = inspect(*window).favourites().size();
  const vask_ui::Rect sidebar = inspect(*window).sidebar().rect();
  // 40 units above the sidebar's bottom edge is empty sidebar space below its rows.
  const vask_ui::Point empty_sidebar{sidebar.center().x, sidebar.y1 - 40};
  drag("Music", empty_sidebar);
  ASSERT_EQ(inspect(*window).favourites().size(), before + 1);
  EXPECT_EQ(inspect(*window).favourites().back().path, home_ / "Music");
  EXPECT_EQ(window->state().notice(), i18n::t("files-added-favourite"));
  // Home is already a favourite, so the file lists it first and then Music.
  EXPECT_EQ(favourites_file(), home_.string() + "\n" + (home_ / "Music").string());

  // Again: nothing changes and nothing is said.
  window->state().clear_notice();
  drag("Music", empty_sidebar);
  EXPECT_EQ(inspect(*window).favourites().size(), before + 1);
  EXPECT_FALSE(window->state().notice().has_value());
}

TEST_F(WindowChromeTest, TheSidebarShowsItTakesAFolderOnlyWhileOneHoversOverIt) {
  open(home_);
  const vask_ui::Rect sidebar = inspect(*window).sidebar().rect();
  const vask_ui::Point over_sidebar{sidebar.center().x, sidebar.y1 - 40};
  // takes_folder_drop is the sidebar's flag for drawing itself as a drop target.
  auto takes_drop = [&] { return inspect(*window).places_state()->takes_folder_drop; };
  auto hold = [&](const std::string& name) {
    const auto from = at(name);
    window->handle_event(vask_ui::PointerMove{from, {}});
    window->handle_event(vask_ui::PointerPress{from, PointerButton::Primary, {}});
    window->handle_event(vask_ui::PointerMove{{from.x + 20, from.y}, {}});
    ASSERT_TRUE(inspect(*window).drag_in_progress());
  };
  hold("Music");
  EXPECT_FALSE(takes_drop());  // still over the file view
  window->handle_event(vask_ui::PointerMove{over_sidebar, {}});
  EXPECT_TRUE(takes_drop());
  // Over the Documents row the folder row becomes the target, so the sidebar lets go of it.
  window->handle_event(vask_ui::PointerMove{at("Documents"), {}});
  EXPECT_FALSE(takes_drop());  // a folder row takes it now
  window->handle_event(vask_ui::PointerMove{over_sidebar, {}});
  window->handle_event(vask_ui::PointerRelease{over_sidebar, PointerButton::Primary, {}});
  EXPECT_FALSE(takes_drop());
  EXPECT_EQ(inspect(*window).favourites().back().path, home_ / "Music");

  // A file is never added, so the sidebar never offers to take one.
  open(home_ / "Documents");
  hold("letter.txt");
  window->handle_event(vask_ui::PointerMove{over_sidebar, {}});
  EXPECT_FALSE(takes_drop());
  window->handle_event(vask_ui::PointerRelease{over_sidebar, PointerButton::Primary, {}});
}

TEST_F(WindowChromeTest, DroppingAFileOnTheSidebarDoesNothing) {
  open(home_ / "Documents");
  const std::size_t before = inspect(*window).favourites().size();
  drag("letter.txt",
       {inspect(*window).sidebar().rect().center().x, inspect(*window).sidebar().rect().y1 - 40});
  EXPECT_EQ(inspect(*window).favourites().size(), before);
  // The file is neither added as a favourite nor moved anywhere.
  EXPECT_TRUE(std::filesystem::exists(home_ / "Documents" / "letter.txt"));
}

TEST_F(WindowChromeTest, DroppingOnTheParentCrumbMovesThere) {
  open(home_ / "Documents");
  // Crumb 0 is Home, the parent of Documents, so the drop moves letter.txt up one level.
  drag("letter.txt", crumb(0));
  EXPECT_TRUE(std::filesystem::exists(home_ / "letter.txt"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "Documents" / "letter.txt"));
}

TEST_F(WindowChromeTest, FavouritesAreReorderedRemovedAndKeptAcrossRestarts) {
  open(home_);
  (void)window->perform(command::AddFavourite{home_ / "Documents"});
  (void)window->perform(command::AddFavourite{home_ / "Music/"});
  // Home was already there, so the two additions bring the list to three. "Music/" with its
  // trailing slash still counts as one new entry.
  ASSERT_EQ(inspect(*window).favourites().size(), 3u);
  render();

  // Drag the first favourite (Home) below the last one in the sidebar.
  const auto& sidebar = inspect(*window).sidebar();
  auto geometry = sidebar.geometry();
  auto home_row = geometry.row_rect({places::Section::Favourites, 0}).center();
  auto last_row = geometry.row_rect({places::Section::Favourites, 2}).center();
  window->handle_event(vask_ui::PointerMove{home_row, {}});
  window->handle_event(vask_ui::PointerPress{home_row, PointerButton::Primary, {}});
  // The 10-unit move starts a drag before the pointer reaches the last row; a bare press and
  // release would open Home.
  window->handle_event(vask_ui::PointerMove{{home_row.x, home_row.y + 10}, {}});
  window->handle_event(vask_ui::PointerMove{last_row, {}});
  window->handle_event(vask_ui::PointerRelease{last_row, PointerButton::Primary, {}});
  render();
  ASSERT_EQ(inspect(*window).favourites().size(), 3u);
  EXPECT_EQ(inspect(*window).favourites()[0].path, home_ / "Documents");
  EXPECT_EQ(inspect(*window).favourites()[2].path, home_);
  EXPECT_EQ(current(), home_) << "a drag opens nothing";

  (void)window->perform(command::RemoveFavourite{home_ / "Documents/"});
  EXPECT_EQ(window->state().notice(), i18n::t("files-removed-favourite"));

  // The new window reads the saved file, so the reordered list without Documents comes back as
  // Music, Home.
  open(home_);
  ASSERT_EQ(inspect(*window).favourites().size(), 2u);
  EXPECT_EQ(inspect(*window).favourites()[0].label, "Music");
  EXPECT_EQ(inspect(*window).favourites()[1].label, "Home");
}

// The status pill lies over the bottom-right corner of the file view; at the end of a long
// folder the view leaves room for it, so the last items (a row's Modified column, the tiles of
// the last row) are not hidden under it, whether scrolled there or reached with End.
TEST_F(WindowChromeTest, TheLastItemsOfALongFolderStayClearOfTheStatusPill) {
  // As many as fill the last row of a grid of 3 to 7 columns.
  constexpr int kFiles = 420;
  const auto long_folder = scratch_.folder("home/Long");
  // 420 is the least common multiple of 3, 4, 5, 6 and 7. The names run from file-1000.txt to
  // file-1419.txt, and their equal width keeps name order equal to creation order.
  for (int i = 0; i < kFiles; ++i)
    scratch_.file("home/Long/file-" + std::to_string(1000 + i) + ".txt");
  const std::string last = "file-" + std::to_string(1000 + kFiles - 1) + ".txt";
  for (model::ViewMode mode : {model::ViewMode::List, model::ViewMode::Grid}) {
    for (bool by_key : {false, true}) {
      SCOPED_TRACE(std::string(mode == model::ViewMode::List ? "list" : "grid") +
                   (by_key ? ", End" : ", scrolled"));
      open(long_folder);
      (void)window->perform(command::SetViewMode{mode});
      // Pinning keeps the pill on screen even with no notice, so there is always one to collide
      // with.
      inspect(*window).set_status_pinned(true);
      render();
      const vask_ui::Point inside = inspect(*window).viewport_rect().center();
      if (by_key) {
        key(vask_ui::Key::End);
      } else {
        window->handle_event(
            vask_ui::Wheel{inside, vask_ui::WheelUnit::Lines, 0, -static_cast<float>(kFiles) * 10});
        render();
      }
      const auto pill = inspect(*window).status_pill();
      ASSERT_TRUE(pill);
      // The region exists only if the last frame drew the row, which is why a miss means the view
      // never reached the end.
      const auto row = vask_ui::regions::current().find(vask_ui::regions::file_row_id(last));
      ASSERT_TRUE(row) << "scrolled to the end";
      EXPECT_FALSE(row->intersects(*pill))
          << "the last item " << row->x0 << "," << row->y0 << "–" << row->x1 << "," << row->y1
          << " lies under the pill " << pill->x0 << "," << pill->y0;
    }
  }
}

TEST_F(WindowChromeTest, CompactToolbarBelow760) {
  // 232 is the places sidebar's width, so the toolbar gets 759 units here and 760 in the next
  // window; compact mode drops the forward button.
  open(home_, {759 + 232, 600});
  EXPECT_TRUE(inspect(*window).toolbar().is_compact());
  EXPECT_EQ(inspect(*window).toolbar().shown_button("files.forward"), nullptr);
  open(home_, {760 + 232, 600});
  EXPECT_FALSE(inspect(*window).toolbar().is_compact());
  EXPECT_NE(inspect(*window).toolbar().shown_button("files.forward"), nullptr);
}

}  // namespace
}  // namespace files::app
