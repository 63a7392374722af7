#pragma once

#include <optional>

#include "vask_ui/clock.h"
#include "vask_ui/widgets/widget_base.h"

namespace files::views {

class RemoteFolderView;

/// The rows of the remote folder view, inside its scroll view: one row per entry, or the
/// sentence that stands for them (connecting, the failure, an empty folder). A click selects, a
/// double click opens a folder or downloads a file.
class RemoteRows final : public vask_ui::WidgetBase {
 public:
  explicit RemoteRows(RemoteFolderView& owner) : owner_(owner) {}

  vask_ui::LayoutNode build_layout(vask_ui::Size available) override;
  void apply_layout(const vask_ui::LayoutResult& layout) override;
  void draw(vask_ui::Canvas& canvas) override;
  vask_ui::EventResult handle_event(const vask_ui::Event& event) override;
  vask_ui::AccessNode accessibility() const override;
  vask_ui::CursorShape cursor_shape(vask_ui::Point position) const override;
  void changed() const { mark_dirty(); }

  vask_ui::Rect row_rect(std::size_t index) const;
  std::optional<std::size_t> row_at(vask_ui::Point p) const;

 private:
  /// The sentence shown instead of rows, or empty when there are rows.
  std::string placeholder() const;
  void draw_row(vask_ui::Canvas& canvas, std::size_t index) const;

  RemoteFolderView& owner_;
  vask_ui::Rect rect_;
  struct Click {
    std::size_t index;
    vask_ui::ui_clock::TimePoint at;
  };
  std::optional<Click> last_click_;
};

}  // namespace files::views
