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
inline constexpr float kBannerLineHeight = 20;
inline constexpr float kStatusLineHeight = 20;
inline constexpr std::size_t kStatusLines = 2;

struct HistoryGeometry {
  vask_ui::Rect root, header, banner, timeline, list, detail, buttons, status, content;
};

/// What the screen shows besides the timeline and the selected version.
struct HistoryParts {
  /// The button that reads older versions, under the timeline.
  bool has_older = false;
  /// The lines of the conflict banner under the header; 0: no banner.
  std::size_t banner_lines = 0;
  /// A line under the buttons saying how the last restore went (or that one runs).
  bool status = false;
};

/// The header across the top, the conflict banner under it when there is one; below them the
/// timeline (a third of the width, 240 to 380 units) and the selected version's details with
/// its buttons, the restore's status and the content box under them.
inline HistoryGeometry compute_geometry(vask_ui::Rect root, const HistoryParts& parts) {
  HistoryGeometry g;
  g.root = root;
  g.header = {root.x0, root.y0, root.x1, root.y0 + kHeaderHeight};
  const float banner =
      parts.banner_lines == 0 ? 0 : 20 + static_cast<float>(parts.banner_lines) * kBannerLineHeight;
  g.banner = {root.x0, g.header.y1, root.x1, std::min(root.y1, g.header.y1 + banner)};
  const float timeline_width = std::clamp(root.width() * 0.34f, 240.0f, 380.0f);
  g.timeline = {root.x0, g.banner.y1, root.x0 + timeline_width, std::max(g.banner.y1, root.y1)};
  g.list = {g.timeline.x0, g.timeline.y0 + kTimelineHeading, g.timeline.x1,
            std::max(g.timeline.y0 + kTimelineHeading,
                     g.timeline.y1 - (parts.has_older ? kOlderArea : 0))};
  g.detail = {g.timeline.x1 + 1, g.timeline.y0, root.x1, g.timeline.y1};
  const float info_top = g.detail.y0 + 20 + 30;
  const float buttons_top = info_top + static_cast<float>(kInfoLines) * kInfoLineHeight + 12;
  g.buttons = {g.detail.x0 + kDetailPadding, buttons_top, g.detail.x1 - kDetailPadding,
               buttons_top + 32};
  const float status = static_cast<float>(kStatusLines) * kStatusLineHeight + 4;
  g.status = {g.buttons.x0, g.buttons.y1 + 10, g.buttons.x1,
              g.buttons.y1 + 10 + (parts.status ? status : 0)};
  const float content_top = parts.status ? g.status.y1 : g.buttons.y1 + 16;
  g.content = {g.detail.x0 + kDetailPadding, content_top, g.detail.x1 - kDetailPadding,
               std::max(content_top, g.detail.y1 - kDetailPadding)};
  return g;
}

inline vask_ui::Rect older_button_rect(const HistoryGeometry& g) {
  return {g.timeline.x0 + 16, g.timeline.y1 - kOlderArea + 10, g.timeline.x1 - 16,
          g.timeline.y1 - 10};
}

}  // namespace files::history
