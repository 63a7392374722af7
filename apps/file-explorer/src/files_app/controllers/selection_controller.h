#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "places_sidebar/places.h"
#include "vask_ui/canvas.h"
#include "vask_ui/theme.h"
#include "views/file_view/drop_targets.h"

/// Clicks, keyboard focus and the in-window drag of items onto folders: what the pointer and the
/// list keys do to the selection, and where dragged items go when they are let go.
namespace files::app {

/// Where a drag may end besides the folders the file view registered, as the last frame laid
/// them out.
struct DropZones {
  /// The path bar's crumb of the current folder's parent.
  std::optional<vask_ui::Rect> parent_crumb;
  /// The places sidebar, while it is shown.
  std::optional<vask_ui::Rect> sidebar;
};

/// The folder under dragged items, marked as the place they would go.
void draw_drop_highlight(vask_ui::Canvas& canvas, vask_ui::Rect rect, const vask_ui::Theme& theme);

class SelectionController {
 public:
  /// `reveal` scrolls an entry into sight.
  explicit SelectionController(WindowContext& window);

  Outcome handle(const command::ItemClick& c);
  Outcome handle(const command::ItemContext& c);
  Outcome handle(const command::MoveFocus& c);
  Outcome handle(const command::StepFocus& c);
  Outcome handle(const command::SelectAll&);
  Outcome handle(const command::ClearSelection&);
  Outcome handle(const command::ArmDrag& c);
  Outcome handle(const command::BeginDrag& c);

  /// A pointer move: remembered; past the threshold from an armed press it starts the drag, and
  /// during a drag it updates the hovered destination.
  void pointer_moved(vask_ui::Point position, const DropZones& zones);
  /// A primary release: forgets the armed press; during a drag it is the drop, which posts the
  /// move (or the new favourite). Returns whether it ended a drag.
  bool primary_released(const DropZones& zones);

  /// Hands the drag in progress to the desktop, for other applications to take (the pointer
  /// left the window). Returns whether the desktop took it; the window's drag then ends.
  bool carry_drag_out();
  bool dragging() const { return drag_.has_value(); }
  const std::optional<views::DropTarget>& hovered_drop() const { return hovered_drop_; }
  std::optional<vask_ui::Point> pointer() const { return pointer_; }
  /// The drag ghost and the highlighted destination.
  void draw_drag_feedback(vask_ui::Canvas& canvas, const vask_ui::Theme& theme) const;

 private:
  struct ArmedPress {
    std::filesystem::path path;
    bool is_dir = false;
    vask_ui::Point position;
  };
  struct InAppDrag {
    std::vector<std::filesystem::path> paths;
    bool single_folder = false;
  };

  void move_focus(std::size_t index, bool extend);
  std::optional<views::DropTarget> destination_at(vask_ui::Point p, const DropZones& zones) const;
  bool sidebar_takes(const DropZones& zones) const;
  void update_hover(const DropZones& zones);
  void end_drag();

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  views::DropTargetsHandle drop_targets_;
  places::PlacesStateHandle places_;
  WindowContext& window_;

  std::optional<vask_ui::Point> pointer_;
  /// Where a drag could end, as of the last pointer move.
  DropZones zones_;
  /// A plain click, for the double-click test. A click from before the latest load never pairs
  /// with one after it: the row under the pointer may be another item by then.
  struct Click {
    std::size_t index;
    TimePoint at;
    std::uint64_t load_generation;
  };
  std::optional<Click> last_click_;
  std::optional<ArmedPress> armed_;
  std::vector<std::filesystem::path> drag_candidates_;
  std::optional<InAppDrag> drag_;
  std::optional<views::DropTarget> hovered_drop_;
};

}  // namespace files::app
