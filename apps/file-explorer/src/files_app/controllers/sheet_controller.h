#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_ui/access.h"
#include "vask_ui/canvas.h"
#include "vask_ui/event.h"
#include "vask_ui/status_bubble.h"
#include "vask_ui/theme.h"
#include "views/sheet_view/sheet.h"
#include "views/sheet_view/sheet_view.h"

/// What the window shows over its content: the one modal sheet (confirmations and information)
/// and the status pill with the notice or the counts, and the buttons a notice may carry.
namespace files::app {

class SheetController {
 public:
  explicit SheetController(WindowContext& window)
      : state_(window.state()), commands_(window.commands()) {}

  Outcome handle(const command::ShowShortcuts&);
  Outcome handle(const command::ShowProperties&);

  /// Opening a sheet replaces the one that is open.
  void open(Sheet sheet);
  void close();
  const std::optional<Sheet>& sheet() const { return sheet_; }
  /// Counts the sheets opened, so a late result can tell whether its sheet was replaced.
  std::uint64_t opened() const { return opened_; }

  /// A sheet is modal: every event goes here while one is open. Confirming posts the sheet's
  /// command.
  vask_ui::EventResult route(const vask_ui::Event& event, vask_ui::Size window);
  /// Assistive technology pressed one of the sheet's buttons.
  bool perform_semantic_action(const vask_ui::SemanticAction& action, vask_ui::Size window);
  void draw(vask_ui::Canvas& canvas, const vask_ui::Theme& theme, vask_ui::Rect root,
            std::optional<vask_ui::Point> pointer) const;
  /// The dialog node that stands for the whole window while the sheet is open.
  vask_ui::AccessNode accessibility(vask_ui::Size window) const;

  /// The item and selection counts, or the notice, with the selection count.
  std::string status_text() const;
  /// While another view covers the folder (a remote folder), the pill counts its `items`
  /// instead of the folder's entries and leaves out the folder's selection; nullopt when the
  /// folder is on view again.
  void count_other_view(std::optional<std::size_t> items) { other_view_items_ = items; }
  /// Draws the status pill in the bottom-right corner of `root`; not while the sidebar lies over
  /// the content (`covered`), though a new text still restarts its hold time.
  void draw_status(vask_ui::Canvas& canvas, const vask_ui::Theme& theme, vask_ui::Rect root,
                   std::optional<vask_ui::Point> pointer, TimePoint now, bool covered);
  /// Keeps the status pill visible without fading (screenshots).
  void set_status_pinned(bool pinned) { status_pinned_ = pinned; }
  /// How far the status pill reaches up from the bottom edge of the window: the room the file
  /// view leaves below its last item.
  float status_room(const vask_ui::Theme& theme) const;
  /// Whether the last frame drew the status pill.
  bool status_visible() const { return pill_.drawn().has_value(); }
  /// Where the last frame drew the status pill, if it did.
  std::optional<vask_ui::Rect> status_drawn() const { return pill_.drawn(); }
  /// The notice's buttons (an offer's Accept and Decline), drawn at the right end of the status
  /// pill: a primary click on one runs its command; while they hold the keyboard, Tab, Shift+Tab
  /// and the arrow keys move between them, Enter or Space presses one, and Escape (or Shift+Tab
  /// on the first) gives the keyboard back. nullopt: the event is not theirs.
  std::optional<vask_ui::EventResult> route_notice(const vask_ui::Event& event);
  /// Gives the keyboard to the notice's first (or `last`) button; false when none is drawn.
  bool focus_notice(bool last);
  bool notice_focused() const;
  /// The status node with the notice and its buttons, while a notice with buttons is drawn.
  std::optional<vask_ui::AccessNode> notice_accessibility() const;
  /// Assistive technology pressed one of the notice's buttons.
  bool press_notice(const vask_ui::SemanticAction& action);
  bool needs_frame(TimePoint now) const { return bubble_.needs_frame(now); }
  std::optional<TimePoint> next_deadline(TimePoint now) const { return bubble_.next_deadline(now); }

 private:
  void confirm();
  /// Posts the command of the sheet's button `index`, drawn at `at`; the sheet stays open.
  void press_button(std::size_t index, vask_ui::Rect at);

  /// The labels of the notice's buttons; none without a notice.
  std::vector<std::string> notice_labels() const;
  std::optional<vask_ui::EventResult> notice_key(const vask_ui::KeyPress& key);
  void press_notice(std::size_t index);

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  std::optional<Sheet> sheet_;
  bool focus_request_ = false;
  std::uint64_t opened_ = 0;
  vask_ui::StatusBubble bubble_{std::chrono::seconds(1) + std::chrono::nanoseconds(900'000'000)};
  std::string last_status_text_;
  std::optional<std::size_t> other_view_items_;
  bool status_pinned_ = false;
  /// Where the last frame drew the pill and the notice's buttons.
  views::StatusPill pill_;
  /// The notice button that holds the keyboard, the one a press began on, the one under the
  /// pointer.
  std::optional<std::size_t> notice_focus_;
  std::optional<std::size_t> notice_pressed_;
  std::optional<std::size_t> notice_hovered_;
};

}  // namespace files::app
