/*
 * Tests ContextMenu<int>: adding entries, placing menus inside the window, choosing with the
 * keyboard or pointer, nested submenus and accessibility. Each fixture fills a menu in SetUp and
 * opens it at (100,100). Tests send events through handle_event and read the chosen command with
 * take_chosen, which returns it once. Nested panels are addressed by level, 0 being the menu
 * itself, and depth counts the open panels.
 */
#include <gtest/gtest.h>

#include "vask_ui/widgets/context_menu.h"
#include "widget_test_support.h"

namespace vask_ui {
namespace {

using namespace vask_ui::testing;

// An 800x600 window that every placement test must stay inside.
const Rect kWindow{0, 0, 800, 600};

/// Open, separator, Rename, an inactive entry, Show Hidden (ticked).
class ContextMenuTest : public ::testing::Test {
 protected:
  // The entries are at indices 0 to 4: Open, a separator, Rename, an entry without a command (so
  // inactive), and a ticked Show Hidden Files.
  void SetUp() override {
    menu.sync(FrameContext{Clock::now(), kWindow.size(), 1, &Theme::light()});
    menu.push("Open", 10);
    menu.push_separator();
    menu.push("Rename", 20);
    menu.push("Pinned by parent", std::nullopt);
    menu.push("Show Hidden Files", 30, CheckState::Ticked);
    menu.open_at({100, 100}, kWindow);
  }
  EventResult send(const Event& e) { return menu.handle_event(e); }
  // The centre of an entry's rectangle, a point that falls inside that entry.
  Point centre(std::size_t index) const { return menu.item_rect(index).center(); }

