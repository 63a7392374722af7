#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/controllers/selection_controller.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "places_sidebar/places_sidebar.h"
#include "vask_ui/canvas.h"
#include "vask_ui/dnd.h"
#include "vask_ui/theme.h"
#include "views/file_view/drop_targets.h"

/// Files dragged in from other applications: where letting them go would put them, the
/// destination highlighted while they hover, and the copy (or, with Shift, the move) when they
/// are let go. The window's own drag, carried out of the window and brought back, drops as it
/// does inside the window.
namespace files::app {

/// Where the window's parts lay in the last frame.
struct DropLayout {
  DropZones zones;
  /// The visible part of the file view: letting go there puts the items in the folder on view.
  vask_ui::Rect content;
  /// The sidebar's row under a point.
  std::function<std::optional<places::PlacesSidebar::PlaceHit>(vask_ui::Point)> place_at;
};

/// Where a drop lands: into a folder (highlighting `rect`), or as a new favourite.
struct IntoFolder {
  std::filesystem::path folder;
  vask_ui::Rect rect;
};
struct AsFavourite {
  std::filesystem::path folder;
};
using Landing = std::variant<std::monostate, IntoFolder, AsFavourite>;

class DesktopDropController {
 public:
  explicit DesktopDropController(WindowContext& window);

  vask_ui::dnd::DropAnswer hover(const vask_ui::dnd::ExternalDrag& drag, const DropLayout& layout);
  void leave();
  /// Posts what the drop does; false when nothing takes it there.
  bool drop(const vask_ui::dnd::ExternalDrag& drag, const DropLayout& layout);

  Outcome handle(const command::DropFromDesktop& c);

  /// The highlighted destination while files hover over the window.
  void draw_feedback(vask_ui::Canvas& canvas, const vask_ui::Theme& theme) const;

  /// Where dropping `paths` at `p` would put them.
  Landing landing_at(vask_ui::Point p, const std::vector<std::filesystem::path>& paths,
                     const DropLayout& layout) const;

 private:
  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  views::DropTargetsHandle drop_targets_;
  std::optional<vask_ui::Rect> highlight_;
};

}  // namespace files::app
