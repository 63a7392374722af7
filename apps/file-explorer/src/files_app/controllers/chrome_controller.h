#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "places_sidebar/places.h"
#include "toolbar/file_toolbar.h"
#include "vask_ui/sysdirs.h"
#include "vask_ui/widgets/column.h"
#include "vask_ui/widgets/nav_shell.h"

/// The window's chrome: the state it pushes into the toolbar, editing the location as text, and
/// the favourites the sidebar shows (kept in the favourites file).
namespace files::app {

/// What the chrome is built from.
struct ChromeConfig {
  std::filesystem::path config_dir;
  std::optional<std::filesystem::path> user_home;
  vask_ui::sysdirs::UserDirs user_dirs;
  std::vector<std::filesystem::path> workspace_roots;
};

class ChromeController {
 public:
  explicit ChromeController(WindowContext& window);

  Outcome handle(const command::AddFavourite& c);
  Outcome handle(const command::RemoveFavourite& c);
  Outcome handle(const command::MoveFavourite& c);
  Outcome handle(const command::EditLocation&);

  /// The toolbar's buttons and trail follow the folder on view and the history, or the remote
  /// folder that stands in for it.
  void push_toolbar_state(std::optional<path_bar::RemoteTrail> remote = std::nullopt);
  /// While the path bar is being edited its completion list hangs over the file view: pointer
  /// events there go to it first, and a press elsewhere ends the edit. Nullopt: route on.
  std::optional<vask_ui::EventResult> route_location_edit(const vask_ui::Event& event);

 private:
  void save_favourites() const;

  ExplorerState& state_;
  places::PlacesStateHandle places_;
  ChromeConfig config_;
  WindowContext& window_;
  toolbar::FileToolbar& toolbar_;
  // The archive the toolbar's Extract button names, worked out once per folder.
  std::filesystem::path toolbar_folder_;
  std::optional<std::filesystem::path> toolbar_archive_;
};

}  // namespace files::app
