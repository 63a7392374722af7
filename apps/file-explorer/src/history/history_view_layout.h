#pragma once

#include <algorithm>

#include "vask_ui/geometry.h"

/// Where the history screen puts its parts, shared by its input handling and its drawing.
namespace files::history {

inline constexpr float kHeaderHeight = 72;
inline constexpr float kTimelineHeading = 40;
inline constexpr float kRowHeight = 54;
inline constexpr float kOlderArea = 52;
inline constexpr float kDetailPadding = 24;
inline constexpr float kInfoLineHeight = 22;
inline constexpr std::size_t kInfoLines = 6;
inline constexpr float kContentLineHeight = 21;

struct HistoryGeometry {
  vask_ui::Rect root, header, timeline, list, detail, buttons, content;
};

/// The header across the top; below it the timeline (a third of the width, 240 to 380 units)
/// and the selected version's details with its buttons and the content box under them.
inline HistoryGeometry compute_geometry(vask_ui::Rect root, bool has_older) {
  HistoryGeometry g;
  g.root = root;
  g.header = {root.x0, root.y0, root.x1, root.y0 + kHeaderHeight};
  const float timeline_width = std::clamp(root.width() * 0.34f, 240.0f, 380.0f);
  g.timeline = {root.x0, g.header.y1, root.x0 + timeline_width, root.y1};
  g.list = {
      g.timeline.x0, g.timeline.y0 + kTimelineHeading, g.timeline.x1,
      std::max(g.timeline.y0 + kTimelineHeading, g.timeline.y1 - (has_older ? kOlderArea : 0))};
  g.detail = {g.timeline.x1 + 1, g.header.y1, root.x1, root.y1};
  const float info_top = g.detail.y0 + 20 + 30;
  const float buttons_top = info_top + static_cast<float>(kInfoLines) * kInfoLineHeight + 12;
  g.buttons = {g.detail.x0 + kDetailPadding, buttons_top, g.detail.x1 - kDetailPadding,
               buttons_top + 32};
  g.content = {g.detail.x0 + kDetailPadding, g.buttons.y1 + 16, g.detail.x1 - kDetailPadding,
               std::max(g.buttons.y1 + 16, g.detail.y1 - kDetailPadding)};
  return g;
}

inline vask_ui::Rect older_button_rect(const HistoryGeometry& g) {
  return {g.timeline.x0 + 16, g.timeline.y1 - kOlderArea + 10, g.timeline.x1 - 16,
          g.timeline.y1 - 10};
}

}  // namespace files::history
