/*
 * Publishes the widget tree's accessibility snapshot to Qt's accessibility framework for one
 * window. The bridge keeps a snapshot of the root's AccessNode tree and rebuilds it lazily once a
 * drawn frame marks it stale. Each Qt interface is a NodeAccessible that holds only a path of
 * child indices and re-resolves its node through `node_at` on every query, so it always reads the
 * latest snapshot. Rows of long lists are made on demand. A 100 ms single-shot timer started by
 * `frame_drawn` calls `refresh`, which drops interfaces whose paths no longer resolve and reports
 * focus, name, value, state and top-level reorder changes.
 */
#include "access_bridge.h"

#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <limits>

#include "qt_support.h"
#include "vask_ui/enum_table.h"

namespace vask_ui::qt {
namespace {

struct QtRole {
  AccessRole role;
  QAccessible::Role qt;
};

// The Qt role that assistive technology is told, one per role in the order of the enumeration.
constexpr std::array kQtRoles{
    QtRole{AccessRole::Window, QAccessible::Window},
    QtRole{AccessRole::Group, QAccessible::Grouping},
    QtRole{AccessRole::Pane, QAccessible::Pane},
    QtRole{AccessRole::List, QAccessible::List},
    QtRole{AccessRole::ListItem, QAccessible::ListItem},
    QtRole{AccessRole::Table, QAccessible::Table},
    QtRole{AccessRole::Row, QAccessible::Row},
    QtRole{AccessRole::Cell, QAccessible::Cell},
    QtRole{AccessRole::Tree, QAccessible::Tree},
    QtRole{AccessRole::TreeItem, QAccessible::TreeItem},
    QtRole{AccessRole::Button, QAccessible::Button},
    QtRole{AccessRole::ToggleButton, QAccessible::CheckBox},
    QtRole{AccessRole::TextInput, QAccessible::EditableText},
    QtRole{AccessRole::StaticText, QAccessible::StaticText},
    QtRole{AccessRole::Image, QAccessible::Graphic},
    QtRole{AccessRole::Menu, QAccessible::PopupMenu},
    QtRole{AccessRole::MenuItem, QAccessible::MenuItem},
    QtRole{AccessRole::Dialog, QAccessible::Dialog},
    QtRole{AccessRole::Alert, QAccessible::AlertMessage},
    QtRole{AccessRole::Status, QAccessible::StatusBar},
    QtRole{AccessRole::ProgressIndicator, QAccessible::ProgressBar},
    QtRole{AccessRole::Toolbar, QAccessible::ToolBar},
    QtRole{AccessRole::Navigation, QAccessible::Pane},
    QtRole{AccessRole::Link, QAccessible::Link},
    QtRole{AccessRole::Heading, QAccessible::Heading},
    QtRole{AccessRole::ScrollBar, QAccessible::ScrollBar},
    QtRole{AccessRole::Separator, QAccessible::Separator},
    QtRole{AccessRole::RadioButton, QAccessible::RadioButton},
    QtRole{AccessRole::ComboBox, QAccessible::ComboBox},
};
// Checks that each entry sits at the index of its enumeration value, so `to_qt_role` can index the
// table directly instead of searching it.
static_assert(indexed_by_enumeration<AccessRole::ComboBox>(kQtRoles, &QtRole::role));

// Maps each bridged QWindow to its bridge, so the process-wide factory can find the bridge for the
// window Qt asks about; constructor and destructor add and remove entries.
std::map<const QObject*, AccessBridge*>& bridges() {
  static std::map<const QObject*, AccessBridge*> map;
  return map;
}

QRect to_rect(Rect r) {
  return QRect(static_cast<int>(r.x0), static_cast<int>(r.y0), static_cast<int>(r.width()),
               static_cast<int>(r.height()));
}

// Only the show-menu action has a Qt name of its own; every other action name is reported as Qt's
// press action.
QString action_name(const char* action) {
  if (std::string_view(action) == access_action::show_menu) {
    return QAccessibleActionInterface::showMenuAction();
  }
  return QAccessibleActionInterface::pressAction();
}

/// Behaviour shared by the window and its nodes: everything is read from the node.
class NodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  NodeAccessible(AccessBridge& bridge, AccessBridge::NodePath path)
      : bridge_(bridge), path_(std::move(path)) {}

