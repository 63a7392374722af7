#include <algorithm>
#include <cmath>

#include "vask_ui/launch.h"

namespace vask_ui {
namespace {

// The share of the free area a new window takes at most, so its frame, title bar and edges
// stay on screen wherever the window manager places it.
constexpr float kShare = 0.9f;
// What a window manager's frame adds at most beyond the window: side borders, and a title
// bar with the bottom border.
constexpr Size kFrame{16, 48};

float fit_side(float wanted, float available, float frame) {
  if (available <= 0) return wanted;
  const float limit = std::floor(std::min(available * kShare, available - frame));
  return std::clamp(std::floor(wanted), 1.0f, std::max(1.0f, limit));
}

}  // namespace

Size first_window_size(Size wanted, Size available) {
  return {fit_side(wanted.width, available.width, kFrame.width),
          fit_side(wanted.height, available.height, kFrame.height)};
}

}  // namespace vask_ui
