/*
 * Shows the folder's entries as a grid of tiles or a list with a sticky column header, in content
 * coordinates, and turns pointer and key input into commands on the state's command queue instead
 * of acting on them. The window pushes a FileViewState with update; build_layout sizes the view
 * from the row or tile geometry, apply_layout/place store the bounds and geometry, and
 * set_viewport gives the visible rect and the offset to window coordinates. Each draw walks only
 * the visible range: it reports the item's region and any drop target, paints selection, icon or
 * preview, badges and label, and records where a rename field goes. Accessibility uses the same
 * visible range plus a callback for any other row.
 */
#include "views/file_view/file_view.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "model/collab_a11y.h"
#include "model/collab_state.h"
#include "vask_ui/icons.h"
#include "vask_ui/text.h"
#include "views/file_view/badge.h"

namespace files::views {

using vask_ui::Color;
using vask_ui::Rect;
using vask_ui::TextRenderer;
using vask_ui::TextStyle;
namespace icons = vask_ui::icons;
namespace shell = vask_ui::chrome::shell;

namespace {

// Fallback for a value outside the listed columns.
std::string_view column_label_id(ListColumn column) {
  switch (column) {
    case ListColumn::Name:
      return "files-column-name";
    case ListColumn::Size:
      return "files-column-size";
    case ListColumn::Modified:
      return "files-column-modified";
  }
  return "files-column-name";
}

std::optional<model::SortKey> column_key(ListColumn column) {
  switch (column) {
    case ListColumn::Name:
      return model::SortKey::Name;
    case ListColumn::Size:
      return model::SortKey::Size;
    case ListColumn::Modified:
      return model::SortKey::Modified;
  }
  return std::nullopt;
}

}  // namespace

// zoom_ is read from state_ after the move into it, not from the moved-from argument.
FileView::FileView(FileViewState state)
    : state_(std::move(state)), zoom_(zoom_factor(state_.zoom_step)) {}

// Only zoom_ is refreshed here; grid_ and list_ are recomputed in place, so a new zoom step shows
// after the next layout.
void FileView::update(FileViewState state) {
  state_ = std::move(state);
  zoom_ = zoom_factor(state_.zoom_step);
}

// A state with no theme draws with the light theme.
const vask_ui::Theme& FileView::theme() const {
  return state_.theme != nullptr ? *state_.theme : vask_ui::Theme::light();
}

// Height is content height plus bottom_room; the list geometry gets a left edge of 0 because only
// its height is used here.
vask_ui::Size FileView::measure(float available_width) const {
  const std::size_t count = state_.entries.size();
  if (is_grid()) {
    auto g = GridGeometry::compute(available_width, zoom_, state_.scale);
    return {available_width, g.content_height(count) + state_.bottom_room};
  }
  auto l = ListGeometry::compute(0, available_width, zoom_, state_.scale);
  return {available_width, l.content_height(count) + state_.bottom_room};
}

vask_ui::LayoutNode FileView::build_layout(vask_ui::Size available) {
  vask_ui::Size size = measure(available.width);
  return vask_ui::LayoutNode{.id = kLayoutId,
                             .style = {.width = vask_ui::Dimension::points(size.width),
                                       .height = vask_ui::Dimension::points(size.height)}};
}

void FileView::apply_layout(const vask_ui::LayoutResult& layout) {
  place(layout.rect(kLayoutId));
}

// Until set_viewport is called the whole view counts as visible, so the first draw and hit tests
// still work.
void FileView::place(Rect bounds) {
  bounds_ = bounds;
  grid_ = GridGeometry::compute(bounds.width(), zoom_, state_.scale);
  list_ = ListGeometry::compute(bounds.x0, bounds.x1, zoom_, state_.scale);
  if (visible_.is_empty()) visible_ = bounds;
}

// visible is in content coordinates; content_to_window is the offset that to_window adds.
void FileView::set_viewport(Rect visible, vask_ui::Point content_to_window) {
  visible_ = visible;
  offset_ = content_to_window;
}

Rect FileView::to_window(Rect r) const {
  return r.translated(offset_.x, offset_.y);
}

// Content coordinates; callers convert with to_window when they need window space.
Rect FileView::item_rect(std::size_t index) const {
  if (is_grid()) return grid_.cell_rect(index, bounds_.x0, bounds_.y0);
  return list_.row_rect(index, bounds_.y0);
}

// The header's top follows the visible top once the view is scrolled past it. With bounds starting
// at 100 and the visible area at 400, the header sits at 400.
Rect FileView::column_rect(ListColumn column) const {
  float header_top = std::max(bounds_.y0, visible_.y0);
  return list_.column_rect(column, header_top);
}

// Left, right or above the view misses; the geometry handles points past the last item, given the
// count. Points are made relative to the view's top-left before the lookup.
std::optional<std::size_t> FileView::hit_test(float x, float y) const {
  if (x < bounds_.x0 || x >= bounds_.x1 || y < bounds_.y0) return std::nullopt;
  const std::size_t count = state_.entries.size();
  if (is_grid()) return grid_.hit_test(x - bounds_.x0, y - bounds_.y0, count);
  // The sticky header covers the rows under it while the list is scrolled.
  float header_top = std::max(bounds_.y0, visible_.y0);
  if (y < header_top + list_.header_height) return std::nullopt;
  return list_.hit_test(y - bounds_.y0, count);
}

// Reports the item's window rect under an id built from its name. A folder becomes a drop target
// only when its whole rect lies inside the visible range, since both rects are in content
// coordinates.
void FileView::register_item(std::size_t index, Rect rect) {
  const model::FileEntry& entry = state_.entries[index];
  Rect window_rect = to_window(rect);
  vask_ui::regions::current().report(vask_ui::regions::file_row_id(entry.name), window_rect);
  // Folders cut off by the edge of the view are no drop targets: the user cannot see where
  // the drop would go.
  if (entry.is_dir && state_.drop_targets && rect.y0 >= visible_.y0 && rect.y1 <= visible_.y1) {
    state_.drop_targets->push_back({entry.path, window_rect});
  }
}

// The per-frame outputs (drop targets, rename rect, preview counters, the preview budget) are
// reset before the empty-bounds return, so nothing stale outlives a frame that draws nothing.
void FileView::draw(vask_ui::Canvas& canvas) {
  if (state_.drop_targets) state_.drop_targets->clear();
  rename_rect_.reset();
  previews_drawn_ = 0;
  previews_put_off_ = 0;
  images_.begin_frame(kNewPreviewsPerFrame, std::chrono::steady_clock::now() + kNewPreviewTime);
  if (bounds_.is_empty()) return;
  if (is_grid()) {
    draw_grid(canvas);
  } else {
    draw_list(canvas);
  }
}

// Selected items get the Selected fill. The primary item, when unselected with focus_visible, gets
// the SelectedFocused fill and a 60% focus ring inset by 1. Hover shows only when neither applies.
// The 2-wide focus ring is added whenever the view has focus and the item is primary, its radius
// capped at half the rect's shorter side.
void FileView::draw_selection(vask_ui::Canvas& canvas, std::size_t index, Rect rect) {
  const auto& th = theme();
  bool selected = state_.selection.is_selected(index);
  bool primary = state_.selection.primary() == index;
  bool hovered = pointer_ && rect.contains(*pointer_);
  float radius = 8 * zoom_;
  if (selected || (primary && state_.focus_visible)) {
    auto tier = selected ? shell::SelectionTier::Selected : shell::SelectionTier::SelectedFocused;
    canvas.fill_rounded_rect(rect, radius, shell::selection_tier(th, tier));
    if (!selected)
      canvas.stroke_rounded_rect(rect.inset(1), radius, th.focus_ring.with_alpha(0.6f), 1);
  } else if (hovered) {
    canvas.fill_rounded_rect(rect, radius, shell::selection_tier(th, shell::SelectionTier::Hover));
  }
  if (has_focus_ && primary) {
    float r = std::min(8.0f, std::min(rect.width(), rect.height()) / 2);
    canvas.stroke_rounded_rect(rect, r, th.focus_ring, 2);
  }
}

// False sends the caller to its fallback icon; folders never get previews. A preview the image
// cache does not draw this frame is counted as put off.
bool FileView::draw_preview(vask_ui::Canvas& canvas, const model::FileEntry& entry, Rect rect,
                            float radius, Color edge) {
  if (state_.previews == nullptr || entry.is_dir) return false;
  std::optional<Preview> preview = state_.previews->preview(entry);
  if (!preview || preview->image.is_null()) return false;
  if (!images_.draw_preview(canvas, *preview, rect, radius, edge)) {
    ++previews_put_off_;
    return false;
  }
  ++previews_drawn_;
  return true;
}

// Diameter is 62% of the icon with a floor of 9: an 18-wide list icon gives 11.16, a 59.8-wide
// tile icon 37.08. Stroke is 1.5 times the zoom but never under 1.5. The shared badge is drawn
// first, so the state badge overlaps it where they meet.
void FileView::draw_badge_for(vask_ui::Canvas& canvas, const model::FileEntry& entry, Rect icon) {
  const float d = std::max(9.0f, 0.62f * icon.width());
  // Where the content is sits on the icon's right corner, whether it is shared on its left.
  if (is_shared(entry)) draw_shared_badge(canvas, {icon.x0, icon.y1}, d, theme());
  auto state = badge_state(entry);
  if (!state) return;
  draw_badge(canvas, *state, {icon.x1, icon.y1}, d, 1.5f * std::max(zoom_, 1.0f), theme());
}

void FileView::draw_grid(vask_ui::Canvas& canvas) {
  const auto& th = theme();
  TextStyle label_style{th.font_size * zoom_, vask_ui::FontWeight::Regular};
  auto& renderer = TextRenderer::shared();
  // One line's height, measured once per frame from a sample string, spaces the labels.
  const float line = renderer.measure("Mg", label_style).height;
  const auto [first, last] = visible_range();
  const float tw = grid_.tile_width, th_ = grid_.tile_height;
  for (std::size_t i = first; i < last; ++i) {
    const model::FileEntry& entry = state_.entries[i];
    Rect tile = grid_.cell_rect(i, bounds_.x0, bounds_.y0);
    register_item(i, tile);
    draw_selection(canvas, i, tile);

    // a is the height left for the icon after the 12·zoom top pad, one label line and 14·zoom,
    // with a floor of 44. With zoom 1, a 120 tile and a 16 line, a = 78, the box is 59.8 high and
    // a 46 folder icon sits 6.9 below box_top.
    float a = std::max(44.0f, th_ - 12 * zoom_ - line - 14 * zoom_);
    float box_height = std::min(59.8f * zoom_, a);
    float s = entry.is_dir ? std::min(46 * zoom_, a) : std::min(59.8f * zoom_, a);
    float box_top = tile.y0 + 12 * zoom_;
    Rect icon = Rect::from_xywh(tile.center().x - s / 2, box_top + (box_height - s) / 2, s, s);
    if (entry.is_dir) {
      icons::draw_icon(canvas, icons::Icon::Folder, icon, th.accent, 1.5f);
    } else if (!draw_preview(canvas, entry, icon, 8 * zoom_, shell::edge_on(th).edge)) {
      images_.draw_file_tile(canvas, entry.name, icon, zoom_);
    }
    draw_badge_for(canvas, entry, icon);

    float label_top = box_top + box_height + 6 * zoom_;
    // While renaming, only the field's window rect is recorded and the label is skipped.
    if (state_.rename_index == i) {
      rename_rect_ = to_window(Rect{tile.x0 + 6, label_top - 4, tile.x1 - 6, label_top + line + 6});
      continue;
    }
    // Elided in the middle to the tile width less 10, then centred under the icon.
    std::string name = vask_ui::elide_middle(entry.name, label_style, tw - 10);
    float width = renderer.measure(name, label_style).width;
    canvas.draw_text(name, label_style, {tile.center().x - width / 2, label_top}, th.text);
  }
}

void FileView::draw_list_header(vask_ui::Canvas& canvas, float top) {
  const auto& th = theme();
  // Filled with the background so rows scrolled under the sticky header are hidden.
  Rect header{bounds_.x0, top, bounds_.x1, top + list_.header_height};
  canvas.fill_rect(header, th.content_background);
  TextStyle style{th.font_size_small * zoom_, vask_ui::FontWeight::Medium};
  auto& renderer = TextRenderer::shared();
  for (ListColumn column : {ListColumn::Name, ListColumn::Size, ListColumn::Modified}) {
    Rect cell = list_.column_rect(column, top);
    if (cell.is_empty()) continue;
    std::string label = i18n::t(column_label_id(column));
    renderer.draw_text_in(canvas, label, style, cell, th.text_secondary);
    // Only the column matching the current sort key gets the direction arrow, 4 past its label.
    if (column_key(column) == state_.sort_key) {
      float x = cell.x0 + renderer.measure(label, style).width + 4;
      renderer.draw_text_in(canvas, state_.descending ? "▾" : "▴", style,
                            Rect{x, cell.y0, cell.x1, cell.y1}, th.text_secondary);
    }
  }
  float inset = 10 * zoom_;
  canvas.fill_rect(Rect{bounds_.x0 + inset, header.y1 - 1, bounds_.x1 - inset, header.y1},
                   shell::separator(th));
}

void FileView::draw_list(vask_ui::Canvas& canvas) {
  const auto& th = theme();
  TextStyle name_style{th.font_size * zoom_, vask_ui::FontWeight::Regular};
  TextStyle meta_style{th.font_size_small * zoom_, vask_ui::FontWeight::Regular};
  auto& renderer = TextRenderer::shared();
  const auto [first, last] = visible_range();
  const float icon_size = 18 * zoom_;
  for (std::size_t i = first; i < last; ++i) {
    const model::FileEntry& entry = state_.entries[i];
    Rect row = list_.row_rect(i, bounds_.y0);
    // The row as people see it (its selection shape) is also its drop target and the shape a
    // drop highlight takes.
    const Rect shown = row.inset(vask_ui::Insets{8, 2, 8, 2});
    register_item(i, shown);
    draw_selection(canvas, i, shown);

    Rect icon = Rect::from_xywh(list_.name_column.x0 + 4, row.center().y - icon_size / 2, icon_size,
                                icon_size);
    // A transparent edge: list previews get no outline.
    if (!draw_preview(canvas, entry, icon, 4 * zoom_, Color{0, 0, 0, 0})) {
      icons::Icon kind = icons::icon_for_name(entry.name, entry.is_dir);
      icons::draw_icon(canvas, kind, icon, entry.is_dir ? th.accent : category_color(kind), 1.6f);
    }
    draw_badge_for(canvas, entry, icon);

    Rect name_box{icon.x1 + 12, row.y0, list_.name_column.x1 - 12, row.y1};
    if (state_.rename_index == i) {
      // The field's text lines up with the labels of the rows around it.
      rename_rect_ = to_window(Rect{name_box.x0 - 9, row.y0 + 3, name_box.x1, row.y1 - 3});
    } else {
      std::string text = entry.name;
      // The conflict mark is appended before elision so the same width limit applies to it.
      if (model::has_open_conflict(entry)) text += "  ⚠";
      renderer.draw_text_in(canvas, vask_ui::elide_middle(text, name_style, name_box.width()),
                            name_style, name_box, th.text);
    }
    if (list_.show_size) {
      std::string size = entry.is_dir ? "—" : i18n::format_bytes(entry.size);
      Rect cell{list_.size_column.x0, row.y0, list_.size_column.x1, row.y1};
      renderer.draw_text_in(canvas, vask_ui::elide_end(size, meta_style, cell.width()), meta_style,
                            cell, th.text_secondary);
    }
    if (list_.show_modified) {
      std::string time =
          entry.modified ? i18n::format_time(model::to_unix_ms(*entry.modified)) : "—";
      Rect cell{list_.modified_column.x0, row.y0, list_.modified_column.x1, row.y1};
      renderer.draw_text_in(canvas, vask_ui::elide_end(time, meta_style, cell.width()), meta_style,
                            cell, th.text_secondary);
    }
  }
  // Drawn after the rows so the sticky header covers any row under it.
  draw_list_header(canvas, std::max(bounds_.y0, visible_.y0));
}

// In list mode a primary press on the header is always consumed, posting SortByColumn only over a
// column. A primary press on an item updates the selection here, posts ItemClick, and for a plain
// click also arms a drag at the window point. A secondary press hit-tests the last pointer
// position, reselects only when the item is outside the selection, and posts ItemContext, empty
// for blank space.
vask_ui::EventResult FileView::handle_press(const vask_ui::PointerPress& press) {
  const vask_ui::Point p = press.position;
  if (press.button == vask_ui::PointerButton::Primary) {
    if (!is_grid()) {
      // Only the Name cell's vertical span is used: it is where the sticky header sits now.
      Rect header = column_rect(ListColumn::Name);
      if (p.y >= header.y0 && p.y < header.y1 && p.x >= bounds_.x0 && p.x < bounds_.x1) {
        auto column = list_.column_at(p.x);
        if (column) state_.commands->push(command::SortByColumn{*column_key(*column)});
        return vask_ui::EventResult::Handled;
      }
    }
    auto index = hit_test(p.x, p.y);
    if (!index) return vask_ui::EventResult::Ignored;
    vask_ui::ClickMode mode = vask_ui::ClickMode::from(press.modifiers);
    state_.selection.apply_click(*index, mode);
    state_.commands->push(command::ItemClick{*index, mode.toggle, mode.range});
    if (!mode.toggle && !mode.range) {
      const model::FileEntry& entry = state_.entries[*index];
      state_.commands->push(
          command::ArmDrag{entry.path, entry.is_dir, to_window(Rect{p.x, p.y, p.x, p.y}).origin()});
    }
    return vask_ui::EventResult::Handled;
  }
  if (press.button == vask_ui::PointerButton::Secondary) {
    vask_ui::Point at = pointer_.value_or(p);
    auto index = hit_test(at.x, at.y);
    if (index && !state_.selection.is_selected(*index)) state_.selection.select_only(*index);
    state_.commands->push(command::ItemContext{index});
    return vask_ui::EventResult::Handled;
  }
  return vask_ui::EventResult::Ignored;
}

// Arrow keys move focus only in grid mode, with focus and at least one item. The base is the
// primary index (0 when there is none) clamped to the last item, and moves clamp at both ends.
// With 4 columns and 10 items, Down from 9 stays at 9 and Up from 2 goes to 0. Shift is passed on
// so the receiver can extend the selection.
vask_ui::EventResult FileView::handle_key(const vask_ui::KeyPress& key) {
  const std::size_t count = state_.entries.size();
  if (!is_grid() || !has_focus_ || count == 0) return vask_ui::EventResult::Ignored;
  const std::size_t columns = std::max<std::size_t>(1, grid_.columns);
  std::size_t base = std::min(state_.selection.primary().value_or(0), count - 1);
  std::size_t target;
  switch (key.key) {
    case vask_ui::Key::Right:
      target = std::min(base + 1, count - 1);
      break;
    case vask_ui::Key::Left:
      target = base == 0 ? 0 : base - 1;
      break;
    case vask_ui::Key::Down:
      target = std::min(base + columns, count - 1);
      break;
    case vask_ui::Key::Up:
      target = base < columns ? 0 : base - columns;
      break;
    default:
      return vask_ui::EventResult::Ignored;
  }
  state_.commands->push(command::MoveFocus{target, key.modifiers.shift});
  return vask_ui::EventResult::Handled;
}

// Moves and leaves only track the pointer for hover and context clicks, and return Ignored so
// other widgets still see them.
vask_ui::EventResult FileView::handle_event(const vask_ui::Event& event) {
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    pointer_ = move->position;
    return vask_ui::EventResult::Ignored;
  }
  if (std::holds_alternative<vask_ui::PointerLeave>(event)) {
    pointer_.reset();
    return vask_ui::EventResult::Ignored;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event)) return handle_press(*press);
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) return handle_key(*key);
  return vask_ui::EventResult::Ignored;
}