  bool isValid() const override { return node() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return &bridge_.window(); }

  // An empty path is the window itself, whose parent is the application. A one-index path is a
  // top-level node, whose parent is the window interface rather than a NodeAccessible.
  QAccessibleInterface* parent() const override {
    if (path_.empty()) return QAccessible::queryAccessibleInterface(qApp);
    AccessBridge::NodePath up(path_.begin(), path_.end() - 1);
    return up.empty() ? bridge_.window_interface() : bridge_.interface_for(up);
  }
  QAccessibleInterface* child(int index) const override {
    const AccessNode* n = node();
    // The bound comes from `child_count`, so for a long list any row index up to the row count is
    // accepted, not only the rows present in `children`.
    if (n == nullptr || index < 0 || index >= child_count(*n)) return nullptr;
    AccessBridge::NodePath down = path_;
    down.push_back(index);
    return bridge_.interface_for(down);
  }
  int childCount() const override {
    const AccessNode* n = node();
    return n == nullptr ? 0 : child_count(*n);
  }
  // Uses the child's own path instead of scanning siblings. It answers -1 unless the child is a
  // NodeAccessible whose path is this path plus exactly one index.
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Our own interfaces know where they are; no row of a long list is made to find out.
    const auto* node_child = dynamic_cast<const NodeAccessible*>(child);
    if (node_child == nullptr || node_child->path_.size() != path_.size() + 1 ||
        !std::equal(path_.begin(), path_.end(), node_child->path_.begin())) {
      return -1;
    }
    return node_child->path_.back();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const std::vector<int> shown = shown_children();
    // Walks the shown children from last to first, so where rects overlap the later child wins.
    // `rect()` is in screen coordinates, matching the point Qt passes.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      QAccessibleInterface* c = child(*it);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  // Depth-first over the shown children in order: a child that is focused itself is returned
  // before its subtree is searched.
  QAccessibleInterface* focusChild() const override {
    for (int i : shown_children()) {
      QAccessibleInterface* c = child(i);
      if (c == nullptr) continue;
      if (c->state().focused) return c;
      if (QAccessibleInterface* deeper = c->focusChild()) return deeper;
    }
    return nullptr;
  }

