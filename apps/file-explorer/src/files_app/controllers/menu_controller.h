#pragma once

#include <optional>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/menus.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_ui/widgets/context_menu.h"

/// The one open pop-up menu. Its entries come from the menu builders (menus.h) with the window's
/// state as it is when the menu opens; a chosen entry's command is posted like any other.
namespace files::app {

class MenuController {
 public:
  /// Menus are built from the window's facts as they are when a menu opens, and stay inside the
  /// window's rectangle.
  explicit MenuController(WindowContext& window);

  Outcome handle(const command::OpenContextMenu& c);
  Outcome handle(const command::OpenKeyboardContextMenu&);
  Outcome handle(const command::OpenSortMenu& c);
  Outcome handle(const command::OpenViewMenu& c);
  Outcome handle(const command::OpenTemplateMenu& c);
  Outcome handle(const command::OpenFavouriteMenu& c);
  Outcome handle(const command::OpenShareMenu& c);

  /// Opens `menu` at `at` (a menu of another domain: the nearby device chooser, the
  /// destinations of an offer).
  void open(const Menu& menu, vask_ui::Point at) { show(menu, at); }

  bool is_open() const { return menu_.is_open(); }
  const vask_ui::ContextMenu<command::ExplorerCommand>& menu() const { return menu_; }
  vask_ui::ContextMenu<command::ExplorerCommand>& widget() { return menu_; }

  /// An open menu takes every event first.
  vask_ui::EventResult route(const vask_ui::Event& event);
  /// Assistive technology chose an entry.
  bool perform_semantic_action(const vask_ui::SemanticAction& action);

 private:
  void show(const Menu& menu, vask_ui::Point at);
  /// Posts the command of the entry the open menu reports as chosen, if any.
  bool run_choice();

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  WindowContext& window_;
  vask_ui::ContextMenu<command::ExplorerCommand> menu_;
  std::optional<vask_ui::Point> last_position_;
};

}  // namespace files::app
