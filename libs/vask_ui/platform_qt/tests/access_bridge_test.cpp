// The accessibility bridge seen from Qt's side, as the AT-SPI adaptor sees it. Lives beside
// the backend because it speaks Qt.

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QWindow>

#include "access_bridge.h"
#include "host_window.h"
#include "qt_support.h"

namespace vask_ui::qt {
namespace {

/// A root widget whose tree the test sets, recording the actions performed on it.
class TreeWidget final : public Widget {
 public:
  // Layout and drawing are no-ops; the tests only look at the accessibility tree and the actions
  // delivered.
  LayoutNode build_layout(Size) override { return {}; }
  void apply_layout(const LayoutResult&) override {}
  void draw(Canvas&) override {}
  AccessNode accessibility() const override { return tree; }
  // Every action is recorded and reported as handled.
  bool perform_semantic_action(const SemanticAction& action) override {
    performed.push_back(action);
    return true;
  }
  AccessNode tree;
  std::vector<SemanticAction> performed;
};

// Builds a window whose children are, in order, the retry button (index 0) and the list (index 1);
// the list holds "Documents" then "notes.txt".
AccessNode folder_window() {
  AccessNode list{.role = AccessRole::List, .name = "Files", .bounds = {0, 40, 400, 300}};
  list.states.focused = true;
  for (const char* name : {"Documents", "notes.txt"}) {
    AccessNode row{.role = AccessRole::ListItem, .name = name, .description = "Folder"};
    // Rows stack 34 units tall from y 40, so "notes.txt" (index 1) spans y 74 to 108, which the
    // geometry test checks.
    row.bounds = Rect::from_xywh(0, 40 + 34 * static_cast<float>(list.children.size()), 400, 34);
    list.children.push_back(row);
  }
  list.children[1].states.selected = true;
  AccessNode retry{.role = AccessRole::Button, .name = "Try Again"};
  retry.bounds = {10, 5, 90, 37};
  // These two strings become the targets of the press and show-menu actions.
  retry.default_action = "files-retry-folder";
  retry.context_menu_action = "files-retry-menu";
  AccessNode root{.role = AccessRole::Window, .name = "Files activity"};
  root.description = "Current folder: /home/ada";
  root.value = "2 items";
  root.children = {retry, list};
  return root;
}

class AccessBridgeTest : public ::testing::Test {
 protected:
  // The application must exist before the QWindow; the bridge is built last, over the finished
  // tree and window.
  void SetUp() override {
    ensure_application();
    root.tree = folder_window();
    window = std::make_unique<QWindow>();
    window->resize(400, 300);
    bridge = std::make_unique<AccessBridge>(*window, root);
  }
  void TearDown() override {
    // The bridge is destroyed before the window it was built over.
    bridge.reset();
    window.reset();
  }
  // Asks Qt for the window's interface, the way an accessibility adaptor would.
  QAccessibleInterface* top() { return QAccessible::queryAccessibleInterface(window.get()); }