  ContextMenu<int> menu;
};

TEST_F(ContextMenuTest, EntriesKeepTheirKinds) {
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_TRUE(menu.entry(1).is_separator());
  EXPECT_FALSE(menu.entry(3).is_active());
  EXPECT_FALSE(menu.entry(3).is_separator());
  EXPECT_EQ(menu.entry(4).check, CheckState::Ticked);
  EXPECT_EQ(menu.command(2), 20);
}

TEST_F(ContextMenuTest, OpensAtTheAnchorAndItemAtFindsEntries) {
  EXPECT_TRUE(menu.is_open());
  EXPECT_EQ(menu.rect().origin(), (Point{100, 100}));
  EXPECT_EQ(menu.item_at(centre(2)), 2u);
  EXPECT_EQ(menu.item_at(centre(1)), 1u);
  EXPECT_FALSE(menu.item_at({50, 50}).has_value());
}

TEST_F(ContextMenuTest, StaysInsideTheWindowNearItsEdges) {
  // The anchors sit near the right edge, the bottom edge, the corner, and outside the window.
  for (Point anchor : {Point{790, 100}, Point{100, 590}, Point{799, 599}, Point{-20, -20}}) {
    menu.open_at(anchor, kWindow);
    Rect r = menu.rect();
    EXPECT_GE(r.x0, kWindow.x0) << anchor.x << "," << anchor.y;
    EXPECT_GE(r.y0, kWindow.y0) << anchor.x << "," << anchor.y;
    EXPECT_LE(r.x1, kWindow.x1) << anchor.x << "," << anchor.y;
    EXPECT_LE(r.y1, kWindow.y1) << anchor.x << "," << anchor.y;
  }
  // Near the right edge it opens towards the left of the pointer, not under it.
  menu.open_at({790, 100}, kWindow);
  EXPECT_LE(menu.rect().x1, 790);
}

// The highlight moves only between active entries, 0, 2 and 4, and wraps at both ends. Enter
// closes the menu and stores Rename's command.
TEST_F(ContextMenuTest, KeyboardSkipsSeparatorsAndInactiveEntriesAndWraps) {
  send(key(Key::Down));
  EXPECT_EQ(menu.highlighted(), 0u);
  send(key(Key::Down));
  EXPECT_EQ(menu.highlighted(), 2u);
  send(key(Key::Down));
  EXPECT_EQ(menu.highlighted(), 4u);
  send(key(Key::Down));
  EXPECT_EQ(menu.highlighted(), 0u);
  send(key(Key::Up));
  EXPECT_EQ(menu.highlighted(), 4u);
  send(key(Key::Home));
  EXPECT_EQ(menu.highlighted(), 0u);
  // A letter key moves the highlight to the entry whose label starts with it, here Rename.
  send(chord("r", {}));
  EXPECT_EQ(menu.highlighted(), 2u);
  EXPECT_EQ(send(key(Key::Enter)), EventResult::Handled);
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(menu.take_chosen(), 20);
  EXPECT_FALSE(menu.take_chosen().has_value());
}

TEST_F(ContextMenuTest, EscapeClosesWithoutAChoice) {
  send(key(Key::Down));
  send(key(Key::Escape));
  EXPECT_FALSE(menu.is_open());
  EXPECT_FALSE(menu.take_chosen().has_value());
  // A closed menu takes nothing.
  EXPECT_EQ(send(key(Key::Down)), EventResult::Ignored);
}

// Choosing happens on a release over an entry after the pointer has moved onto it. The release at
// the opening point does not count.
TEST_F(ContextMenuTest, PointerChoosesOnReleaseOverAnEntry) {
  // The release of the click that opened the menu lands on its corner and chooses nothing.
  send(release(100, 100, PointerButton::Secondary));
  EXPECT_TRUE(menu.is_open());
  send(move(centre(2).x, centre(2).y));
  EXPECT_EQ(menu.highlighted(), 2u);
  send(press(centre(2).x, centre(2).y));
  send(release(centre(2).x, centre(2).y));
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(menu.take_chosen(), 20);
}

// A move followed by a release chooses Show Hidden even without a press inside the menu.
TEST_F(ContextMenuTest, PressDragReleaseChooses) {
  send(move(centre(4).x, centre(4).y));
  send(release(centre(4).x, centre(4).y, PointerButton::Secondary));
  EXPECT_EQ(menu.take_chosen(), 30);
}

// The separator (1) and the inactive entry (3) take no highlight and cannot be chosen.
TEST_F(ContextMenuTest, InactiveEntriesAndSeparatorsDoNothing) {
  for (std::size_t index : {1u, 3u}) {
    send(move(centre(index).x, centre(index).y));
    EXPECT_FALSE(menu.highlighted().has_value());
    send(press(centre(index).x, centre(index).y));
    send(release(centre(index).x, centre(index).y));
    EXPECT_TRUE(menu.is_open());
  }
  EXPECT_FALSE(menu.take_chosen().has_value());
}

// The closing press is consumed, so the view underneath never receives it.
TEST_F(ContextMenuTest, APressOutsideClosesAndIsConsumed) {
  EXPECT_EQ(send(press(700, 500)), EventResult::Handled);
  EXPECT_FALSE(menu.is_open());
  EXPECT_FALSE(menu.take_chosen().has_value());
}

TEST_F(ContextMenuTest, ASubmenuOpensBesideItsEntry) {
  ContextMenu<int> sub;
  sub.push("Text file", 1);
  sub.push("Spreadsheet", 2);
  Rect entry = menu.item_rect(2);
  // open_beside lines the submenu's first entry up with the entry it opens from.
  sub.open_beside(entry, kWindow);
  EXPECT_GE(sub.rect().x0, entry.x1);
  EXPECT_EQ(sub.item_rect(0).y0, entry.y0);
  // Without room on the right it opens on the left.
  menu.open_at({700, 100}, kWindow);
  entry = menu.item_rect(2);
  sub.open_beside(entry, kWindow);
  EXPECT_LE(sub.rect().x1, entry.x0);
}

/// Open, Share ▸ (Grace ▸ (View, Edit), Link), an empty submenu, Delete.
class NestedMenuTest : public ::testing::Test {
 protected:
  // At level 0: Open, Share (a submenu), an empty submenu, and Delete. Share holds Grace (a
  // submenu with View and Edit) and Link.
  void SetUp() override {
    menu.sync(FrameContext{Clock::now(), kWindow.size(), 1, &Theme::light()});
    menu.push("Open", 1);
    menu.begin_submenu("Share");
    menu.begin_submenu("Grace");
    menu.push("View", 2);
    menu.push("Edit", 3);
    menu.end_submenu();
    menu.push("Link", 4);
    menu.end_submenu();
    menu.begin_submenu("Nothing here");
    menu.end_submenu();
    menu.push("Delete", 5);
    menu.open_at({100, 100}, kWindow);
  }
  EventResult send(const Event& e) { return menu.handle_event(e); }
  // hover only moves the pointer, which opens a submenu by resting on its entry. click adds a
  // press and a release at the same point.
  void hover(std::size_t level, std::size_t index) {
    Point c = menu.item_rect(level, index).center();
    send(move(c.x, c.y));
  }
  void click(std::size_t level, std::size_t index) {
    Point c = menu.item_rect(level, index).center();
    send(move(c.x, c.y));
    send(press(c.x, c.y));
    send(release(c.x, c.y));
  }
  std::vector<std::string> labels(std::size_t level) const {
    std::vector<std::string> out;
    for (const auto& e : menu.entries_at(level))
      out.push_back(e.label);
    return out;
  }

