#include "files_app/controllers/chrome_controller.h"

#include "favorites/favorites.h"
#include "favorites/folder_path.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"

namespace files::app {

namespace cmd = command;

ChromeController::ChromeController(WindowContext& window)
    : state_(window.state()),
      places_(window.places()),
      config_{window.config().config_dir, window.config().user_home, window.config().user_dirs,
              window.config().workspace_roots},
      window_(window),
      toolbar_(window.toolbar()) {}

void ChromeController::push_toolbar_state(std::optional<path_bar::RemoteTrail> remote) {
  const std::filesystem::path& current = state_.current_folder();
  if (current != toolbar_folder_) {
    // Finding the archive looks at every ancestor on disk: once per folder is enough.
    toolbar_folder_ = current;
    auto location = model::archive_view_location(current);
    toolbar_archive_ = location ? std::optional(location->archive) : std::nullopt;
  }
  toolbar::ToolbarState s;
  s.back_enabled = !state_.back_history().empty();
  s.forward_enabled = !state_.forward_history().empty();
  s.up_enabled = favorites::plain_folder(current).has_relative_path();
  s.grid_view = state_.view_mode() == model::ViewMode::Grid;
  s.archive = toolbar_archive_;
  s.current_folder = current;
  s.home = config_.user_home;
  s.workspace_roots = config_.workspace_roots;
  s.remote = std::move(remote);
  toolbar_.update(s);
}

Outcome ChromeController::handle(const cmd::EditLocation&) {
  // Keys reach the field along the focus chain: shell → content column → toolbar → path bar.
  window_.focus_path_bar();
  toolbar_.path_bar().start_editing();
  return Outcome::done();
}

std::optional<vask_ui::EventResult> ChromeController::route_location_edit(
    const vask_ui::Event& event) {
  path_bar::PathBar& bar = toolbar_.path_bar();
  if (!bar.is_editing()) return std::nullopt;
  auto position = vask_ui::pointer_position(event);
  if (!position) return std::nullopt;
  if (bar.popup_rect().contains(*position)) return bar.handle_event(event);
  if (std::holds_alternative<vask_ui::PointerPress>(event) && !bar.bounds().contains(*position)) {
    // Ends the edit; the press still does its own job where it landed.
    bar.handle_event(event);
  }
  return std::nullopt;
}

void ChromeController::save_favourites() const {
  // A failed save keeps the list of this session; the file is tried again at the next change.
  if (!config_.config_dir.empty())
    (void)favorites::save_favourites(config_.config_dir, places_->favourites);
}

Outcome ChromeController::handle(const cmd::AddFavourite& c) {
  if (!favorites::add_favourite(places_->favourites, c.path, config_.user_home,
                                config_.user_dirs)) {
    return Outcome::none();
  }
  save_favourites();
  return Outcome::said(i18n::t("files-added-favourite"));
}

Outcome ChromeController::handle(const cmd::RemoveFavourite& c) {
  if (!favorites::remove_favourite(places_->favourites, c.path)) return Outcome::none();
  save_favourites();
  return Outcome::said(i18n::t("files-removed-favourite"));
}

Outcome ChromeController::handle(const cmd::MoveFavourite& c) {
  if (!favorites::move_favourite(places_->favourites, c.from, c.to)) return Outcome::none();
  save_favourites();
  return Outcome::done();
}

}  // namespace files::app
