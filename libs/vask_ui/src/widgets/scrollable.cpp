/*
 * Shows one content widget through a vertical viewport and keeps the scroll offset in a
 * ScrollMemory under a string key rather than in the widget, so a new Scrollable with the same key
 * and memory starts at the stored position. layout_content lays the content out at its measured
 * height, never less than the viewport's, and shifts it up by the offset; set_offset clamps,
 * stores and reruns it. When scrollable() holds, a bar on the right lets the thumb be dragged, and
 * a press on the track pages by kPageFraction of the viewport. Events reach the bar first, then
 * the content, and only what the content leaves unhandled scrolls by wheel or Page keys.
 */
#include "vask_ui/widgets/scrollable.h"

#include <algorithm>

namespace vask_ui {
namespace {

constexpr float kBarWidth = 10;
constexpr float kBarInset = 2;
constexpr float kMinThumb = 24;
// A page keeps a little of the previous one in view so the reader does not lose the line.
constexpr float kPageFraction = 0.9f;

}  // namespace

ScrollMemory& ScrollMemory::shared() {
  // A function-local static, created on first use and shared by every caller of shared().
  static ScrollMemory memory;
  return memory;
}

float ScrollMemory::offset(std::string_view key) const {
  auto it = offsets_.find(key);
  // An unknown key reads as 0, the top.
  return it == offsets_.end() ? 0 : it->second;
}

void ScrollMemory::set(std::string_view key, float offset) {
  auto it = offsets_.find(key);
  if (it == offsets_.end()) {
    // A std::string copy of the key is made only for a new entry.
    offsets_.emplace(std::string(key), offset);
  } else {
    it->second = offset;
  }
}

Scrollable::Scrollable(std::string key, WidgetSlot content, ScrollMemory& memory)
    : key_(std::move(key)), content_(std::move(content)), memory_(memory) {}

void Scrollable::set_content(WidgetSlot content) {
  content_ = std::move(content);
  clear_child_rects();
  mark_dirty();
}

std::vector<Widget*> Scrollable::children() const {
  if (!content_) return {};
  return {content_.get()};
}

float Scrollable::offset() const {
  return memory_.offset(key_);
}

float Scrollable::max_offset() const {
  // Example: content 1200 high in a viewport 500 high gives 700. Content shorter than the viewport
  // gives 0.
  return std::max(0.0f, content_height_ - viewport_.height());
}

void Scrollable::set_offset(float offset) {
  float clamped = std::clamp(offset, 0.0f, max_offset());
  // Returns early only when both the stored offset and the content's laid-out position already
  // match, so a stale content rect is still corrected.
  if (clamped == memory_.offset(key_) && content_rect_.y0 == viewport_.y0 - clamped) return;
  memory_.set(key_, clamped);
  layout_content();
  mark_dirty();
}

void Scrollable::reveal(float top, float bottom) {
  // Makes the smallest move that brings the span from top to bottom into view, in content
  // coordinates. Example: with a view of 500, offset 0 and a span from 600 to 650, at becomes 150.
  // When the span is taller than the view, the top is applied last, so it wins.
  float view = viewport_.height();
  float at = offset();
  if (bottom - at > view) at = bottom - view;
  if (top < at) at = top;
  set_offset(at);
}

LayoutNode Scrollable::build_layout(Size) {
  return LayoutNode{.id = 0, .style = {.grow = 1, .shrink = 1}};
}

void Scrollable::apply_layout(const LayoutResult& layout) {
  viewport_ = layout.rect(0);
  layout_content();
}

void Scrollable::layout_content() {
  clear_child_rects();
  if (!content_) {
    content_height_ = 0;
    content_rect_ = {};
    return;
  }
  LayoutNode tree = content_->build_layout(viewport_.size());
  // Because the content is never shorter than the viewport, short content fills the viewport and
  // max_offset is 0.
  content_height_ = std::max(measure_layout(tree).height, viewport_.height());
  // The stored offset is clamped again at every layout, in case the content or the viewport
  // shrank. The clamped value is written back.
  float at = std::clamp(memory_.offset(key_), 0.0f, max_offset());
  memory_.set(key_, at);
  content_rect_ =
      Rect{viewport_.x0, viewport_.y0 - at, viewport_.x1, viewport_.y0 - at + content_height_};
  content_->apply_layout(compute_layout(tree, content_rect_));
  // The child's registered rect is the viewport, not the full content rect.
  set_child_rect(content_.get(), viewport_);
}

Rect Scrollable::scroll_bar_rect() const {
  if (!scrollable()) return {};
  return Rect{viewport_.x1 - kBarWidth - kBarInset, viewport_.y0 + kBarInset,
              viewport_.x1 - kBarInset, viewport_.y1 - kBarInset};
}

Rect Scrollable::thumb_rect() const {
  Rect track = scroll_bar_rect();
  if (track.is_empty()) return {};
  // The thumb's length follows the visible fraction, between kMinThumb and the track's height.
  // Example: a track of 496 with a viewport of 500 and content of 2000 gives 124, and the top
  // moves across the remaining 372 in step with offset / max_offset.
  float length = std::max(kMinThumb, track.height() * viewport_.height() / content_height_);
  length = std::min(length, track.height());
  float travel = track.height() - length;
  float top = track.y0 + (max_offset() > 0 ? travel * offset() / max_offset() : 0);
  return Rect{track.x0, top, track.x1, top + length};
}

bool Scrollable::scroll_by(float delta) {
  float before = offset();
  set_offset(before + delta);
  // Reports whether the offset actually changed. At an edge the caller returns Ignored.
  return offset() != before;
}

std::optional<EventResult> Scrollable::handle_bar_pointer(const Event& event) {
  if (const auto* press = std::get_if<PointerPress>(&event)) {
    if (press->button == PointerButton::Primary && scroll_bar_rect().contains(press->position)) {
      Rect thumb = thumb_rect();
      // A press on the thumb starts a drag from the current y and offset. A press on the track
      // above or below the thumb pages by 90% of the viewport towards that side.
      if (thumb.contains(press->position)) {
        dragging_ = true;
        drag_start_y_ = press->position.y;
        drag_start_offset_ = offset();
      } else {
        float page = viewport_.height() * kPageFraction;
        scroll_by(press->position.y < thumb.y0 ? -page : page);
      }
      mark_dirty();
      return EventResult::Handled;
    }
  }
  if (const auto* move = std::get_if<PointerMove>(&event)) {
    if (dragging_) {
      Rect track = scroll_bar_rect();
      float travel = track.height() - thumb_rect().height();
      if (travel > 0) {
        // The pointer's travel is scaled by max_offset / travel, so moving the thumb over its
        // whole travel covers the whole scroll range. Example: with a travel of 372 and a max of
        // 1488, moving 10 down adds 40 to the offset.
        set_offset(drag_start_offset_ + (move->position.y - drag_start_y_) * max_offset() / travel);
      }
      return EventResult::Handled;
    }
    // Hover widens the bar in draw. A move over the bar is consumed and not routed to the content.
    bool over = scroll_bar_rect().contains(move->position);
    if (over != bar_hovered_) {
      bar_hovered_ = over;
      mark_dirty();
    }
    if (over) return EventResult::Handled;
  }
  if (const auto* release = std::get_if<PointerRelease>(&event)) {
    if (dragging_ && release->button == PointerButton::Primary) {
      dragging_ = false;
      mark_dirty();
      return EventResult::Handled;
    }
  }
  // A PointerLeave clears hover but is not consumed, so it still reaches the content.
  if (std::holds_alternative<PointerLeave>(event) && bar_hovered_) {
    bar_hovered_ = false;
    mark_dirty();
  }
  return std::nullopt;
}

EventResult Scrollable::scroll_for_input(const Event& event, EventResult routed) {
  if (const auto* wheel = std::get_if<Wheel>(&event)) {
    // Scrolling is vertical only. A wheel with no dy, or outside the viewport, is left unhandled.
    if (wheel->dy == 0 || !viewport_.contains(wheel->position)) return EventResult::Ignored;
    // Turning the wheel away from the user scrolls towards the top.
    float delta = wheel->unit == WheelUnit::Lines ? -wheel->dy * kLineStep : -wheel->dy;
    return scroll_by(delta) ? EventResult::Handled : EventResult::Ignored;
  }
  if (const auto* key = std::get_if<KeyPress>(&event)) {
    // With primary or alt held, the content's own result stands.
    if (key->modifiers.primary || key->modifiers.alt) return routed;
    float page = viewport_.height() * kPageFraction;
    if (key->key == Key::PageDown)
      return scroll_by(page) ? EventResult::Handled : EventResult::Ignored;
    if (key->key == Key::PageUp)
      return scroll_by(-page) ? EventResult::Handled : EventResult::Ignored;
  }
  return routed;
}

EventResult Scrollable::handle_event(const Event& event) {
  focus_visibility::note(event);
  // The bar wins over the content, so a press on the bar never reaches a child below it.
  if (auto on_bar = handle_bar_pointer(event)) return *on_bar;
  EventResult result = route(event);
  if (result == EventResult::Handled) return result;
  return scroll_for_input(event, result);
}

void Scrollable::draw(Canvas& canvas) {
  if (content_) {
    canvas.push_clip(viewport_);
    content_->draw(canvas);
    canvas.pop_clip();
  }
  Rect thumb = thumb_rect();
  if (!thumb.is_empty()) {
    const Theme& t = theme();
    bool wide = bar_hovered_ || dragging_;
    Rect track = scroll_bar_rect();
    // Hovered or dragging draws a faint track and a wider, darker thumb. Otherwise the thumb is
    // thin, inset 3 on the left and 1 on the right.
    if (wide) canvas.fill_rounded_rect(track, track.width() / 2, t.text.with_alpha(0.06f));
    float inset = wide ? 1.5f : 3;
    Rect shown{thumb.x0 + inset, thumb.y0, thumb.x1 - (wide ? 1.5f : 1), thumb.y1};
    float alpha = dragging_ ? 0.55f : wide ? 0.42f : 0.30f;
    canvas.fill_rounded_rect(shown, shown.width() / 2, t.text.with_alpha(alpha));
  }
  mark_drawn();
}

CursorShape Scrollable::cursor_shape(Point position) const {
  // The arrow cursor holds for the whole drag, even after the pointer leaves the bar.
  if (dragging_ || scroll_bar_rect().contains(position)) return CursorShape::Arrow;
  return Container::cursor_shape(position);
}

AccessNode Scrollable::own_access_node() const {
  AccessNode node;
  node.role = AccessRole::Pane;
  node.bounds = viewport_;
  return node;
}

}  // namespace vask_ui
