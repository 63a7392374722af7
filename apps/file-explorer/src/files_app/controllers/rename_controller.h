#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_ui/canvas.h"
#include "vask_ui/event.h"
#include "vask_ui/frame.h"
#include "vask_ui/widgets/text_input.h"

/// The inline rename: a text field laid over the label of the entry being renamed. While it is
/// open the folder is not re-checked (the entry must keep its index), the keyboard table is off,
/// Enter commits, Escape cancels and a press anywhere else commits.
namespace files::app {

/// Where the field goes: the label rectangle the file view reported, and the visible part of
/// the view that clips it (window units). Empty while the entry is out of sight.
struct RenameGeometry {
  std::optional<vask_ui::Rect> label;
  vask_ui::Rect viewport;
};

class RenameController {
 public:
  /// `reveal` selects nothing: it scrolls an entry into sight and lays the view out again, so
  /// that the field lands on the label.
  explicit RenameController(WindowContext& window);

  Outcome handle(const command::BeginRename&);
  Outcome handle(const command::RenameCreated& c);
  Outcome handle(const command::CommitRename&);
  Outcome handle(const command::CancelRename&);

  bool active() const { return rename_.has_value(); }
  /// The entry under rename (an index into the visible entries).
  std::optional<std::size_t> index() const {
    return rename_ ? std::optional(rename_->index) : std::nullopt;
  }
  const vask_ui::TextInput& input() const { return input_; }

  /// Keys and presses while the field is open: Escape, Enter and a press elsewhere post their
  /// commands; nullopt when the event is not the field's.
  std::optional<vask_ui::EventResult> route(const vask_ui::Event& event,
                                            const RenameGeometry& geometry);
  void sync(const vask_ui::FrameContext& frame);
  void draw(vask_ui::Canvas& canvas, const RenameGeometry& geometry);
  vask_ui::AccessNode accessibility() const { return input_.accessibility(); }
  bool needs_redraw() const { return rename_ && input_.needs_redraw(); }
  std::optional<vask_ui::TimePoint> next_wake_deadline() const;
  std::optional<vask_ui::Rect> caret() const;

 private:
  struct InlineRename {
    std::size_t index;
    /// The field's text as last edited (copied from the field at every sync).
    std::string text;
  };

  Outcome begin();
  Outcome cancel();
  Outcome commit();

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  WindowContext& window_;
  vask_ui::TextInput input_;
  std::optional<InlineRename> rename_;
  // The load the rename began in; a newly opened folder ends it.
  std::uint64_t generation_ = 0;
};

}  // namespace files::app