  TreeWidget root;
  std::unique_ptr<QWindow> window;
  std::unique_ptr<AccessBridge> bridge;
};

TEST_F(AccessBridgeTest, ALongListMakesOnlyTheRowsAskedFor) {
  // 100,000 rows, two of them on screen: assistive technology reaches every row by index, and
  // only the rows it asks for are ever made.
  auto made = std::make_shared<std::vector<std::size_t>>();
  AccessNode list{.role = AccessRole::List, .name = "Files", .bounds = {0, 40, 400, 300}};
  // Each call logs its index in `made`, so the test can see which rows were built.
  auto row = [made](std::size_t i) {
    made->push_back(i);
    AccessNode node{.role = AccessRole::ListItem, .name = "file " + std::to_string(i)};
    node.position_in_set = static_cast<int>(i + 1);
    node.set_size = 100000;
    node.bounds = Rect::from_xywh(0, 40, 400, 34);
    node.states.focused = i == 501;
    return node;
  };
  for (std::size_t i : {500, 501}) {
    list.children.push_back(row(i));
  }
  // The two rows built for `children` are forgotten, so only later calls are counted.
  made->clear();
  // Declares 100,000 rows produced on demand by `row`, while `children` holds just the two on
  // screen.
  list.rows = AccessRows{100000, row};
  root.tree = AccessNode{.role = AccessRole::Window, .name = "Files activity"};
  root.tree.children = {list};
  bridge->refresh();

  QAccessibleInterface* files = top()->child(0);
  ASSERT_NE(files, nullptr);
  // The count comes from `rows`, not from the two entries in `children`.
  EXPECT_EQ(files->childCount(), 100000);
  EXPECT_EQ(files->child(99999)->text(QAccessible::Name), "file 99999");
  EXPECT_EQ(files->child(0)->text(QAccessible::Name), "file 0");
  // One past the last index yields no interface.
  EXPECT_EQ(files->child(100000), nullptr);
  // The focused row on screen is found by its row index, without making any row.
  QAccessibleInterface* focus = top()->focusChild();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->text(QAccessible::Name), "file 501");
  // The two rows asked for by index and the two on screen that the focus search looked at.
  std::sort(made->begin(), made->end());
  EXPECT_EQ(*made, (std::vector<std::size_t>{0, 500, 501, 99999}));
}

TEST_F(AccessBridgeTest, TheWindowCarriesTheRootNode) {
  QAccessibleInterface* iface = top();
  ASSERT_NE(iface, nullptr);
  // The bridge's window interface is the one Qt hands out for the window.
  EXPECT_EQ(iface, bridge->window_interface());
  EXPECT_EQ(iface->role(), QAccessible::Window);
  EXPECT_EQ(iface->text(QAccessible::Name), "Files activity");
  EXPECT_EQ(iface->text(QAccessible::Description), "Current folder: /home/ada");
  EXPECT_EQ(iface->text(QAccessible::Value), "2 items");
  // Two children: the retry button and the list.
  EXPECT_EQ(iface->childCount(), 2);
  EXPECT_EQ(iface->object(), window.get());
}

TEST_F(AccessBridgeTest, NodesKeepTheirIdentityRolesAndStates) {
  // The list is child 1 because the root's children are {retry, list}.
  QAccessibleInterface* list = top()->child(1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, top()->child(1));  // the same interface every time
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_TRUE(list->state().focused);
  EXPECT_EQ(list->parent(), top());
  EXPECT_EQ(top()->indexOfChild(list), 1);
  ASSERT_EQ(list->childCount(), 2);
  QAccessibleInterface* notes = list->child(1);
  EXPECT_EQ(notes->text(QAccessible::Name), "notes.txt");
  EXPECT_EQ(notes->role(), QAccessible::ListItem);
  EXPECT_TRUE(notes->state().selected);
  // Selectable is never set on the row, yet the bridge reports it for a list item.
  EXPECT_TRUE(notes->state().selectable);
  EXPECT_FALSE(list->child(0)->state().selected);
  // The list carries the focused state, so the window reports it as the focus child.
  EXPECT_EQ(top()->focusChild(), list);
}

TEST_F(AccessBridgeTest, GeometryIsOnScreenAndHitTestable) {
  QAccessibleInterface* list = top()->child(1);
  QRect r = list->child(1)->rect();
  QPoint origin = window->mapToGlobal(QPoint(0, 0));
  // Rect comes back in global coordinates: the window origin plus the row's bounds (0, 74, 400,
  // 34).
  EXPECT_EQ(r, QRect(origin.x(), origin.y() + 74, 400, 34));
  QPoint inside = r.center();
  // childAt takes global coordinates, so the centre of the returned rect finds the same row.
  EXPECT_EQ(list->childAt(inside.x(), inside.y()), list->child(1));
}

TEST_F(AccessBridgeTest, ActionsReachTheWidgetTree) {
  QAccessibleInterface* button = top()->child(0);
  auto* actions = button->actionInterface();
  ASSERT_NE(actions, nullptr);
  // The default action maps to press and the context menu action to show-menu, in that order.
  EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(),
                                                 QAccessibleActionInterface::showMenuAction()}));
  actions->doAction(QAccessibleActionInterface::pressAction());
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  ASSERT_EQ(root.performed.size(), 2u);
  EXPECT_EQ(root.performed[0].action, access_action::press);
  EXPECT_EQ(root.performed[0].target, "files-retry-folder");
  EXPECT_EQ(root.performed[1].action, access_action::show_menu);
  EXPECT_EQ(root.performed[1].target, "files-retry-menu");
  // The list has neither action string, so it offers no actions.
  EXPECT_TRUE(top()->child(1)->actionInterface()->actionNames().isEmpty());
}

