#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vask_ui/geometry.h"

/// The accessibility tree that widgets fill as data and the platform bridge exposes to
/// assistive technology.
namespace vask_ui {

enum class AccessRole {
  Window,
  Group,
  Pane,
  List,
  ListItem,
  Table,
  Row,
  Cell,
  Tree,
  TreeItem,
  Button,
  ToggleButton,
  TextInput,
  StaticText,
  Image,
  Menu,
  MenuItem,
  Dialog,
  Alert,
  Status,
  ProgressIndicator,
  Toolbar,
  Navigation,
  Link,
  Heading,
  ScrollBar,
  Separator,
  RadioButton,
  ComboBox,
};

/// The semantic actions the accessibility bridge performs on a node: `press` runs the node's
/// default action, `show_menu` its context-menu action. Widgets receive them through
/// `Widget::perform_semantic_action` with the node's action id as the target.
namespace access_action {
inline constexpr const char* press = "press";
inline constexpr const char* show_menu = "showMenu";
inline constexpr const char* focus = "setFocus";
}  // namespace access_action

struct AccessStates {
  bool focused = false;
  bool selected = false;
  bool current = false;
  bool error = false;
  bool disabled = false;
  bool checked = false;
  bool expanded = false;
  /// Opens a menu of its own (a submenu entry); `expanded` says whether it is open.
  bool has_popup = false;
  friend bool operator==(const AccessStates&, const AccessStates&) = default;
};

struct AccessNode;

/// The rows of a long list, made on demand: a folder of 100,000 entries is not described row by
/// row for every frame. Assistive technology reaches row i through `make(i)`, the way mature
/// item views make accessible rows by index; the node's `children` hold only the rows on screen.
struct AccessRows {
  std::size_t count = 0;
  /// Builds row `index` (below `count`) from the widget's current state. Called on the UI thread
  /// while the tree it came with is current; the widget that made it outlives that tree.
  std::function<AccessNode(std::size_t index)> make;
};

struct AccessNode {
  AccessRole role = AccessRole::Group;
  std::string name;
  std::string description;
  std::string value;
  Rect bounds;
  AccessStates states;
  /// 1-based position among siblings of the same kind, and how many there are (0 = unset).
  int position_in_set = 0;
  int set_size = 0;
  /// The ids of the actions that assistive technology can invoke on this node (for example
  /// "files-retry-folder"); the bridge hands them back as the target of a SemanticAction.
  std::optional<std::string> default_action;
  std::optional<std::string> context_menu_action;
  /// A dialog asks to receive focus when it appears.
  bool requests_focus = false;
  /// Without `rows`: every child. With `rows`: the rows on screen, each carrying its position in
  /// the set (1-based row index + 1).
  std::vector<AccessNode> children;
  std::optional<AccessRows> rows;
};

}  // namespace vask_ui
