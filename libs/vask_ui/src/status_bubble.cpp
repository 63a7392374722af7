/*
 * A status pill that appears at full opacity when poked, holds for hold_, then fades linearly over
 * kFadeDuration, and stays opaque while the pointer is over it. next_deadline gives a single
 * wake-up at the end of the hold, and needs_frame is true only during the fade, when every frame
 * changes alpha. pill_size and draw_pill measure and paint the pill with the shared text renderer.
 */
#include "vask_ui/status_bubble.h"

#include <algorithm>
#include <cmath>

#include "vask_ui/text.h"

namespace vask_ui {
namespace {

constexpr float kPadX = 14;
constexpr float kPadY = 6;
constexpr float kMinHeight = 28;

}  // namespace

void StatusBubble::poke(TimePoint now) {
  shown_at_ = now;
}

void StatusBubble::set_hover(bool hovered, TimePoint now) {
  // Leaving the bubble gives the reader the whole hold time again instead of fading at once.
  if (hovered_ && !hovered && shown_at_) shown_at_ = now;
  hovered_ = hovered;
}

float StatusBubble::alpha(TimePoint now) const {
  if (!shown_at_) return 0;
  if (hovered_) return 1;
  auto elapsed = now - *shown_at_;
  // Hovering returns above, so time spent hovered is not counted here; set_hover restarts the hold
  // on leave.
  if (elapsed < hold_) return 1;
  auto fading = elapsed - hold_;
  if (fading >= kFadeDuration) return 0;
  using Seconds = std::chrono::duration<float>;
  // Example: halfway through the fade, alpha is 1 - 0.5 = 0.5.
  return 1 - std::chrono::duration_cast<Seconds>(fading).count() /
                 std::chrono::duration_cast<Seconds>(kFadeDuration).count();
}

bool StatusBubble::needs_frame(TimePoint now) const {
  if (!shown_at_ || hovered_) return false;
  auto elapsed = now - *shown_at_;
  return elapsed >= hold_ && elapsed < hold_ + kFadeDuration;
}

std::optional<TimePoint> StatusBubble::next_deadline(TimePoint now) const {
  if (!shown_at_ || hovered_) return std::nullopt;
  TimePoint hold_end = *shown_at_ + hold_;
  // Once the hold is over no deadline is returned, because needs_frame drives the fade frames.
  if (now < hold_end) return hold_end;
  return std::nullopt;
}

Size StatusBubble::pill_size(std::string_view text, float font_size) {
  TextMetrics m = TextRenderer::shared().measure(text, TextStyle{font_size});
  // The height is at least kMinHeight, and both sides are rounded up to whole pixels.
  return {std::ceil(m.width + 2 * kPadX), std::ceil(std::max(kMinHeight, m.height + 2 * kPadY))};
}

void StatusBubble::draw_pill(Canvas& canvas, Rect rect, std::string_view text, float font_size,
                             const Theme& theme, float alpha, float trailing) {
  if (alpha <= 0 || rect.is_empty()) return;
  surface::PanelStyle style = chrome::shell::card(theme);
  // A radius of half the height makes the ends fully round.
  style.radius = rect.height() / 2;
  style.fill = style.fill.with_alpha(alpha);
  style.edge = style.edge.with_alpha(alpha);
  style.shadow = style.shadow.with_alpha(alpha * 0.7f);
  style.shadow_blur = 10;
  style.shadow_offset = {0, 2};
  surface::draw_panel(canvas, rect, style);
  TextStyle body{font_size};
  // trailing reserves room at the right end. The text is elided to fit inside the padding minus
  // that room, and the box's right edge is pulled in by it but never past its left edge.
  std::string shown = elide_end(text, body, rect.width() - 2 * kPadX - trailing);
  Rect box = rect.inset(Insets::symmetric(kPadX, 0));
  box.x1 = std::max(box.x0, box.x1 - trailing);
  TextRenderer::shared().draw_text_in(canvas, shown, body, box, theme.text.with_alpha(alpha));
}

}  // namespace vask_ui
