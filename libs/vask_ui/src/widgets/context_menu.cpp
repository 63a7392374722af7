/*
 * Builds, places, draws and drives a nested popup menu. Entries form a tree filled through
 * push_entry and begin_submenu_entry/end_submenu_entry, with filling_ holding the index path to
 * the list being filled. Once the menu opens, panels_ is a stack: panels_[0] shows the top list,
 * and each later panel's parent names the entry in the previous panel that opened it. entries_at,
 * item_rect and item_action all walk that chain. Activating a leaf stores its slot in chosen_,
 * which take_chosen_index reads once, and closes the menu; draw_overlay paints the panels.
 */
#include "vask_ui/widgets/context_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "paint.h"
#include "vask_ui/text.h"

namespace vask_ui {
namespace {

using Entries = std::vector<ContextMenuBase::Entry>;

constexpr float kItemHeight = 28;
constexpr float kSeparatorHeight = 9;
constexpr float kPadY = 5;
constexpr float kPadX = 4;
constexpr float kMinWidth = 180;
// Wide enough for a conflict choice that names a person and their device.
constexpr float kMaxWidth = 480;
constexpr float kMargin = 4;
// Labels get a wider left inset when any entry in the panel has a check state, so every label in
// that panel lines up past the tick.
constexpr float kCheckGutter = 30;
constexpr float kPlainGutter = 12;
constexpr float kTextRight = 16;
constexpr float kChevronWidth = 16;
// Pointer travel after opening that counts as the user reaching into the menu.
constexpr float kArmDistance = 3;

// Returns the lowercased first letter or digit of a label, or 0 when it has none, for
// type-to-jump.
char first_letter(std::string_view label) {
  for (char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return 0;
}

bool has_checks(const Entries& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const auto& e) { return e.check != CheckState::None; });
}

bool has_submenus(const Entries& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.submenu; });
}

float entry_height(const ContextMenuBase::Entry& e) {
  return e.is_separator() ? kSeparatorHeight : kItemHeight;
}

}  // namespace

// Example: at level 2, with panels_[1].parent 3 and panels_[2].parent 0, entry 5 gets the instance
// id followed by #3.0.5.
std::string ContextMenuBase::item_action(std::size_t level, std::size_t index) const {
  // The path of submenu entries down to this one keeps ids apart across panels.
  std::string id = instance_id("vask.menu:") + "#";
  for (std::size_t l = 1; l <= level; ++l)
    id += std::to_string(panels_[l].parent) + ".";
  return id + std::to_string(index);
}

// Walks filling_ from the top list down through children, so new entries go into the innermost
// submenu begun and not yet ended.
std::vector<ContextMenuBase::Entry>& ContextMenuBase::filling() {
  Entries* list = &entries_;
  for (std::size_t index : filling_)
    list = &(*list)[index].children;
  return *list;
}

void ContextMenuBase::push_entry(std::string label, bool has_command, CheckState check,
                                 std::size_t slot) {
  filling().push_back(Entry{std::move(label), has_command, check, false, {}, slot});
  mark_dirty();
}

void ContextMenuBase::begin_submenu_entry(std::string label, std::size_t slot) {
  Entries& list = filling();
  list.push_back(Entry{std::move(label), false, CheckState::None, true, {}, slot});
  filling_.push_back(list.size() - 1);
  mark_dirty();
}

void ContextMenuBase::end_submenu_entry() {
  if (!filling_.empty()) filling_.pop_back();
}

// Entries, open panels and any unread choice are dropped together, so no stale slot survives a
// rebuild.
void ContextMenuBase::clear() {
  entries_.clear();
  filling_.clear();
  clear_commands();
  close();
  chosen_.reset();
}

const std::vector<ContextMenuBase::Entry>& ContextMenuBase::entries_at(std::size_t level) const {
  const Entries* list = &entries_;
  // The walk stops at the open panel count, so a level past the innermost open panel yields the
  // innermost open list.
  for (std::size_t l = 1; l <= level && l < panels_.size(); ++l)
    list = &(*list)[panels_[l].parent].children;
  return *list;
}

Rect ContextMenuBase::rect(std::size_t level) const {
  return level < panels_.size() ? panels_[level].rect : Rect{};
}

