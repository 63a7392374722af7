/*
 * Drives a PathBar through its event handlers inside an off-screen frame over a temporary home
 * folder. It checks the commands posted to a shared queue, the editing state, keyboard crumb,
 * accessibility tree, drop zone and cursor shapes. Every test starts at ~/Documents/Tax, so the
 * trail is Home, Documents, Tax with Tax current. Each helper renders after its event because
 * element rectangles, and so crumb_centre, come from layout. The bar never moves itself: it posts
 * commands, and the tests play the window's part by calling set_path or set_remote.
 */
#include "path_bar/path_bar.h"

#include <gtest/gtest.h>

#include "path_bar/typed_path.h"
#include "temp_folder.h"
#include "vask_ui/launch.h"

namespace files::path_bar {
namespace {

using vask_ui::Key;

/// A path bar alone in an off-screen frame, over a real home folder.
class PathBarTest : public ::testing::Test {
 protected:
  // Documents/Tax/2024 gives the typed-path test a real subfolder, and Downloads gives ~/Do a
  // second folder to complete.
  PathBarTest() {
    home_ = tmp_.folder("home");
    tmp_.folder("home/Documents/Tax/2024");
    tmp_.folder("home/Downloads");
    bar_.set_path(home_ / "Documents" / "Tax", home_, {});
    // Renders once so elements() holds placed crumbs before any test clicks.
    render();
  }
  void render() {
    frame_.sync_and_layout(bar_);
    frame_.draw(bar_);
  }
  vask_ui::EventResult click(vask_ui::Point p) {
    // Sends the move, press and release of a real click; only the press's result is returned.
    bar_.handle_event(vask_ui::PointerMove{p, {}});
    auto r = bar_.handle_event(vask_ui::PointerPress{p, vask_ui::PointerButton::Primary, {}});
    bar_.handle_event(vask_ui::PointerRelease{p, vask_ui::PointerButton::Primary, {}});
    render();
    return r;
  }
  vask_ui::EventResult key(Key k, std::string text = {}) {
    auto r = bar_.handle_event(vask_ui::KeyPress{k, std::move(text), {}});
    render();
    return r;
  }
  void type(std::string text) {
    bar_.handle_event(vask_ui::TextCommit{std::move(text)});
    render();
  }
  // Returns the centre of the element showing that crumb index. The icon and ellipsis carry no
  // index, so an unplaced or elided crumb fails the test and yields a default point.
  vask_ui::Point crumb_centre(std::size_t crumb) const {
    for (const CrumbItem& e : bar_.elements()) {
      if (e.crumb == crumb) return e.rect.center();
    }
    ADD_FAILURE() << "crumb " << crumb << " not placed";
    return {};
  }
  // Drains the queue, so each call sees only the commands posted since the previous one.
  std::vector<command::ExplorerCommand> posted() { return queue_->take_all(); }
  static std::vector<std::string> labels_of(const std::vector<Crumb>& crumbs) {
    std::vector<std::string> out;
    for (const Crumb& crumb : crumbs)
      out.push_back(crumb.label);
    return out;
  }

