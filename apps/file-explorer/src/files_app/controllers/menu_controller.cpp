/*
 * Opens the window's one pop-up menu for each menu command and turns the entry picked in it into a
 * posted command. Each handler builds a Menu with a builder and passes it to show, which fills the
 * widget, records the position and opens it inside the window's rectangle when that has any area.
 * route and perform_semantic_action hand input to the widget, then run_choice pushes the chosen
 * entry's command onto the queue, so it runs later like any other command.
 */
#include "files_app/controllers/menu_controller.h"

#include "fileops/templates.h"
#include "vask_ui/regions.h"

namespace files::app {

namespace cmd = command;

MenuController::MenuController(WindowContext& window)
    : state_(window.state()), commands_(window.commands()), window_(window) {}

// The contents and last_position_ are replaced before the empty check, so even an empty menu moves
// where a later template submenu opens.
void MenuController::show(const Menu& menu, vask_ui::Point at) {
  fill_context_menu(menu_, menu);
  last_position_ = at;
  if (menu.empty()) return;
  const vask_ui::Rect root = window_.window_rect();
  // A window with no area gives no bounds, so the menu opens at the bare point.
  if (root.is_empty()) {
    menu_.open_at(at);
  } else {
    menu_.open_at(at, root);
  }
  state_.request_redraw();
}

Outcome MenuController::handle(const cmd::OpenContextMenu& c) {
  show(build_context_menu(window_.facts()), c.position);
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenKeyboardContextMenu&) {
  // With nothing selected there is nothing to act on: no menu opens and nothing is reported.
  if (state_.selection().empty()) return Outcome::none();
  // Beside the primary entry's row when it is laid out, else below the window's corner.
  const vask_ui::Rect root = window_.window_rect();
  // Example: a window at (0,0) gives the fallback (24,72); a primary row laid out at (10,200)
  // gives (34,224) instead.
  vask_ui::Point at{root.x0 + 24, root.y0 + 72};
  if (const model::FileEntry* primary = state_.primary_entry()) {
    if (auto row = vask_ui::regions::current().find(vask_ui::regions::file_row_id(primary->name)))
      at = {row->x0 + 24, row->y0 + 24};
  }
  show(build_context_menu(window_.facts()), at);
  // Highlighting the first entry lets the keyboard move through the menu and choose at once.
  menu_.highlight_first();
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenSortMenu& c) {
  show(build_sort_menu(state_.sort_key(), state_.sort_order()), c.position);
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenViewMenu& c) {
  show(build_view_menu(window_.facts()), c.position);
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenTemplateMenu& c) {
  // The submenu follows the menu it belongs to, wherever that opened last.
  show(build_template_menu(fileops::list_templates()), last_position_.value_or(c.position));
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenFavouriteMenu& c) {
  show(build_favourite_menu(c.path), c.position);
  return Outcome::done();
}

Outcome MenuController::handle(const cmd::OpenShareMenu& c) {
  Menu menu = build_share_menu(window_.facts());
  // An empty share menu returns none without calling show, so last_position_ stays as it was.
  if (menu.empty()) return Outcome::none();
  show(menu, c.position);
  return Outcome::done();
}

bool MenuController::run_choice() {
  // Taking the index consumes the choice, so a later call does not post the same command twice.
  auto slot = menu_.take_chosen_index();
  if (!slot) return false;
  std::optional<cmd::ExplorerCommand> chosen = menu_.command(*slot);
  if (!chosen) return false;
  commands_->push(std::move(*chosen));
  state_.request_redraw();
  return true;
}

vask_ui::EventResult MenuController::route(const vask_ui::Event& event) {
  // The widget sees the event first; a chosen entry makes the result Handled whatever the widget
  // returned.
  vask_ui::EventResult result = menu_.handle_event(event);
  if (menu_.needs_redraw()) state_.request_redraw();
  if (run_choice()) return vask_ui::EventResult::Handled;
  return result;
}

bool MenuController::perform_semantic_action(const vask_ui::SemanticAction& action) {
  // A closed menu, or an action the widget does not take, returns false so the action can go
  // elsewhere.
  if (!menu_.is_open() || !menu_.perform_semantic_action(action)) return false;
  run_choice();
  if (menu_.needs_redraw()) state_.request_redraw();
  return true;
}

}  // namespace files::app