  QString text(QAccessible::Text t) const override {
    const AccessNode* n = node();
    if (n == nullptr) return {};
    switch (t) {
      case QAccessible::Name:
        return to_qt(n->name);
      case QAccessible::Description:
        return to_qt(n->description);
      case QAccessible::Value:
        return to_qt(n->value);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const AccessNode* n = node();
    return n == nullptr ? QRect() : to_rect(bridge_.to_screen(n->bounds));
  }
  QAccessible::Role role() const override {
    const AccessNode* n = node();
    return n == nullptr ? QAccessible::NoRole : to_qt_role(n->role);
  }
  // A node that no longer resolves reports only `invalid`, so Qt can tell the interface is gone.
  QAccessible::State state() const override {
    const AccessNode* n = node();
    if (n == nullptr) {
      QAccessible::State gone;
      gone.invalid = true;
      return gone;
    }
    return to_qt_state(*n);
  }

  // The action interface is the only extra interface offered; the class implements both through
  // multiple inheritance.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  QStringList actionNames() const override {
    QStringList names;
    const AccessNode* n = node();
    if (n == nullptr) return names;
    if (n->default_action) names << QAccessibleActionInterface::pressAction();
    if (n->context_menu_action) names << QAccessibleActionInterface::showMenuAction();
    return names;
  }
  // Compares the requested name against the Qt names from `action_name`, then lets the bridge look
  // up the node's action id and perform it.
  void doAction(const QString& name) override {
    const AccessNode* n = node();
    if (n == nullptr) return;
    if (name == action_name(access_action::press)) bridge_.perform(*n, access_action::press);
    if (name == action_name(access_action::show_menu)) {
      bridge_.perform(*n, access_action::show_menu);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 protected:
  // Resolved anew on each call. The pointer points into the bridge's snapshot or its made rows, so
  // it must not be kept across a rebuild.
  const AccessNode* node() const { return bridge_.node_at(path_); }
  /// The indices of the children on screen: every child, or for a long list the rows that the
  /// node's children describe. Searches by place or focus look only there.
  std::vector<int> shown_children() const {
    std::vector<int> out;
    const AccessNode* n = node();
    if (n == nullptr) return out;
    for (std::size_t i = 0; i < n->children.size(); ++i) {
      // For a long list, `position_in_set` is 1-based, so children with positions 41 to 60
      // describe rows 40 to 59 and those indices are returned.
      out.push_back(n->rows ? n->children[i].position_in_set - 1 : static_cast<int>(i));
    }
    return out;
  }

  AccessBridge& bridge_;
  AccessBridge::NodePath path_;
};

/// The window: the root node, bound to the QWindow so that Qt finds it from the application.
class WindowAccessible final : public NodeAccessible {
 public:
  // Its path is empty, so `node()` is the snapshot root and `parent()` is the application.
  explicit WindowAccessible(AccessBridge& bridge) : NodeAccessible(bridge, {}) {}
  QObject* object() const override { return &bridge_.window(); }
  QAccessible::Role role() const override { return QAccessible::Window; }
  QString text(QAccessible::Text t) const override {
    QString from_node = NodeAccessible::text(t);
    // Falls back to the window title when the root node has no name.
    if (t == QAccessible::Name && from_node.isEmpty()) return bridge_.window().title();
    return from_node;
  }
  QRect rect() const override {
    QWindow& w = bridge_.window();
    // Uses the window's global origin and size rather than the root node's bounds.
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
  }
};

}  // namespace

// For a long list this is the full row count, not the number of rows present. It is clamped to
// INT_MAX because Qt counts with int.
int child_count(const AccessNode& node) {
  const std::size_t count = node.rows ? node.rows->count : node.children.size();
  return static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max()));
}

namespace {

// Answers only for windows registered in `bridges()`; for any other object it returns null and
// creates nothing.
QAccessibleInterface* window_factory(const QString&, QObject* object) {
  auto it = bridges().find(object);
  return it == bridges().end() ? nullptr : new WindowAccessible(*it->second);
}

// `at` is a scratch path, pushed before descending and popped on the way back. A hit returns a
// copy of it, while `at` keeps its pushed indices.
std::optional<AccessBridge::NodePath> find_focus(const AccessNode& node,
                                                 AccessBridge::NodePath& at) {
  // The deepest focused node wins: a list and its focused row are both marked. The rows on
  // screen of a long list are addressed by their row index.
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const AccessNode& child = node.children[i];
    const int index = node.rows ? child.position_in_set - 1 : static_cast<int>(i);
    // A row child whose `position_in_set` is 0 has no row index and is skipped.
    if (index < 0) continue;
    at.push_back(index);
    if (auto deeper = find_focus(child, at)) return deeper;
    // Checked after the subtree, so a focused descendant takes precedence. A node that only
    // requests focus counts the same as one that has it.
    if (child.states.focused || child.requests_focus) return at;
    at.pop_back();
  }
  return std::nullopt;
}

}  // namespace

QAccessible::Role to_qt_role(AccessRole role) {
  const auto index = static_cast<std::size_t>(role);
  // A role beyond the table reports NoRole instead of reading past its end.
  return index < kQtRoles.size() ? kQtRoles[index].qt : QAccessible::NoRole;
}