std::optional<std::size_t> ContextMenuBase::highlighted(std::size_t level) const {
  return level < panels_.size() ? panels_[level].highlighted : std::nullopt;
}

// Example: three items and one separator give 10 + 3 × 28 + 9 = 103.
float ContextMenuBase::content_height(std::size_t level) const {
  float h = 2 * kPadY;
  for (const Entry& e : entries_at(level))
    h += entry_height(e);
  return h;
}

bool ContextMenuBase::scrolls(std::size_t level) const {
  return level < panels_.size() && content_height(level) > panels_[level].rect.height() + 0.5f;
}

Size ContextMenuBase::measure(const Entries& entries, Rect bounds) const {
  TextStyle style{theme().font_size};
  float widest = 0;
  float height = 2 * kPadY;
  for (const Entry& e : entries) {
    if (!e.label.empty())
      widest = std::max(widest, TextRenderer::shared().measure(e.label, style).width);
    height += entry_height(e);
  }
  // Example: a widest label of 100 with checks and submenus gives 100 + 30 + 16 + 16 + 8 = 170.
  float width = widest + (has_checks(entries) ? kCheckGutter : kPlainGutter) + kTextRight +
                (has_submenus(entries) ? kChevronWidth : 0) + 2 * kPadX;
  // The clamp raises that 170 to 180. The result is then capped to the bounds less margins, but
  // never below 90 wide or one item tall: bounds 150 wide give min(180, 142) = 142.
  width = std::clamp(std::ceil(width), kMinWidth, kMaxWidth);
  // A panel taller than the bounds scrolls.
  return {std::min(width, std::max(kMinWidth / 2, bounds.width() - 2 * kMargin)),
          std::min(height, std::max(kItemHeight + 2 * kPadY, bounds.height() - 2 * kMargin))};
}

void ContextMenuBase::place(Rect rect, Rect bounds) {
  // Resets to a single root panel, unscrolled and unhighlighted, dropping earlier submenus and any
  // choice. armed_ then waits for new pointer travel.
  panels_.assign(1, Panel{0, rect, 0, std::nullopt, false});
  bounds_ = bounds;
  chosen_.reset();
  armed_ = false;
  mark_dirty();
}

void ContextMenuBase::open_at(Point anchor, Rect bounds) {
  const Size size = measure(entries_, bounds);
  float x = anchor.x;
  // Example: bounds 0 to 800, anchor x 700, width 200: 900 passes 796, so x becomes 500, which
  // stays within [4, 596].
  if (x + size.width > bounds.x1 - kMargin) x = anchor.x - size.width;  // open towards the left
  // The max keeps the upper limit from falling below the lower one when the menu is wider than the
  // bounds, as std::clamp requires.
  x = std::clamp(x, bounds.x0 + kMargin,
                 std::max(bounds.x0 + kMargin, bounds.x1 - kMargin - size.width));
  float y = anchor.y;
  if (y + size.height > bounds.y1 - kMargin) y = anchor.y - size.height;  // open upwards
  y = std::clamp(y, bounds.y0 + kMargin,
                 std::max(bounds.y0 + kMargin, bounds.y1 - kMargin - size.height));
  opened_at_ = anchor;
  place(Rect::from_xywh(x, y, size.width, size.height), bounds);
}

void ContextMenuBase::open_at(Point anchor) {
  Size window = window_size();
  // With no known window size the bounds become huge, so in practice only the top and left margins
  // limit placement.
  if (window.width <= 0 || window.height <= 0) window = {1e6f, 1e6f};
  open_at(anchor, Rect::from_xywh(0, 0, window.width, window.height));
}

Rect ContextMenuBase::beside(Rect item, Size size, bool& leftward) const {
  // The panel's first entry lines up with the entry that opened it.
  const float right = item.x1 + kPadX, left = item.x0 - kPadX - size.width;
  // Item rects are inset by kPadX, so right is the parent panel's right edge, and left puts the
  // new panel's right edge on the parent's left edge.
  const bool fits_right = right + size.width <= bounds_.x1 - kMargin;
  const bool fits_left = left >= bounds_.x0 + kMargin;
  // A chain already going left keeps going left while it fits there or cannot fit on the right.
  // Otherwise it turns left only when the right lacks room, so nested submenus do not zigzag.
  leftward = leftward ? fits_left || !fits_right : !fits_right;
  float x = leftward ? left : right;
  x = std::clamp(x, bounds_.x0 + kMargin,
                 std::max(bounds_.x0 + kMargin, bounds_.x1 - kMargin - size.width));
  float y = std::clamp(item.y0 - kPadY, bounds_.y0 + kMargin,
                       std::max(bounds_.y0 + kMargin, bounds_.y1 - kMargin - size.height));
  return Rect::from_xywh(x, y, size.width, size.height);
}

