// The menus in a real window: opened by pointer, Menu key and command, chosen by pointer and
// keyboard, with their commands carried out.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "favorites/favorites.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "menu_test_support.h"
#include "vask_ui/launch.h"
#include "vask_ui/regions.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using test_support::ScratchFolder;
using vask_ui::Key;
using vask_ui::PointerButton;

/// Points the templates folder somewhere else for one test.
class TemplatesFolder {
 public:
  // The earlier value is copied before `setenv`, because the pointer `getenv` returns may not stay
  // valid once the environment changes.
  explicit TemplatesFolder(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("XDG_TEMPLATES_DIR")) old_ = old;
    ::setenv("XDG_TEMPLATES_DIR", folder.c_str(), 1);
  }
  // Restores the earlier value, or removes the variable if there was none, so later tests see the
  // environment as it was.
  ~TemplatesFolder() {
    if (old_) {
      ::setenv("XDG_TEMPLATES_DIR", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_TEMPLATES_DIR");
    }
  }

 private:
  // Empty when the variable was not set before this object changed it.
  std::optional<std::string> old_;
};

// Each test gets a fresh folder with two visible files and one hidden one, a separate config
// folder, and a templates folder with one template. The window opens in `SetUp`, after every
// member has been constructed, so it already sees the overridden templates variable.
class MenuWindow : public ::testing::Test, protected WindowDriver {
 protected:
  void SetUp() override {
    folder.file("alpha.txt");
    folder.file("beta.txt");
    // Starts with a dot, so it stays out of the listing until hidden files are shown.
    folder.file(".hidden");
    templates.file("Letter.odt");
    open_window(local_config(config_dir.path(), folder.path()));
  }
  // Moves the pointer first so the press lands where the widget expects it, then presses and
  // releases at the same point; the render afterwards refreshes the regions and menu geometry that
  // the next lookup reads.
  void click(vask_ui::Point p, PointerButton button = PointerButton::Primary) {
    window->handle_event(vask_ui::PointerMove{p, {}});
    window->handle_event(vask_ui::PointerPress{p, button, {}});
    window->handle_event(vask_ui::PointerRelease{p, button, {}});
    render();
  }
  void key(Key k, std::string text = {}) {
    window->handle_event(vask_ui::KeyPress{k, std::move(text), {}});
    render();
  }
  // Reads the row's rectangle from the regions of the last render, so it only works after
  // `render`; a missing row records a failure and returns an empty rectangle so the test can carry
  // on.
  vask_ui::Rect row_of(const std::string& name) const {
    auto rect = vask_ui::regions::current().find(vask_ui::regions::file_row_id(name));
    EXPECT_TRUE(rect) << name;
    return rect.value_or(vask_ui::Rect{});
  }
  // Searches only the outermost panel of the open menu.
  std::optional<std::size_t> menu_index(std::string_view label) const {
    const auto& menu = inspect(*window).menu();
    for (std::size_t i = 0; i < menu.size(); ++i) {
      if (menu.entry(i).label == label) return i;
    }
    return std::nullopt;
  }
  /// Clicks the entry with this label in the innermost open panel that has one.
  void choose(std::string_view label) {
    const auto& menu = inspect(*window).menu();
    // `level-- > 0` visits depth-1 down to 0, so with the templates submenu open (depth 2) level 1
    // is searched before the main panel.
    for (std::size_t level = menu.depth(); level-- > 0;) {
      const auto& entries = menu.entries_at(level);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].label != label) continue;
        click(menu.item_rect(level, i).center());
        return;
      }
    }
    // `FAIL` only returns from this helper; the calling test keeps running with the failure
    // recorded.
    FAIL() << label << " is not in the menu";
  }
  // The names the window lists, in its current order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : window->state().entries())
      out.push_back(e.name);
    return out;
  }

  ScratchFolder folder;
  ScratchFolder config_dir;
  ScratchFolder templates;
  // Declared after `templates` because it reads `templates.path()`, and members are built in
  // declaration order.
  TemplatesFolder templates_env{templates.path()};
};

TEST_F(MenuWindow, SecondaryClickSelectsTheItemAndOpensItsMenuAtThePointer) {
  vask_ui::Point at = row_of("beta.txt").center();
  click(at, PointerButton::Secondary);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  // beta.txt is the second listed entry, so selection index 1 shows the click selected it.
  EXPECT_EQ(window->state().selection().selected(), (std::vector<std::size_t>{1}));
  EXPECT_EQ(inspect(*window).menu().rect().x0, at.x);
  // The menu's top-left corner is the pointer position itself.
  EXPECT_EQ(inspect(*window).menu().rect().y0, at.y);
  EXPECT_EQ(inspect(*window).menu().entry(0).label, i18n::t("files-menu-open"));
  // The release of the opening click chose nothing; a click outside closes the menu and does
  // nothing else.
  click({5, 690});
  EXPECT_FALSE(inspect(*window).menu().is_open());
  EXPECT_EQ(window->state().selection().selected(), (std::vector<std::size_t>{1}));
}