QAccessible::State to_qt_state(const AccessNode& node) {
  QAccessible::State s;
  const AccessStates& st = node.states;
  switch (node.role) {
    case AccessRole::Button:
    case AccessRole::ToggleButton:
    case AccessRole::RadioButton:
    case AccessRole::TextInput:
    case AccessRole::ComboBox:
    case AccessRole::List:
    case AccessRole::Link:
      // Interactive controls are focusable only while enabled; the item roles below are also
      // selectable.
      s.focusable = !st.disabled;
      break;
    case AccessRole::ListItem:
    case AccessRole::Row:
    case AccessRole::Cell:
    case AccessRole::TreeItem:
    case AccessRole::MenuItem:
      s.selectable = !st.disabled;
      s.focusable = !st.disabled;
      break;
    default:
      break;
  }
  if (node.role == AccessRole::TextInput || node.role == AccessRole::ComboBox) s.editable = true;
  if (node.role == AccessRole::ToggleButton || node.role == AccessRole::RadioButton) {
    s.checkable = true;
  }
  s.focused = st.focused;
  s.selected = st.selected;
  s.disabled = st.disabled;
  s.checked = st.checked;
  // A checked node is always reported checkable, even for roles not marked checkable above.
  if (st.checked) s.checkable = true;
  s.expanded = st.expanded;
  if (node.role == AccessRole::ComboBox || node.role == AccessRole::Navigation) {
    s.expandable = true;
    s.collapsed = !st.expanded;
    s.hasPopup = node.role == AccessRole::ComboBox;
  }
  // Any node with a popup is also expandable. Its `collapsed` flag is derived from `expanded` the
  // same way as for combo boxes.
  if (st.has_popup) {
    s.hasPopup = true;
    s.expandable = true;
    s.collapsed = !st.expanded;
  }
  s.modal = node.role == AccessRole::Dialog;
  // Nodes with empty bounds are reported invisible, so assistive technology can skip them.
  if (node.bounds.is_empty()) s.invisible = true;
  return s;
}

AccessBridge::AccessBridge(QWindow& window, Widget& root) : window_(window), root_(root) {
  // The static initializer runs once per process, so the factory is installed once however many
  // bridges are made.
  static const bool installed = [] {
    QAccessible::installFactory(&window_factory);
    return true;
  }();
  (void)installed;
  bridges()[&window_] = this;
  snapshot_ = root_.accessibility();
  // Single-shot and not restarted while running: a burst of frames yields one refresh, 100 ms
  // after the first frame of the burst.
  refresh_timer_.setSingleShot(true);
  refresh_timer_.setInterval(100);
  QObject::connect(&refresh_timer_, &QTimer::timeout, [this] { refresh(); });
}

AccessBridge::~AccessBridge() {
  for (auto& [path, id] : interfaces_)
    QAccessible::deleteAccessibleInterface(id);
  bridges().erase(&window_);
  // Qt keeps the window's interface until the window goes; it must not outlive the bridge.
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window_)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

// Only marks the snapshot stale; the rebuild happens on the next node query or in `refresh`. The
// timer is started only while assistive technology is active.
void AccessBridge::frame_drawn() {
  stale_ = true;
  if (QAccessible::isActive() && !refresh_timer_.isActive()) refresh_timer_.start();
}

QAccessibleInterface* AccessBridge::window_interface() const {
  return QAccessible::queryAccessibleInterface(&window_);
}

const AccessNode* AccessBridge::node_at(const NodePath& path) const {
  ensure_fresh();
  const AccessNode* node = &snapshot_;
  for (std::size_t depth = 0; depth < path.size(); ++depth) {
    const int index = path[depth];
    if (index < 0 || index >= child_count(*node)) return nullptr;
    if (!node->rows) {
      node = &node->children[static_cast<std::size_t>(index)];
      continue;
    }
    // A row of a long list is made when it is first asked for, and kept until the next
    // snapshot.
    NodePath row_path(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth) + 1);
    auto made = made_rows_.find(row_path);
    if (made == made_rows_.end()) {
      made = made_rows_.emplace(row_path, node->rows->make(static_cast<std::size_t>(index))).first;
    }
    node = &made->second;
  }
  return node;
}

// Interfaces are cached by path, so after a reorder the same path addresses whatever node now sits
// there. Qt owns the ones registered here.
QAccessibleInterface* AccessBridge::interface_for(const NodePath& path) {
  if (path.empty()) return window_interface();
  if (node_at(path) == nullptr) return nullptr;
  if (auto it = interfaces_.find(path); it != interfaces_.end()) {
    return QAccessible::accessibleInterface(it->second);
  }
  auto* iface = new NodeAccessible(*this, path);
  QAccessible::Id id = QAccessible::registerAccessibleInterface(iface);
  interfaces_.emplace(path, id);
  return iface;
}