  files::testing::TempFolder tmp_;
  std::filesystem::path home_;
  command::CommandQueueHandle queue_ = std::make_shared<command::CommandQueue>();
  // Declared after queue_, since members initialise in declaration order and the bar is built with
  // that handle.
  PathBar bar_{queue_};
  // In this 600 × 34 frame the point (590, 17) used below lies in the empty space right of the
  // trail.
  vask_ui::ShotFrame frame_{{600, 34}, vask_ui::Theme::screenshot()};
};

TEST_F(PathBarTest, ClickingAnAncestorPostsGoToFolder) {
  ASSERT_EQ(bar_.crumbs().size(), 3u);
  // Crumb 1 is Documents, the parent of the current folder.
  EXPECT_EQ(click(crumb_centre(1)), vask_ui::EventResult::Handled);
  auto commands = posted();
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<command::GoToFolder>(commands[0]));
  EXPECT_EQ(std::get<command::GoToFolder>(commands[0]).path, home_ / "Documents");
  EXPECT_FALSE(bar_.is_editing());
  // The bar itself does not move: the window answers with set_path.
  EXPECT_EQ(bar_.crumbs().back().path, home_ / "Documents" / "Tax");
}

TEST_F(PathBarTest, ClickingTheCurrentCrumbEditsItsDisplayForm) {
  // Crumb 2 is Tax, the current folder; clicking it posts nothing.
  click(crumb_centre(2));
  EXPECT_TRUE(posted().empty());
  ASSERT_TRUE(bar_.is_editing());
  // The field opens with the display form, with home shown as ~.
  EXPECT_EQ(bar_.field().input().text(), "~/Documents/Tax");
  EXPECT_EQ(bar_.field().input().control_id(), "files.path_input");
}

TEST_F(PathBarTest, TypedRelativePathIsResolvedAgainstTheFolderShownWhenEditingStarted) {
  bar_.start_editing();
  render();
  // The window moves on while the user types: the base stays, the crumbs wait.
  bar_.set_path(home_ / "Downloads", home_, {});
  EXPECT_EQ(bar_.crumbs().back().path, home_ / "Documents" / "Tax");
  // Selecting all first makes the typed text replace the prefilled display form instead of adding
  // to it.
  bar_.field().input().select_all();
  type("2024");
  EXPECT_EQ(key(Key::Enter), vask_ui::EventResult::Handled);
  auto commands = posted();
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<command::GoToTypedPath>(commands[0]));
  // The relative "2024" is joined to Tax, the folder shown when editing began, not to Downloads.
  EXPECT_EQ(std::get<command::GoToTypedPath>(commands[0]).path,
            home_ / "Documents" / "Tax" / "2024");
  EXPECT_FALSE(bar_.is_editing());
  // Ending the edit shows the folder the window reported meanwhile.
  EXPECT_EQ(bar_.crumbs().back().path, home_ / "Downloads");
}

TEST_F(PathBarTest, CompletionThenEnterOpensTheSuggestion) {
  bar_.start_editing();
  bar_.field().input().select_all();
  type("~/Do");
  ASSERT_TRUE(bar_.field().is_popup_open());
  // ~/Do matches the folders Documents and Downloads in the fixture's home.
  EXPECT_EQ(bar_.field().suggestions().size(), 2u);
  EXPECT_FALSE(bar_.popup_rect().is_empty());
  // Two Down presses reach Downloads, the second suggestion, and Enter submits it instead of the
  // typed ~/Do.
  key(Key::Down);
  key(Key::Down);
  key(Key::Enter);
  auto commands = posted();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<command::GoToTypedPath>(commands[0]).path, home_ / "Downloads");
}

TEST_F(PathBarTest, EscapeTwiceLeavesEditingWithoutACommand) {
  bar_.start_editing();
  key(Key::Escape);  // closes the popup
  EXPECT_TRUE(bar_.is_editing());
  key(Key::Escape);
  EXPECT_FALSE(bar_.is_editing());
  EXPECT_TRUE(posted().empty());
}

TEST_F(PathBarTest, LosingFocusEndsTheEdit) {
  // Gaining focus first makes the later loss a real change of focus.
  bar_.focus_changed(true);
  bar_.start_editing();
  bar_.focus_changed(false);
  EXPECT_FALSE(bar_.is_editing());
  EXPECT_TRUE(posted().empty());
}

TEST_F(PathBarTest, KeyboardMovesBetweenCrumbsWhileFocused) {
  EXPECT_EQ(key(Key::Left), vask_ui::EventResult::Ignored) << "only with keyboard focus";
  bar_.focus_changed(true);
  // Gaining focus puts the keyboard on the current crumb.
  EXPECT_EQ(bar_.keyboard_crumb(), 2u);
  key(Key::Right);
  // Right stops at the last crumb, and the three Lefts below stop at the first.
  EXPECT_EQ(bar_.keyboard_crumb(), 2u);
  key(Key::Left);
  key(Key::Left);
  key(Key::Left);
  EXPECT_EQ(bar_.keyboard_crumb(), 0u);
  key(Key::End);
  EXPECT_EQ(bar_.keyboard_crumb(), 2u);
  key(Key::Home);
  // Home moves to the first crumb, and the accessibility value reports that crumb's label.
  EXPECT_EQ(bar_.accessibility().value, "Home");
  key(Key::Enter);
  auto commands = posted();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<command::GoToFolder>(commands[0]).path, home_);
  key(Key::End);
  key(Key::Enter);
  // Enter on the current crumb starts editing instead of posting a command.
  EXPECT_TRUE(bar_.is_editing());
}