TEST_F(MenuWindow, SecondaryClickOnEmptySpaceClearsTheSelection) {
  window->state().selection().select_only(0);
  // This point lies below the two rows, so the click hits empty space.
  click({600, 650}, PointerButton::Secondary);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_TRUE(window->state().selection().empty());
  EXPECT_FALSE(menu_index(i18n::t("files-menu-open")));
  EXPECT_TRUE(menu_index(i18n::t("files-menu-new-folder")));
}

TEST_F(MenuWindow, MenuKeyOpensBesideThePrimaryRowAndTheKeyboardChooses) {
  key(Key::Menu);
  // With nothing selected the Menu key has no row to open beside.
  EXPECT_FALSE(inspect(*window).menu().is_open()) << "nothing selected";
  window->state().selection().select_only(0);
  render();
  key(Key::Menu);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  vask_ui::Rect row = row_of("alpha.txt");
  // Opened from the keyboard, the menu is offset 24 in each direction from the row's top-left
  // corner.
  EXPECT_EQ(inspect(*window).menu().rect().x0, row.x0 + 24);
  EXPECT_EQ(inspect(*window).menu().rect().y0, row.y0 + 24);
  // Opened from the keyboard, the first entry is ready; Down twice passes Rename and the
  // separator and lands on Cut.
  EXPECT_EQ(inspect(*window).menu().highlighted(), std::optional<std::size_t>{0});
  key(Key::Down);
  key(Key::Down);
  ASSERT_EQ(inspect(*window).menu().entry(*inspect(*window).menu().highlighted()).label,
            i18n::t("files-menu-cut"));
  key(Key::Enter);
  EXPECT_FALSE(inspect(*window).menu().is_open());
  EXPECT_EQ(*window->state().notice(), i18n::t_args("files-cut", {{"count", i18n::count(1)}}));
}

TEST_F(MenuWindow, MenuKeyWithoutARowFallsBackBelowTheWindowCorner) {
  window->state().selection().select_only(0);
  // The regions are cleared next, so the primary row has no rectangle and the menu falls back to
  // (24, 72).
  window->state().selection().set_primary(1);
  vask_ui::regions::current().clear();
  key(Key::Menu);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(inspect(*window).menu().rect().x0, 24);
  EXPECT_EQ(inspect(*window).menu().rect().y0, 72);
}

TEST_F(MenuWindow, ViewMenuTogglesHiddenFiles) {
  // .hidden is absent because hidden files start out not shown.
  EXPECT_EQ(names(), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
  (void)window->perform(command::OpenViewMenu{{900, 52}});
  render();
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(inspect(*window).menu().entry(0).label, i18n::t("files-menu-new-folder"));
  auto hidden = menu_index(i18n::t("files-menu-show-hidden"));
  ASSERT_TRUE(hidden);
  EXPECT_EQ(inspect(*window).menu().entry(*hidden).check, vask_ui::CheckState::Unticked);
  choose(i18n::t("files-menu-show-hidden"));
  EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "alpha.txt", "beta.txt"}));
  (void)window->perform(command::OpenViewMenu{{900, 52}});
  // The index found before toggling still applies because the view menu keeps the same entries.
  EXPECT_EQ(inspect(*window).menu().entry(*hidden).check, vask_ui::CheckState::Ticked);
}

TEST_F(MenuWindow, TheToolbarStillOpensMenusAfterAChoiceWithThePointer) {
  const vask_ui::Button* options = inspect(*window).toolbar().shown_button("files.view_menu");
  ASSERT_NE(options, nullptr);
  // The button's rectangle is kept and reused after a pointer choice from another menu, checking
  // that the toolbar still responds to it.
  click(options->rect().center());
  ASSERT_TRUE(inspect(*window).menu().is_open());
  key(Key::Escape);
  click(row_of("beta.txt").center(), PointerButton::Secondary);
  choose(i18n::t("files-menu-copy"));
  ASSERT_FALSE(inspect(*window).menu().is_open());
  click(options->rect().center());
  EXPECT_TRUE(inspect(*window).menu().is_open());
}