bool AccessBridge::perform(const AccessNode& node, const char* action) {
  // Show-menu uses the node's context-menu action id; any other action uses its default action id.
  const std::optional<std::string>& id = std::string_view(action) == access_action::show_menu
                                             ? node.context_menu_action
                                             : node.default_action;
  if (!id) return false;
  bool done = root_.perform_semantic_action(SemanticAction{action, *id});
  // A handled action requests a redraw, so the change it made is drawn and then reported on the
  // next refresh.
  if (done) window_.requestUpdate();
  return done;
}

Rect AccessBridge::to_screen(Rect bounds) const {
  QPoint origin = window_.mapToGlobal(QPoint(0, 0));
  return bounds.translated(static_cast<float>(origin.x()), static_cast<float>(origin.y()));
}

// Each path is resolved against the current snapshot; an interface whose node is gone is deleted
// from Qt and dropped from the cache.
void AccessBridge::withdraw_stale() {
  for (auto it = interfaces_.begin(); it != interfaces_.end();) {
    if (node_at(it->first) != nullptr) {
      ++it;
      continue;
    }
    QAccessible::deleteAccessibleInterface(it->second);
    it = interfaces_.erase(it);
  }
}

void AccessBridge::notify(const NodePath& path, QAccessible::Event event) {
  QAccessibleInterface* iface = interface_for(path);
  if (iface == nullptr) return;
  // Value and state changes have event classes of their own; Qt refuses the plain one.
  if (event == QAccessible::ValueChanged) {
    QAccessibleValueChangeEvent e(iface, iface->text(QAccessible::Value));
    QAccessible::updateAccessibility(&e);
  } else if (event == QAccessible::StateChanged) {
    QAccessible::State changed;
    // Qt's state-change event takes the set of states that changed. All five tracked flags are
    // marked rather than computing the exact difference.
    changed.focused = changed.selected = changed.checked = changed.disabled = changed.expanded =
        true;
    QAccessibleStateChangeEvent e(iface, changed);
    QAccessible::updateAccessibility(&e);
  } else {
    QAccessibleEvent e(iface, event);
    QAccessible::updateAccessibility(&e);
  }
}

void AccessBridge::ensure_fresh() const {
  if (!stale_) return;
  stale_ = false;
  // Rows made for the old snapshot are discarded before rebuilding.
  made_rows_.clear();
  snapshot_ = root_.accessibility();
}

void AccessBridge::refresh() {
  // Forces a rebuild even when no frame marked the snapshot stale.
  stale_ = true;
  ensure_fresh();
  withdraw_stale();
  NodePath at;
  std::optional<NodePath> focused = find_focus(snapshot_, at);
  std::optional<AccessNode> focus_node;
  if (focused) {
    // Keeps a copy of the focused node without its children. Later comparisons look at the node's
    // own name, value and states only, and the copy stays small.
    focus_node = *node_at(*focused);
    focus_node->children.clear();
  }
  if (QAccessible::isActive()) {
    // A new focus path is announced as a focus event. Losing focus altogether sends nothing.
    if (focused != focused_) {
      if (focused) notify(*focused, QAccessible::Focus);
    } else if (focused && reported_focus_node_) {
      // The same node kept focus: say so when what it reads out changed.
      if (focus_node->name != reported_focus_node_->name)
        notify(*focused, QAccessible::NameChanged);
      if (focus_node->value != reported_focus_node_->value)
        notify(*focused, QAccessible::ValueChanged);
      if (focus_node->states != reported_focus_node_->states) {
        notify(*focused, QAccessible::StateChanged);
      }
    }
    // Only the number of top-level children is compared; changes deeper in the tree send no
    // reorder event.
    if (snapshot_.children.size() != reported_children_) notify({}, QAccessible::ObjectReorder);
  }
  // The focus and child count are remembered even while accessibility is inactive, so activation
  // later does not report old differences.
  focused_ = focused;
  reported_focus_node_ = std::move(focus_node);
  reported_children_ = snapshot_.children.size();
}

}  // namespace vask_ui::qt