void ContextMenuBase::open_beside(Rect item, Rect bounds) {
  // beside reads bounds_, so it is set before the call.
  bounds_ = bounds;
  bool leftward = false;
  const Rect r = beside(item, measure(entries_, bounds), leftward);
  opened_at_ = r.origin();
  place(r, bounds);
}

void ContextMenuBase::close() {
  if (panels_.empty()) return;
  panels_.clear();
  armed_ = false;
  mark_dirty();
}

void ContextMenuBase::open_submenu(std::size_t level, std::size_t index, bool from_keyboard) {
  const Entries& list = entries_at(level);
  if (index >= list.size() || !list[index].submenu || list[index].children.empty()) return;
  // If this entry's submenu is already open, only the panels deeper than it close. Otherwise any
  // sibling submenu closes and a new panel opens, inheriting this panel's direction.
  const bool open = panels_.size() > level + 1 && panels_[level + 1].parent == index;
  if (open) {
    close_below(level + 1);
  } else {
    close_below(level);
    bool leftward = panels_[level].leftward;
    const Rect r =
        beside(item_rect(level, index), measure(list[index].children, bounds_), leftward);
    panels_.push_back(Panel{index, r, 0, std::nullopt, leftward});
    mark_dirty();
  }
  // From the keyboard the first active child is highlighted, because stepping forward from nothing
  // starts at index 0.
  if (from_keyboard) set_highlight(level + 1, step(level + 1, std::nullopt, 1));
}

void ContextMenuBase::close_below(std::size_t level) {
  if (panels_.size() <= level + 1) return;
  panels_.resize(level + 1);
  mark_dirty();
}

float ContextMenuBase::item_top(std::size_t level, std::size_t index) const {
  const Entries& list = entries_at(level);
  float y = kPadY;
  for (std::size_t i = 0; i < index && i < list.size(); ++i)
    y += entry_height(list[i]);
  return y;
}

Rect ContextMenuBase::item_rect(std::size_t level, std::size_t index) const {
  const Entries& list = entries_at(level);
  if (level >= panels_.size() || index >= list.size()) return {};
  const Panel& p = panels_[level];
  // Scrolling shifts entries up. The rect is empty for an unopened level or an unknown index.
  float top = p.rect.y0 + item_top(level, index) - p.scroll;
  return Rect{p.rect.x0 + kPadX, top, p.rect.x1 - kPadX, top + entry_height(list[index])};
}