// Works in coordinates relative to the view's top. Grid rows become item indices clamped to count:
// 5 columns, rows [2, 4) and 17 items give [10, 17).
std::pair<std::size_t, std::size_t> FileView::visible_range() const {
  const std::size_t count = state_.entries.size();
  const float top = visible_.y0 - bounds_.y0;
  const float bottom = visible_.y1 - bounds_.y0;
  if (!is_grid()) return list_.visible_rows(top, bottom, count);
  auto [first_row, last_row] = grid_.visible_rows(top, bottom, count);
  return {std::min(count, first_row * grid_.columns), std::min(count, last_row * grid_.columns)};
}

// An out-of-range index gives an empty node; positions are 1-based.
vask_ui::AccessNode FileView::row_node(std::size_t index) const {
  const std::size_t count = state_.entries.size();
  if (index >= count) return {};
  const model::FileEntry& entry = state_.entries[index];
  vask_ui::AccessNode item;
  item.role = vask_ui::AccessRole::ListItem;
  item.name = entry.name;
  item.description = model::collab_a11y_description(entry);
  item.bounds = to_window(item_rect(index));
  item.states.selected = state_.selection.is_selected(index);
  item.position_in_set = static_cast<int>(index + 1);
  item.set_size = static_cast<int>(count);
  return item;
}

vask_ui::AccessNode FileView::accessibility() const {
  vask_ui::AccessNode list;
  list.role = vask_ui::AccessRole::List;
  list.name = i18n::t("files-a11y-list");
  list.bounds = to_window(bounds_.intersect(visible_));
  list.states.focused = has_focus_;
  const std::size_t count = state_.entries.size();
  // The list's value and position follow the primary item, when it is in range.
  if (auto primary = state_.selection.primary(); primary && *primary < count) {
    list.value = state_.entries[*primary].name;
    list.position_in_set = static_cast<int>(*primary + 1);
    list.set_size = static_cast<int>(count);
  }
  // Only the rows on screen are described now; any other row is made when it is asked for.
  const auto [first, last] = visible_range();
  list.children.reserve(last - first);
  for (std::size_t i = first; i < last; ++i)
    list.children.push_back(row_node(i));
  // The callback captures this, so the node is valid only while this view lives.
  list.rows = vask_ui::AccessRows{count, [this](std::size_t index) { return row_node(index); }};
  return list;
}

}  // namespace files::views
