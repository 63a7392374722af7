#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "history/history_session.h"
#include "history/history_texts.h"
#include "vask_ui/widget.h"
#include "vask_ui/widgets/button.h"
#include "views/history_view/history_view_layout.h"

/// The version history screen of one file: the timeline on the left (newest first, current
/// versions marked, older pages on request), the selected version on the right with its
/// details, its preview or its comparison with the current version, and the checked restore
/// with undo and redo. It covers the window while open. It draws and takes input only; what
/// it is asked to do beyond its own selection and scrolling it hands to its owner as a request.
namespace files::history {

/// What the user asked of the history screen that its owner carries out.
enum class ViewRequest : std::uint8_t { Close, Restore, Undo, Redo };

class HistoryView {
 public:
  HistoryView();

  /// Shows `session` (borrowed; nullptr hides the screen's content).
  void set_session(HistorySession* session);
  /// How authors are named: people and devices the identity directory knows by name.
  void set_names(identity::KeyNames names) { names_ = names; }
  /// The file's history as its folder listing read it (its open conflicts) and its content
  /// hash, for the conflict banner; called before every `sync`.
  void set_file(const collab_types::HistoryProjection* history,
                const collab_types::Digest* content_hash);

  /// Lays the screen out over `root` (window units) for this frame.
  void sync(const vask_ui::FrameContext& frame);
  void layout(vask_ui::Rect root);
  void draw(vask_ui::Canvas& canvas) const;
  /// Every event goes here while the screen is open.
  vask_ui::EventResult handle_event(const vask_ui::Event& event);
  /// The screen as one node named by its title; it asks for focus when it opens.
  vask_ui::AccessNode accessibility() const;
  std::vector<vask_ui::ControlResource> resources() const;
  bool take_control_invocation(const vask_ui::ControlInvocation& invocation);
  bool perform_semantic_action(const vask_ui::SemanticAction& action);

  /// The request of the last event, once.
  std::optional<ViewRequest> take_request();
  /// The title, "Version History — <file name>".
  std::string title() const;

  // Control ids, for automation.
  static constexpr std::string_view kBackId = "files.history_back";
  static constexpr std::string_view kOlderId = "files.history_older";
  static constexpr std::string_view kCompareId = "files.history_compare";
  static constexpr std::string_view kRestoreId = "files.history_restore";
  static constexpr std::string_view kUndoId = "files.history_undo";
  static constexpr std::string_view kRedoId = "files.history_redo";

 private:
  enum ButtonIndex : std::size_t { Back, Older, Compare, Restore, Undo, Redo, kButtonCount };
  /// The parts of the screen that take the keyboard, in Tab order.
  enum class Focus : std::uint8_t { Timeline, Button };

  void update_buttons();
  void activate(ButtonIndex index);
  bool button_shown(ButtonIndex index) const;
  vask_ui::EventResult handle_key(const vask_ui::KeyPress& key);
  vask_ui::EventResult handle_pointer(const vask_ui::Event& event);
  void step_focus(bool backwards);
  void focus_button(std::optional<ButtonIndex> index);
  void move_selection(std::ptrdiff_t delta);
  void select(std::size_t index);
  void reveal_selected();
  float list_content_height() const;
  std::optional<std::size_t> row_at(vask_ui::Point p) const;
  vask_ui::Rect row_rect(std::size_t index) const;

  void draw_header(vask_ui::Canvas& canvas) const;
  void draw_banner(vask_ui::Canvas& canvas) const;
  void draw_status(vask_ui::Canvas& canvas) const;
  /// What the line under the buttons says: that a restore runs, or how the last one went.
  std::optional<std::string> status_text() const;
  /// The banner's lines: the heading, the conflicts, the hint.
  std::vector<std::string> banner_lines() const;
  void draw_timeline(vask_ui::Canvas& canvas) const;
  void draw_row(vask_ui::Canvas& canvas, std::size_t index) const;
  void draw_detail(vask_ui::Canvas& canvas) const;
  void draw_content(vask_ui::Canvas& canvas) const;
  void draw_comparison(vask_ui::Canvas& canvas, vask_ui::Rect box) const;
  void draw_preview(vask_ui::Canvas& canvas, vask_ui::Rect box) const;
  void draw_message(vask_ui::Canvas& canvas, vask_ui::Rect box, const std::string& text) const;

  vask_ui::AccessNode timeline_accessibility() const;
  vask_ui::AccessNode content_accessibility() const;
  /// The lines the content box shows: the preview's or the comparison's, as drawn.
  std::vector<std::pair<std::string, DiffMark>> content_lines() const;

  HistorySession* session_ = nullptr;
  identity::KeyNames names_;
  std::optional<ConflictNotice> notice_;
  /// Drawing a button clears its redraw mark, so the screen draws them from its const paths.
  mutable std::array<vask_ui::Button, kButtonCount> buttons_;
  const vask_ui::Theme* theme_ = &vask_ui::Theme::light();
  HistoryGeometry g_;
  Focus focus_ = Focus::Timeline;
  std::optional<ButtonIndex> focused_button_;
  bool requests_focus_ = false;
  float list_offset_ = 0;
  float content_offset_ = 0;
  std::optional<ViewRequest> request_;
  /// The decoded preview image, wrapped for drawing once.
  mutable std::optional<std::pair<const thumbnail::RgbaImage*, vask_ui::Image>> image_;
};

}  // namespace files::history