std::optional<std::size_t> ContextMenuBase::item_at(std::size_t level, Point position) const {
  if (level >= panels_.size() || !panels_[level].rect.contains(position)) return std::nullopt;
  for (std::size_t i = 0; i < entries_at(level).size(); ++i) {
    if (item_rect(level, i).contains(position)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ContextMenuBase::level_at(Point position) const {
  // Submenus lie over the panels they came from.
  for (std::size_t level = panels_.size(); level-- > 0;) {
    if (panels_[level].rect.contains(position)) return level;
  }
  return std::nullopt;
}

std::optional<std::size_t> ContextMenuBase::take_chosen_index() {
  return std::exchange(chosen_, std::nullopt);
}

void ContextMenuBase::activate(std::size_t level, std::size_t index, bool from_keyboard) {
  const Entries& list = entries_at(level);
  // Out-of-range or inactive entries do nothing. Submenu entries open instead of choosing, and a
  // leaf records its slot, not its index, then closes every panel.
  if (index >= list.size() || !list[index].is_active()) return;
  if (list[index].submenu) return open_submenu(level, index, from_keyboard);
  chosen_ = list[index].slot;
  close();
}

void ContextMenuBase::set_highlight(std::size_t level, std::optional<std::size_t> index) {
  if (level >= panels_.size() || index == panels_[level].highlighted) return;
  Panel& p = panels_[level];
  p.highlighted = index;
  if (index) {
    // Keep the highlighted entry in view when the panel scrolls.
    float top = item_top(level, *index);
    // Example: a view of 200 with an entry at top 300 gives bottom 328 and scroll 328 + 5 − 200 =
    // 133. An entry above the scroll position scrolls up to its top less kPadY.
    float bottom = top + kItemHeight;
    float view = p.rect.height();
    if (top - kPadY < p.scroll) p.scroll = std::max(0.0f, top - kPadY);
    if (bottom + kPadY > p.scroll + view) p.scroll = bottom + kPadY - view;
  }
  mark_dirty();
}

void ContextMenuBase::highlight_first() {
  if (panels_.empty()) return;
  const std::size_t level = panels_.size() - 1;
  set_highlight(level, step(level, std::nullopt, 1));
}

std::optional<std::size_t> ContextMenuBase::step(std::size_t level, std::optional<std::size_t> from,
                                                 int direction) const {
  const Entries& list = entries_at(level);
  const auto n = list.size();
  if (n == 0) return std::nullopt;
  // Starting from nothing, the first move lands on index 0 going forward or on the last index
  // going back. Example: four entries going backward start at 0, and the first try is (0 + 3) % 4
  // = 3.
  std::size_t at = from ? *from : (direction > 0 ? n - 1 : 0);
  // There are at most n tries, so a list with no active entry yields nullopt instead of looping.
  for (std::size_t k = 0; k < n; ++k) {
    at = direction > 0 ? (at + 1) % n : (at + n - 1) % n;
    if (list[at].is_active()) return at;
  }
  return std::nullopt;
}

void ContextMenuBase::scroll_by(std::size_t level, float dy) {
  Panel& p = panels_[level];
  float max_scroll = std::max(0.0f, content_height(level) - p.rect.height());
  p.scroll = std::clamp(p.scroll + dy, 0.0f, max_scroll);
  // The panels beside it were placed by entries that moved.
  close_below(level);
  mark_dirty();
}

void ContextMenuBase::jump_to_letter(std::size_t level, const std::string& text) {
  char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  std::optional<std::size_t> at = panels_[level].highlighted;
  const Entries& list = entries_at(level);
  // Searching on from the current highlight lets repeated presses of one letter cycle through the
  // entries that start with it, within one pass over the list.
  for (std::size_t k = 0; k < list.size(); ++k) {
    at = step(level, at, 1);
    if (!at) break;
    if (first_letter(list[*at].label) == wanted) {
      set_highlight(level, at);
      break;
    }
  }
}

EventResult ContextMenuBase::handle_key(const KeyPress& key) {
  // Keys act on the innermost open panel.
  const std::size_t level = panels_.size() - 1;
  const std::optional<std::size_t> at = panels_[level].highlighted;
  const bool on_submenu = at && entries_at(level)[*at].submenu;
  switch (key.key) {
    case Key::Down:
    case Key::Up:
      set_highlight(level, step(level, at, key.key == Key::Down ? 1 : -1));
      break;
    case Key::Home:
    case Key::End:
      set_highlight(level, step(level, std::nullopt, key.key == Key::Home ? 1 : -1));
      break;
    case Key::Enter:
    case Key::Space:
      if (at) activate(level, *at, true);
      break;
    case Key::Right:
      if (on_submenu) open_submenu(level, *at, true);
      break;
    case Key::Left:
      // Left closes the innermost submenu and does nothing on the top panel, where Escape closes
      // the whole menu.
      if (level > 0) close_below(level - 1);
      break;
    case Key::Escape:
      if (level > 0) {
        close_below(level - 1);
      } else {
        close();
      }
      break;
    case Key::Menu:
      close();
      break;
    case Key::Character:
      if (!key.modifiers.primary && !key.text.empty()) jump_to_letter(level, key.text);
      break;
    default:
      break;
  }
  // Every key is Handled, so none reaches widgets beneath an open menu.
  return EventResult::Handled;
}

void ContextMenuBase::handle_move(Point position) {
  float dx = position.x - opened_at_.x;
  float dy = position.y - opened_at_.y;
  auto level = level_at(position);
  // Arming needs more than 3 units of travel while over the menu. Example: a move of (2, 2) gives
  // 8, which is not past 9, while (3, 1) gives 10 and arms. Until then a release activates
  // nothing.
  if (level && dx * dx + dy * dy > kArmDistance * kArmDistance) armed_ = true;
  if (!level) {
    // Off the menu: the open submenus stay, the innermost panel loses its highlight.
    set_highlight(panels_.size() - 1, std::nullopt);
    return;
  }
  auto item = item_at(*level, position);
  if (!item) return;  // the padding around the entries
  const Entry& e = entries_at(*level)[*item];
  if (!e.is_active()) {
    set_highlight(*level, std::nullopt);
    close_below(*level);
    return;
  }
  set_highlight(*level, item);
  if (e.submenu) {
    // Resting on a submenu entry opens it; coming back to it from its submenu keeps it.
    open_submenu(*level, *item, false);
    // Either way the submenu shows no highlight until the pointer moves onto one of its entries.
    set_highlight(*level + 1, std::nullopt);
  } else {
    close_below(*level);
  }
}

EventResult ContextMenuBase::handle_event(const Event& event) {
  if (!is_open()) return EventResult::Ignored;
  focus_visibility::note(event);
  if (const auto* key = std::get_if<KeyPress>(&event)) return handle_key(*key);
  if (const auto* move = std::get_if<PointerMove>(&event)) {
    handle_move(move->position);
    return EventResult::Handled;
  }
  if (const auto* press = std::get_if<PointerPress>(&event)) {
    // A press outside every panel closes the menu, while a press inside arms it so the following
    // release can choose.
    if (!level_at(press->position)) {
      close();  // The press that dismisses a menu does nothing else.
      return EventResult::Handled;
    }
    armed_ = true;
    return EventResult::Handled;
  }
  if (const auto* release = std::get_if<PointerRelease>(&event)) {
    auto level = level_at(release->position);
    // A release chooses only once armed, so a release before any press inside the menu or enough
    // pointer travel over it chooses nothing.
    if (armed_ && level) {
      if (auto item = item_at(*level, release->position)) activate(*level, *item, false);
    }
    return EventResult::Handled;
  }
  if (const auto* wheel = std::get_if<Wheel>(&event)) {
    if (auto level = level_at(wheel->position)) {
      // Line-based wheels scroll one item height per line. dy is negated, so a positive dy lowers
      // the scroll offset.
      scroll_by(*level, wheel->unit == WheelUnit::Lines ? -wheel->dy * kItemHeight : -wheel->dy);
    }
    return EventResult::Handled;
  }
  if (std::holds_alternative<PointerLeave>(event)) {
    set_highlight(panels_.size() - 1, std::nullopt);
    return EventResult::Ignored;
  }
  return EventResult::Handled;  // Text and key releases go nowhere while the menu is open.
}

LayoutNode ContextMenuBase::build_layout(Size) {
  // The menu floats above the window and places itself when it opens.
  return LayoutNode{.id = 0,
                    .style = {.width = Dimension::points(0), .height = Dimension::points(0)}};
}

void ContextMenuBase::apply_layout(const LayoutResult&) {}

void ContextMenuBase::draw(Canvas&) {
  mark_drawn();
}

void ContextMenuBase::draw_panel(Canvas& canvas, std::size_t level) const {
  const Theme& t = theme();
  const Panel& p = panels_[level];
  const Entries& list = entries_at(level);
  surface::draw_panel(canvas, p.rect, chrome::shell::panel_shadow(t));
  canvas.push_clip_rounded(p.rect, t.corner_radius);
  TextStyle style{t.font_size};
  float gutter = has_checks(list) ? kCheckGutter : kPlainGutter;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Rect r = item_rect(level, i);
    // Entries wholly outside the panel are skipped, and the clip trims those cut by its edge.
    if (r.y1 < p.rect.y0 || r.y0 > p.rect.y1) continue;
    const Entry& e = list[i];
    if (e.is_separator()) {
      float y = paint::snap(r.center().y);
      canvas.fill_rect(Rect{r.x0 + 6, y, r.x1 - 6, y + 1}, chrome::shell::separator(t));
      continue;
    }
    if (p.highlighted == i) canvas.fill_rounded_rect(r, t.corner_radius - 3, t.selection);
    Color color = e.is_active() ? t.text : t.text_disabled;
    if (e.check == CheckState::Ticked) {
      paint::check_mark(canvas, Rect::from_xywh(r.x0 + 7, r.center().y - 8, 16, 16), color);
    }
    // Labels run from the gutter to 10 short of the right edge, minus room for the chevron, and
    // are elided to fit.
    float right = r.x1 - kTextRight + 6 - (e.submenu ? kChevronWidth : 0);
    std::string label = elide_end(e.label, style, right - (r.x0 + gutter));
    TextRenderer::shared().draw_text_in(canvas, label, style,
                                        Rect{r.x0 + gutter, r.y0, right, r.y1}, color);
    if (e.submenu) {
      paint::chevron_right(canvas, Rect::from_xywh(r.x1 - 8 - 12, r.center().y - 6, 12, 12),
                           e.is_active() ? t.text_secondary : t.text_disabled);
    }
  }
  if (scrolls(level)) {
    const float content = content_height(level);
    float track = p.rect.height() - 2 * kPadY;
    // Thumb length follows the visible share, with a minimum of 18. Example: a panel of 200 over
    // content of 400 gives track 190 and thumb 95. At scroll 100 of a maximum 200, the thumb top
    // sits 5 + 95 × 0.5 = 52.5 below the panel top.
    float thumb = std::max(18.0f, track * p.rect.height() / content);
    float max_scroll = content - p.rect.height();
    float top = p.rect.y0 + kPadY + (track - thumb) * p.scroll / max_scroll;
    canvas.fill_rounded_rect(Rect{p.rect.x1 - 5, top, p.rect.x1 - 2, top + thumb}, 1.5f,
                             t.text.with_alpha(0.3f));
  }
  canvas.pop_clip();
}

void ContextMenuBase::draw_overlay(Canvas& canvas) {
  // Each submenu over the panel it came from.
  for (std::size_t level = 0; level < panels_.size(); ++level)
    draw_panel(canvas, level);
}

AccessNode ContextMenuBase::panel_node(std::size_t level) const {
  AccessNode node;
  node.role = AccessRole::Menu;
  node.bounds = panels_[level].rect;
  const Entries& list = entries_at(level);
  // Position and set size count only non-separator entries, so separators do not shift item
  // numbering.
  int items = static_cast<int>(
      std::count_if(list.begin(), list.end(), [](const Entry& e) { return !e.is_separator(); }));
  int position = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Entry& e = list[i];
    AccessNode child;
    child.bounds = item_rect(level, i);
    if (e.is_separator()) {
      child.role = AccessRole::Separator;
      node.children.push_back(std::move(child));
      continue;
    }
    const bool expanded = panels_.size() > level + 1 && panels_[level + 1].parent == i;
    child.role = AccessRole::MenuItem;
    child.name = e.label;
    child.states.disabled = !e.is_active();
    child.states.checked = e.check == CheckState::Ticked;
    child.states.selected = panels_[level].highlighted == i;
    // Only the highlight in the innermost panel counts as focused.
    child.states.focused = panels_[level].highlighted == i && level + 1 == panels_.size();
    child.states.has_popup = e.submenu;
    child.states.expanded = expanded;
    child.position_in_set = ++position;
    child.set_size = items;
    if (e.is_active()) child.default_action = item_action(level, i);
    // An open submenu is nested inside the item that opened it, recursively.
    if (expanded) child.children.push_back(panel_node(level + 1));
    node.children.push_back(std::move(child));
  }
  return node;
}

AccessNode ContextMenuBase::accessibility() const {
  if (!is_open()) return AccessNode{.role = AccessRole::Menu};
  return panel_node(0);
}

bool ContextMenuBase::perform_semantic_action(const SemanticAction& action) {
  // Every open panel is searched for an active entry whose action id matches. Activation counts as
  // keyboard, so a submenu opened this way gets its first child highlighted.
  if (!is_open() || action.action != access_action::press) return false;
  for (std::size_t level = 0; level < panels_.size(); ++level) {
    for (std::size_t i = 0; i < entries_at(level).size(); ++i) {
      if (action.target == item_action(level, i) && entries_at(level)[i].is_active()) {
        activate(level, i, true);
        return true;
      }
    }
  }
  return false;
}

}  // namespace vask_ui