TEST_F(AccessBridgeTest, ARefreshWithdrawsNodesThatAreGone) {
  QAccessibleInterface* notes = top()->child(1)->child(1);
  // The id lets the test look the interface up after the row is gone.
  QAccessible::Id id = QAccessible::uniqueId(notes);
  root.tree.children[1].children.pop_back();
  // frame_drawn alone makes queries see the new tree; withdrawing stale interfaces waits for
  // refresh().
  bridge->frame_drawn();
  // Questions after a frame see the new tree at once; the vanished row reads as invalid
  // until the refresh withdraws it.
  EXPECT_EQ(top()->child(1)->childCount(), 1);
  EXPECT_FALSE(notes->isValid());
  bridge->refresh();
  EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
  // A node that stays keeps its interface.
  QAccessibleInterface* documents = top()->child(1)->child(0);
  // Renaming keeps the node, so refresh must update its interface in place rather than replace it.
  root.tree.children[1].children[0].name = "Documents (2)";
  bridge->refresh();
  EXPECT_EQ(top()->child(1)->child(0), documents);
  EXPECT_EQ(documents->text(QAccessible::Name), "Documents (2)");
}

TEST(HostWindowAccess, TheApplicationListsTheWindowWithItsTree) {
  ensure_application();
  auto widget = std::make_unique<TreeWidget>();
  widget->tree = folder_window();
  // HostWindow takes ownership of the widget; showing it makes its accessible root reachable.
  HostWindow window(std::move(widget), Theme::light());
  window.resize(400, 300);
  window.show();
  QAccessibleInterface* root = window.accessibleRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(QAccessible::Name), "Files activity");
  // The AT-SPI adaptor starts from the application and walks down to the window.
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  bool listed = false;
  // The window must appear among the application's children for an adaptor walking down from the
  // application to find it.
  for (int i = 0; i < app->childCount(); ++i)
    listed = listed || app->child(i) == root;
  EXPECT_TRUE(listed);
  EXPECT_EQ(root->child(1)->child(1)->text(QAccessible::Name), "notes.txt");
}

TEST(AccessRoles, EveryRoleHasAQtRoleAndStatesMap) {
  // Steps through every enumerator value from 0 to ComboBox and expects each to map to some Qt
  // role.
  for (int r = 0; r <= static_cast<int>(AccessRole::ComboBox); ++r) {
    EXPECT_NE(to_qt_role(static_cast<AccessRole>(r)), QAccessible::NoRole) << r;
  }
  AccessNode toggle{.role = AccessRole::ToggleButton, .bounds = {0, 0, 10, 10}};
  toggle.states.checked = true;
  toggle.states.disabled = true;
  QAccessible::State s = to_qt_state(toggle);
  // Checkable is never set on the node; it follows from the toggle-button role.
  EXPECT_TRUE(s.checkable);
  EXPECT_TRUE(s.checked);
  EXPECT_TRUE(s.disabled);
  EXPECT_FALSE(s.focusable);
  AccessNode dialog{.role = AccessRole::Dialog, .bounds = {0, 0, 10, 10}};
  EXPECT_TRUE(to_qt_state(dialog).modal);
  // A node with no bounds set reads as invisible.
  AccessNode hidden{.role = AccessRole::Button};
  EXPECT_TRUE(to_qt_state(hidden).invisible);
}

}  // namespace
}  // namespace vask_ui::qt
