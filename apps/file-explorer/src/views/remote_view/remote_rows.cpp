/*
 * Draws and hit-tests the owning RemoteFolderView's entries, reading its view_ and selected_
 * directly as a friend instead of holding a copy. Rows are fixed 36-unit bands inset 12 from the
 * rect, so row_rect and row_at share one arithmetic and build_layout's height is entries×36+24. A
 * click selects through owner_.select; a second click on the same row within the multi-click
 * interval calls owner_.activate. With no rows to show, a placeholder sentence is drawn, and the
 * accessibility tree mirrors the same rows and placeholder.
 */
#include "views/remote_view/remote_rows.h"

#include <cmath>

#include "i18n/i18n.h"
#include "remote/account_view.h"
#include "sys/utf8.h"
#include "vask_ui/gesture.h"
#include "vask_ui/icons.h"
#include "vask_ui/text.h"
#include "views/remote_view/remote_folder_view.h"

namespace files::views {

using vask_ui::EventResult;

namespace {

constexpr float kInset = 12;
constexpr float kDetailWidth = 160;

// Fills the right-hand column: folders get a fixed label, files their formatted size, else the
// content type, else nothing.
std::string detail_of(const remote::RemoteEntry& entry) {
  if (entry.is_folder) return "Remote folder";
  if (entry.size) return i18n::format_bytes(*entry.size);
  return entry.content_type.value_or("");
}

}  // namespace

vask_ui::LayoutNode RemoteRows::build_layout(vask_ui::Size available) {
  const auto rows = static_cast<float>(owner_.view_.entries.size());
  // For example, 10 entries give 10×36 + 24 = 384 units for the scroll view to scroll over.
  return vask_ui::LayoutNode{
      .id = 0, .content_size = {available.width, rows * RemoteFolderView::kRowHeight + 2 * kInset}};
}

void RemoteRows::apply_layout(const vask_ui::LayoutResult& layout) {
  const vask_ui::Rect rect = layout.rect(0);
  // Only a moved or resized rect needs a redraw.
  if (rect != rect_) mark_dirty();
  rect_ = rect;
}

vask_ui::Rect RemoteRows::row_rect(std::size_t index) const {
  const float top = rect_.y0 + kInset + static_cast<float>(index) * RemoteFolderView::kRowHeight;
  return {rect_.x0 + kInset, top, rect_.x1 - kInset, top + RemoteFolderView::kRowHeight};
}

// Points in the side insets or above the first row miss. Otherwise index = floor((y−y0−12)/36), so
// y0+50 gives floor(38/36) = 1. Indexes past the last entry, including the bottom inset, also
// miss.
std::optional<std::size_t> RemoteRows::row_at(vask_ui::Point p) const {
  if (p.x < rect_.x0 + kInset || p.x > rect_.x1 - kInset || p.y < rect_.y0 + kInset) {
    return std::nullopt;
  }
  const auto index = static_cast<std::size_t>(
      std::floor((p.y - rect_.y0 - kInset) / RemoteFolderView::kRowHeight));
  if (index >= owner_.view_.entries.size()) return std::nullopt;
  return index;
}

// Loading shows the connecting label with an ellipsis, Failed shows the error text as given, and
// Listed shows a sentence only for an empty folder.
std::string RemoteRows::placeholder() const {
  const RemoteView& v = owner_.view_;
  switch (v.phase) {
    case RemoteView::Phase::Loading:
      return std::string(*remote::state_label(remote::AccountState::Connecting)) + "…";
    case RemoteView::Phase::Failed:
      return v.error;
    case RemoteView::Phase::Listed:
      return v.entries.empty() ? "This remote folder is empty." : "";
  }
  return {};
}

void RemoteRows::draw(vask_ui::Canvas& canvas) {
  const vask_ui::Theme& t = theme();
  if (std::string text = placeholder(); !text.empty()) {
    const vask_ui::TextStyle style{t.font_size};
    // Centred in what is visible of the list, not in its whole length.
    const vask_ui::Rect visible = rect_.intersect(canvas.clip_bounds());
    // The text is elided to the visible width less 48 and centred by its measured width capped the
    // same way, 48 below the visible top.
    const auto size = vask_ui::TextRenderer::shared().measure(text, style);
    canvas.draw_text(
        vask_ui::elide_end(text, style, visible.width() - 48), style,
        {visible.center().x - std::min(size.width, visible.width() - 48) / 2, visible.y0 + 48},
        t.text_secondary);
  }
  const vask_ui::Rect clip = canvas.clip_bounds();
  const std::size_t count = owner_.view_.entries.size();
  // Only the rows in sight: a folder of 512 entries costs what a screenful costs.
  const float first = std::max(0.0f, (clip.y0 - rect_.y0 - kInset) / RemoteFolderView::kRowHeight);
  for (auto i = static_cast<std::size_t>(first); i < count; ++i) {
    if (row_rect(i).y0 > clip.y1) break;
    draw_row(canvas, i);
  }
  mark_drawn();
}

void RemoteRows::draw_row(vask_ui::Canvas& canvas, std::size_t index) const {
  using vask_ui::chrome::shell::selection_tier;
  using vask_ui::chrome::shell::SelectionTier;
  const vask_ui::Theme& t = theme();
  const remote::RemoteEntry& entry = owner_.view_.entries[index];
  const vask_ui::Rect row = row_rect(index);
  // The selected row gets a rounded background drawn under its icon and text.
  if (owner_.selected_ == index) {
    canvas.fill_rounded_rect(row, t.corner_radius - 2, selection_tier(t, SelectionTier::Selected));
  }
  const vask_ui::Rect icon = vask_ui::Rect::from_xywh(row.x0 + 10, row.center().y - 9, 18, 18);
  vask_ui::icons::draw_icon(canvas, vask_ui::icons::icon_for_name(entry.name, entry.is_folder),
                            icon, entry.is_folder ? t.accent : t.text_secondary, 1.5f);
  const vask_ui::TextStyle style{t.font_size};
  // The detail column ends 10 before the row's right edge and starts 160 before it. The name gets
  // what lies between the icon and 12 before the detail column.
  const vask_ui::Rect detail{row.x1 - kDetailWidth, row.y0, row.x1 - 10, row.y1};
  const vask_ui::Rect name{icon.x1 + 10, row.y0, detail.x0 - 12, row.y1};
  auto& text = vask_ui::TextRenderer::shared();
  // The server chose the name: what it holds is shown, never obeyed.
  text.draw_text_in(canvas, vask_ui::elide_end(sys::visible_text(entry.name), style, name.width()),
                    style, name, t.text);
  text.draw_text_in(canvas, vask_ui::elide_end(detail_of(entry), style, detail.width()), style,
                    detail, t.text_secondary);
}

EventResult RemoteRows::handle_event(const vask_ui::Event& event) {
  const auto* press = std::get_if<vask_ui::PointerPress>(&event);
  // Only primary presses are taken. A press outside every row clears the selection.
  if (press == nullptr || press->button != vask_ui::PointerButton::Primary) {
    return EventResult::Ignored;
  }
  auto index = row_at(press->position);
  if (!index) {
    owner_.select(std::nullopt);
    return EventResult::Handled;
  }
  const auto now = vask_ui::ui_clock::now();
  // A double click needs two presses on the same row within the multi-click interval. After
  // activating, last_click_ is cleared, so a third quick press starts a new pair instead of
  // opening again.
  const bool second = last_click_ && last_click_->index == *index &&
                      now - last_click_->at <= vask_ui::gesture::multi_click_interval();
  // select runs before activate, so the row being opened or downloaded is the selected one.
  owner_.select(*index);
  if (second) {
    last_click_.reset();
    owner_.activate(*index);
  } else {
    last_click_ = Click{*index, now};
  }
  return EventResult::Handled;
}

vask_ui::AccessNode RemoteRows::accessibility() const {
  vask_ui::AccessNode list{.role = vask_ui::AccessRole::List,
                           .name = "Remote folder",
                           .value = placeholder(),
                           .bounds = rect_};
  const auto& entries = owner_.view_.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    vask_ui::AccessNode row{.role = vask_ui::AccessRole::ListItem,
                            .name = sys::visible_text(entries[i].name),
                            .description = detail_of(entries[i]),
                            .bounds = row_rect(i)};
    row.states.selected = owner_.selected_ == i;
    // Positions are 1-based: the third of 5 entries reports 3 of 5. Names pass through the same
    // visible_text as the drawn rows.
    row.position_in_set = static_cast<int>(i) + 1;
    row.set_size = static_cast<int>(entries.size());
    list.children.push_back(std::move(row));
  }
  return list;
}

vask_ui::CursorShape RemoteRows::cursor_shape(vask_ui::Point position) const {
  // The pointer cursor shows only over a row that row_at hits.
  return row_at(position) ? vask_ui::CursorShape::Pointer : vask_ui::CursorShape::Arrow;
}

}  // namespace files::views