TEST_F(MenuWindow, NewFileOpensTheTemplatesBesideItsEntry) {
  click({600, 650}, PointerButton::Secondary);
  auto new_file = menu_index(i18n::t("files-menu-new-file"));
  ASSERT_TRUE(new_file);
  vask_ui::Rect entry = inspect(*window).menu().item_rect(*new_file);
  choose(i18n::t("files-menu-new-file"));
  // A depth of 2 means the main panel and the templates panel are both open.
  ASSERT_EQ(inspect(*window).menu().depth(), 2u) << "the templates open beside the menu";
  EXPECT_GE(inspect(*window).menu().rect(1).x0, entry.x1) << "beside the entry, to its right";
  const std::string letter = i18n::t_args("files-new-from-template", {{"name", "Letter"}});
  ASSERT_EQ(inspect(*window).menu().entries_at(1).size(), 1u);
  EXPECT_EQ(inspect(*window).menu().entries_at(1)[0].label, letter);
  choose(letter);
  // The new file takes the template's file name inside the folder on view.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Letter.odt"));
  // The command alone opens the submenu where the last menu opened.
  (void)window->perform(command::OpenTemplateMenu{});
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(inspect(*window).menu().entry(0).label, letter);
}

TEST_F(MenuWindow, ANarrowToolbarMovesItsControlsIntoTheViewMenu) {
  // A 600-wide frame is narrow enough for the toolbar to become compact, which the next assertion
  // checks.
  frame =
      std::make_unique<vask_ui::ShotFrame>(vask_ui::Size{600, 700}, vask_ui::Theme::screenshot());
  render();
  ASSERT_TRUE(inspect(*window).toolbar().is_compact());
  (void)window->perform(command::OpenViewMenu{{590, 52}});
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(inspect(*window).menu().entry(0).label, i18n::t("files-view-list"));
  EXPECT_EQ(inspect(*window).menu().entry(0).check, vask_ui::CheckState::Ticked);
  // Sort by opens the sort menu beside its entry.
  auto sort_by = menu_index(i18n::t("files-sort-by"));
  ASSERT_TRUE(sort_by);
  EXPECT_TRUE(inspect(*window).menu().entry(*sort_by).submenu);  // drawn with its arrow
  EXPECT_FALSE(inspect(*window).menu().entry(0).submenu);
  choose(i18n::t("files-sort-by"));
  ASSERT_EQ(inspect(*window).menu().depth(), 2u);
  EXPECT_EQ(inspect(*window).menu().entries_at(1)[0].label, i18n::t("files-sort-name"));
  choose(i18n::t("files-sort-size"));
  EXPECT_EQ(window->state().sort_key(), model::SortKey::Size);
}

TEST_F(MenuWindow, TheFolderOnViewCanBeRemovedFromFavourites) {
  (void)window->perform(command::AddFavourite{folder.path()});
  click({600, 650}, PointerButton::Secondary);
  ASSERT_TRUE(menu_index(i18n::t("files-menu-remove-favourite")));
  choose(i18n::t("files-menu-remove-favourite"));
  EXPECT_FALSE(favorites::is_favourite(inspect(*window).favourites(), folder.path()));
}

TEST_F(MenuWindow, SortMenuChoosesAndTicksTheDirection) {
  (void)window->perform(command::OpenSortMenu{{500, 60}});
  render();
  ASSERT_TRUE(inspect(*window).menu().is_open());
  choose(i18n::t("files-sort-descending"));
  EXPECT_EQ(window->state().sort_order(), model::SortOrder::Descending);
  // Descending by name puts beta.txt before alpha.txt.
  EXPECT_EQ(names(), (std::vector<std::string>{"beta.txt", "alpha.txt"}));
  (void)window->perform(command::OpenSortMenu{{500, 60}});
  // Entry 6 is Descending: four keys, a separator, Ascending, Descending.
  EXPECT_EQ(inspect(*window).menu().entry(6).check, vask_ui::CheckState::Ticked);
}

TEST_F(MenuWindow, AnOpenMenuIsPartOfTheAccessibilityTreeAndCanBePressed) {
  (void)window->perform(command::OpenSortMenu{{500, 60}});
  render();
  auto tree = window->accessibility();
  ASSERT_FALSE(tree.children.empty());
  // An open menu is added as the last child of the tree.
  const auto& menu = tree.children.back();
  ASSERT_EQ(menu.role, vask_ui::AccessRole::Menu);
  // The seven children match the sort menu's seven entries, separator included; child 1 is Size.
  ASSERT_EQ(menu.children.size(), 7u);
  ASSERT_TRUE(menu.children[1].default_action);
  EXPECT_TRUE(window->perform_semantic_action(
      {.action = vask_ui::access_action::press, .target = *menu.children[1].default_action}));
  EXPECT_EQ(window->state().sort_key(), model::SortKey::Size);
  EXPECT_FALSE(inspect(*window).menu().is_open());
}

}  // namespace
}  // namespace files::app