TEST_F(PathBarTest, AccessibilityDescribesEachCrumb) {
  bar_.focus_changed(true);
  auto node = bar_.accessibility();
  EXPECT_EQ(node.name, "Breadcrumbs");
  ASSERT_EQ(node.children.size(), 3u);
  EXPECT_EQ(node.children[0].description, "Open ~");
  EXPECT_EQ(node.children[2].description,
            "Current folder, ~/Documents/Tax. Press Enter to edit the path");
  EXPECT_TRUE(node.children[2].states.current);
  EXPECT_TRUE(node.children[2].states.focused);
  // Ancestors and the current crumb take different roles, and positions count from 1 with the
  // crumb count as the set size.
  EXPECT_NE(node.children[0].role, node.children[2].role);
  EXPECT_EQ(node.children[1].position_in_set, 2);
  EXPECT_EQ(node.children[1].set_size, 3);

  ASSERT_TRUE(node.children[1].default_action);
  // Performing a crumb's default action by name posts the same command as clicking it.
  EXPECT_TRUE(bar_.perform_semantic_action({"press", *node.children[1].default_action}));
  auto commands = posted();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<command::GoToFolder>(commands[0]).path, home_ / "Documents");
}

TEST_F(PathBarTest, ParentDropZoneIsTheParentsCrumb) {
  auto zone = bar_.parent_drop_zone();
  ASSERT_TRUE(zone.has_value());
  // The zone is the Documents crumb's rectangle, not the current crumb's.
  EXPECT_TRUE(zone->contains(crumb_centre(1)));
  EXPECT_FALSE(zone->contains(crumb_centre(2)));
  bar_.set_path(home_, home_, {});
  render();
  // At home the trail is only Home, so there is no parent crumb to drop on.
  EXPECT_FALSE(bar_.parent_drop_zone().has_value()) << "home's parent is not on the trail";
}

TEST_F(PathBarTest, CursorShapes) {
  EXPECT_EQ(bar_.cursor_shape(crumb_centre(1)), vask_ui::CursorShape::Pointer);
  EXPECT_EQ(bar_.cursor_shape(crumb_centre(2)), vask_ui::CursorShape::Text);
  // Empty space beside the trail also gives a text cursor, because clicking there edits; the point
  // at y = 60 is below the bar.
  EXPECT_EQ(bar_.cursor_shape({590, 17}), vask_ui::CursorShape::Text);
  EXPECT_EQ(bar_.cursor_shape({590, 60}), vask_ui::CursorShape::Arrow);
}

TEST_F(PathBarTest, ARemoteTrailBrowsesTheAccountAndEditsNothing) {
  bar_.set_remote(
      RemoteTrail{.account_id = "p1", .account_label = "Personal cloud", .folder = "Photos/2024"});
  render();
  ASSERT_EQ(labels_of(bar_.crumbs()),
            (std::vector<std::string>{"Personal cloud", "Photos", "2024"}));
  EXPECT_FALSE(bar_.parent_drop_zone()) << "local items cannot be dropped on a remote crumb";

  // Ancestors, by pointer and by keyboard, browse the account's folders.
  click(crumb_centre(0));
  bar_.focus_changed(true);
  key(Key::Left);
  key(Key::Enter);
  auto commands = posted();
  ASSERT_EQ(commands.size(), 2u);
  const std::string folders[] = {"", "Photos"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* browse = std::get_if<command::BrowseRemote>(&commands[i]);
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->account_id, "p1");
    EXPECT_EQ(browse->path, folders[i]);
  }

  // The current crumb and the space beside the trail open no local path for editing.
  click(crumb_centre(2));
  key(Key::End);
  key(Key::Enter);
  click({590, 17});
  EXPECT_FALSE(bar_.is_editing());
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(bar_.cursor_shape({590, 17}), vask_ui::CursorShape::Arrow);
  const vask_ui::AccessNode node = bar_.accessibility();
  ASSERT_EQ(node.children.size(), 3u);
  EXPECT_NE(node.children[1].description.find("Personal cloud/Photos"), std::string::npos)
      << node.children[1].description;

  // Back to the local folder.
  bar_.set_remote(std::nullopt);
  render();
  EXPECT_EQ(bar_.crumbs().back().path, home_ / "Documents" / "Tax");
  click({590, 17});
  EXPECT_TRUE(bar_.is_editing());
}

}  // namespace
}  // namespace files::path_bar