  ContextMenu<int> menu;
};

// Resting on Share opens it. Returning to Share keeps Grace's level closed, and moving to Delete
// closes every submenu and leaves level 0 highlighted.
TEST_F(NestedMenuTest, RestingOnASubmenuEntryOpensItBesideAndAnotherEntryClosesIt) {
  EXPECT_TRUE(menu.entry(1).submenu);
  EXPECT_FALSE(menu.entry(2).is_active()) << "an empty submenu offers nothing";
  hover(0, 1);
  ASSERT_EQ(menu.depth(), 2u);
  EXPECT_EQ(labels(1), (std::vector<std::string>{"Grace", "Link"}));
  EXPECT_GE(menu.rect(1).x0, menu.item_rect(0, 1).x1) << "to the right of its entry";
  EXPECT_EQ(menu.item_rect(1, 0).y0, menu.item_rect(0, 1).y0) << "lined up with it";
  hover(1, 0);
  ASSERT_EQ(menu.depth(), 3u);
  EXPECT_EQ(menu.highlighted(0), 1u) << "the path to the open submenu stays highlighted";
  // Back on the first submenu's entry keeps what it opened; another entry closes it.
  hover(0, 1);
  EXPECT_EQ(menu.depth(), 2u);
  hover(1, 0);
  hover(0, 3);
  EXPECT_EQ(menu.depth(), 1u);
  EXPECT_EQ(menu.highlighted(), 3u);
}

// Clicking a submenu entry opens the submenu but stores no command. Only the leaf Edit chooses,
// closing the whole menu.
TEST_F(NestedMenuTest, TheEntryOfASubmenuChoosesItsCommandAndASubmenuEntryChoosesNothing) {
  click(0, 1);
  EXPECT_TRUE(menu.is_open()) << "clicking Share opens it";
  EXPECT_FALSE(menu.take_chosen().has_value());
  click(1, 0);
  ASSERT_EQ(menu.depth(), 3u);
  // A press inside a submenu is no press outside the menu.
  click(2, 1);
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(menu.take_chosen(), 3);
}

// Each step lists the depth and the innermost panel's highlight expected after the key. Right,
// Enter and Space open a submenu; Left and Escape close only the innermost one, and Left does
// nothing at level 0.
TEST_F(NestedMenuTest, KeysOpenAndCloseSubmenus) {
  struct Step {
    Key key;
    std::size_t depth;
    std::optional<std::size_t> innermost;  // the innermost panel's highlight
  };
  const Step steps[] = {
      {Key::Down, 1, 0},    // Open
      {Key::Down, 1, 1},    // Share (the empty submenu is skipped later)
      {Key::Right, 2, 0},   // Share opens on Grace
      {Key::Enter, 3, 0},   // Grace opens on View
      {Key::Left, 2, 0},    // back to Grace
      {Key::Right, 3, 0},   // again
      {Key::Escape, 2, 0},  // Escape closes only the submenu
      {Key::Down, 2, 1},    // Link
      {Key::Escape, 1, 1},  // back on Share
      {Key::Left, 1, 1},    // Left in the menu itself does nothing
      {Key::Down, 1, 3},    // Delete: the empty submenu is inactive
      {Key::Up, 1, 1},      // Share
      {Key::Space, 2, 0},   // Space opens it too
      {Key::Right, 3, 0},   // Grace
      {Key::Down, 3, 1},    // Edit
  };
  for (const Step& s : steps) {
    send(key(s.key));
    ASSERT_EQ(menu.depth(), s.depth) << static_cast<int>(s.key);
    EXPECT_EQ(menu.highlighted(menu.depth() - 1), s.innermost) << static_cast<int>(s.key);
  }
  send(key(Key::Enter));
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(menu.take_chosen(), 3);
  menu.open_at({100, 100}, kWindow);
  send(key(Key::Escape));
  EXPECT_FALSE(menu.is_open()) << "Escape in the menu itself closes it";
}

// Submenu entries report has_popup, and report expanded only while open. An open submenu appears
// as a Menu child of its entry. Pressing an entry's default action either opens its submenu or
// chooses its command.
TEST_F(NestedMenuTest, AccessibilityNestsOpenSubmenusUnderTheirEntries) {
  AccessNode root = menu.accessibility();
  ASSERT_EQ(root.children.size(), 4u);
  const AccessNode& share = root.children[1];
  EXPECT_TRUE(share.states.has_popup);
  EXPECT_FALSE(share.states.expanded);
  EXPECT_TRUE(share.children.empty());
  EXPECT_FALSE(root.children[0].states.has_popup);
  ASSERT_TRUE(share.default_action);
  // Pressing a submenu entry opens it; its entries are pressed like any other.
  EXPECT_TRUE(menu.perform_semantic_action({access_action::press, *share.default_action}));
  EXPECT_EQ(menu.depth(), 2u);
  root = menu.accessibility();
  EXPECT_TRUE(root.children[1].states.expanded);
  ASSERT_EQ(root.children[1].children.size(), 1u);
  const AccessNode& sub = root.children[1].children[0];
  EXPECT_EQ(sub.role, AccessRole::Menu);
  EXPECT_EQ(sub.bounds, menu.rect(1));
  ASSERT_EQ(sub.children.size(), 2u);
  EXPECT_EQ(sub.children[1].name, "Link");
  EXPECT_EQ(sub.children[1].set_size, 2);
  EXPECT_TRUE(sub.children[0].states.focused) << "opened from assistive technology";
  ASSERT_TRUE(sub.children[1].default_action);
  // Nested entries get default action ids different from those of the outer menu, so a press
  // reaches the right level.
  EXPECT_NE(*sub.children[1].default_action, *root.children[1].default_action);
  EXPECT_TRUE(
      menu.perform_semantic_action({access_action::press, *sub.children[1].default_action}));
  EXPECT_EQ(menu.take_chosen(), 4);
}

// A submenu opens on the same side as its parent panel, as long as there is room. Otherwise it
// takes the other side.
TEST_F(NestedMenuTest, ASubmenuThatOpenedLeftwardsOpensItsOwnLeftwardsToo) {
  // Near the right edge Share opens on the left of the menu; Grace's choices go on leftwards
  // instead of back over the menu.
  menu.open_at({560, 100}, kWindow);
  hover(0, 1);
  ASSERT_LE(menu.rect(1).x1, menu.rect(0).x0);
  hover(1, 0);
  ASSERT_EQ(menu.depth(), 3u);
  EXPECT_LE(menu.rect(2).x1, menu.rect(1).x0);
  // Without room on the left either, it takes the right.
  menu.open_at({300, 100}, Rect{0, 0, 600, 600});
  hover(0, 1);
  hover(1, 0);
  EXPECT_GE(menu.rect(2).x0, menu.rect(1).x1);
}

// With three panels open, a press outside all of them closes the whole menu and chooses nothing.
TEST_F(NestedMenuTest, APressOutsideEveryPanelClosesTheWholeMenu) {
  hover(0, 1);
  hover(1, 0);
  ASSERT_EQ(menu.depth(), 3u);
  send(press(5, 590));
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(menu.depth(), 0u);
  EXPECT_FALSE(menu.take_chosen().has_value());
}

// When 60 entries do not fit the height, the menu is clipped to the window and scrolls. Moving the
// highlight to the last entry scrolls it into view, and item_at finds it at its scrolled position.
TEST_F(ContextMenuTest, ALongMenuScrollsToTheHighlight) {
  ContextMenu<int> tall;
  for (int i = 0; i < 60; ++i)
    tall.push("Entry " + std::to_string(i), i);
  tall.open_at({10, 10}, Rect{0, 0, 400, 400});
  EXPECT_LE(tall.rect().y1, 400);
  EXPECT_TRUE(tall.scrolls());
  tall.open_at({10, 10}, Rect{0, 0, 400, 1800});
  EXPECT_FALSE(tall.scrolls()) << "60 entries fit 1800 pixels";
  tall.open_at({10, 10}, Rect{0, 0, 400, 400});
  tall.handle_event(key(Key::End));
  EXPECT_EQ(tall.highlighted(), 59u);
  Rect last = tall.item_rect(59);
  EXPECT_GE(last.y0, tall.rect().y0);
  EXPECT_LE(last.y1, tall.rect().y1);
  EXPECT_EQ(tall.item_at(last.center()), 59u);
}

// position_in_set and set_size skip separators, so Rename is 2 of 4. The inactive entry is still
// counted and reported as disabled.
TEST_F(ContextMenuTest, AccessibilityDescribesEntries) {
  send(key(Key::Down));
  AccessNode node = menu.accessibility();
  EXPECT_EQ(node.role, AccessRole::Menu);
  ASSERT_EQ(node.children.size(), 5u);
  EXPECT_EQ(node.children[1].role, AccessRole::Separator);
  const AccessNode& rename = node.children[2];
  EXPECT_EQ(rename.name, "Rename");
  EXPECT_EQ(rename.position_in_set, 2);
  EXPECT_EQ(rename.set_size, 4);
  EXPECT_TRUE(node.children[3].states.disabled);
  EXPECT_TRUE(node.children[4].states.checked);
  EXPECT_TRUE(node.children[0].states.focused);
  ASSERT_TRUE(rename.default_action.has_value());
  EXPECT_TRUE(menu.perform_semantic_action({access_action::press, *rename.default_action}));
  EXPECT_EQ(menu.take_chosen(), 20);
}

// After clear, new entries start at index 0 and the old commands are gone.
TEST_F(ContextMenuTest, ClearForgetsEntriesAndCommands) {
  menu.clear();
  EXPECT_EQ(menu.size(), 0u);
  EXPECT_FALSE(menu.is_open());
  menu.push("Only", 5);
  menu.open_at({0, 0}, kWindow);
  menu.highlight_first();
  menu.handle_event(key(Key::Enter));
  EXPECT_EQ(menu.take_chosen(), 5);
}

}  // namespace
}  // namespace vask_ui
