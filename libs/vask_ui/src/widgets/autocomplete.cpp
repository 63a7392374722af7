/*
 * A text field with a suggestion popup. An inner input widget does the editing, and after each
 * edit source_ is asked for suggestions for the current text; these replace the list and reset the
 * highlight and scroll. Keys move the highlight, page, complete with Tab, submit with Enter, and
 * close or cancel with Escape. Pointer press and release on the popup pick a row, and a press
 * outside ends the edit. Every ending is stored as an AutocompleteOutcome that the owner collects
 * with take_outcome. The popup rectangle is recomputed from the field and window on demand and
 * drives drawing, hit testing and accessibility bounds.
 */
#include "vask_ui/widgets/autocomplete.h"

#include <algorithm>
#include <cctype>

#include "vask_ui/text.h"

namespace vask_ui {
namespace {

// Shared by drawing, hit testing, paging, wheel scrolling and accessibility bounds, so they all
// agree on where each row is.
constexpr float kRowHeight = 28;
constexpr float kPad = 4;
constexpr float kGap = 4;
constexpr float kMinWidth = 260;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// One row of the popup: icon, label and, in what room is left, the dimmer detail.
void draw_row(Canvas& canvas, const Suggestion& s, Rect row, const Theme& t) {
  TextStyle style{t.font_size};
  float x = row.x0 + 8;
  if (s.icon) {
    icons::draw_icon(canvas, *s.icon, Rect::from_xywh(x, row.center().y - 8, 16, 16), t.icon, 1.5f);
    x += 24;
  }
  const float right = row.x1 - 8;
  // The label keeps at least two thirds of the room when there is a detail to show.
  const float label_room = s.detail.empty() ? right - x : (right - x) * 2 / 3;
  std::string label = elide_middle(s.label, style, label_room);
  auto& text = TextRenderer::shared();
  text.draw_text_in(canvas, label, style, Rect{x, row.y0, right, row.y1}, t.text);
  if (s.detail.empty()) return;
  // The detail starts 12 pixels after the label's drawn width rather than after its room, so a
  // short label leaves more room for the detail.
  x += text.measure(label, style).width + 12;
  std::string detail = elide_middle(s.detail, style, right - x);
  // An empty elided detail is not drawn.
  if (!detail.empty())
    text.draw_text_in(canvas, detail, style, Rect{x, row.y0, right, row.y1}, t.text_secondary);
}

}  // namespace

Autocomplete::Autocomplete() = default;

void Autocomplete::on_sync(const FrameContext& frame) {
  input_.sync(frame);
}

void Autocomplete::open(std::string text) {
  // close() first drops any outcome and chosen row from an earlier edit; focusing and refreshing
  // then show suggestions for the new text at once.
  close();
  input_.set_text(std::move(text));
  focus_changed(true);
  refresh();
}

void Autocomplete::close() {
  popup_open_ = false;
  suggestions_.clear();
  highlighted_.reset();
  pressed_row_.reset();
  // An outcome not yet taken is dropped too.
  outcome_.reset();
  chosen_.reset();
  first_row_ = 0;
  mark_dirty();
}

std::optional<AutocompleteOutcome> Autocomplete::take_outcome() {
  // Reading the outcome also clears it, so each ending is reported once.
  return std::exchange(outcome_, std::nullopt);
}

void Autocomplete::refresh() {
  // Without a source the list is empty and the popup closes.
  show(source_ ? source_(input_.text()) : std::vector<Suggestion>{});
}

void Autocomplete::show_suggestions(std::vector<Suggestion> suggestions) {
  // A list delivered after focus is lost cannot reopen the popup.
  if (focused_) show(std::move(suggestions));
}

void Autocomplete::show(std::vector<Suggestion> suggestions) {
  suggestions_ = std::move(suggestions);
  // An empty list closes the popup; a new list always starts with no highlight and scrolled to the
  // top.
  popup_open_ = !suggestions_.empty();
  highlighted_.reset();
  first_row_ = 0;
  mark_dirty();
}

std::size_t Autocomplete::visible_rows() const {
  return std::min(suggestions_.size(), max_rows_);
}

void Autocomplete::highlight(std::optional<std::size_t> row) {
  highlighted_ = row;
  if (row) {
    std::size_t rows = visible_rows();
    if (*row < first_row_) first_row_ = *row;
    // Scrolls only enough to keep the row visible: with 8 rows showing from row 0, highlighting
    // row 10 makes row 3 the first.
    if (*row >= first_row_ + rows) first_row_ = *row + 1 - rows;
  }
  mark_dirty();
}

void Autocomplete::submit(std::string text, std::optional<std::size_t> row) {
  chosen_ = row;
  // The suggestions are kept after submitting; only the popup closes.
  popup_open_ = false;
  highlighted_.reset();
  outcome_ = AutocompleteOutcome{AutocompleteOutcome::Kind::Submitted, std::move(text)};
  mark_dirty();
}

bool Autocomplete::complete() {
  if (!popup_open_ || suggestions_.empty()) return false;
  std::string completion;
  if (highlighted_) {
    completion = suggestions_[*highlighted_].value;
  } else if (suggestions_.size() == 1) {
    completion = suggestions_.front().value;
  } else {
    // The longest prefix every suggestion shares, when it says more than the typed text.
    completion = suggestions_.front().value;
    for (const Suggestion& s : suggestions_) {
      std::size_t n = 0;
      while (n < completion.size() && n < s.value.size() && completion[n] == s.value[n])
        ++n;
      completion.resize(n);
    }
    const std::string& typed = input_.text();
    if (completion.size() <= typed.size() ||
        lower(completion.substr(0, typed.size())) != lower(typed)) {
      return true;  // Nothing to add; Tab still stays in the field while the popup is open.
    }
  }
  // The completion replaces the whole text, and suggestions are fetched again for it.
  input_.set_text(completion);
  refresh();
  return true;
}

EventResult Autocomplete::handle_key(const KeyPress& key) {
  // Shortcuts with the primary or alt modifier go straight to the field, so they never move the
  // highlight or submit.
  if (key.modifiers.primary || key.modifiers.alt) return after_input(input_.handle_event(key));
  const std::size_t count = suggestions_.size();
  switch (key.key) {
    case Key::Down:
      if (!popup_open_) {
        // Down on a closed popup fetches fresh suggestions rather than moving a highlight.
        refresh();
      } else if (count > 0) {
        // Stops at the last row instead of wrapping.
        highlight(highlighted_ ? std::min(*highlighted_ + 1, count - 1) : 0);
      }
      return EventResult::Handled;
    case Key::Up:
      if (popup_open_ && count > 0) {
        // Up with no highlight jumps to the last row.
        if (!highlighted_) {
          highlight(count - 1);
        } else if (*highlighted_ == 0) {
          highlight(std::nullopt);  // back to what was typed
        } else {
          highlight(*highlighted_ - 1);
        }
      }
      return EventResult::Handled;
    case Key::PageDown:
    case Key::PageUp:
      if (popup_open_ && count > 0) {
        std::size_t page = visible_rows();
        // With nothing highlighted, paging counts from row 0.
        std::size_t at = highlighted_.value_or(0);
        // Example: 8 visible rows with the highlight at 3 gives 0 for PageUp and 11 for PageDown,
        // capped at the last row.
        highlight(key.key == Key::PageDown ? std::min(at + page, count - 1)
                                           : (at > page ? at - page : 0));
      }
      return EventResult::Handled;
    case Key::Enter:
      if (popup_open_ && highlighted_) {
        // The highlighted value replaces the typed text before submitting; without a highlight,
        // Enter submits the text as typed.
        std::string value = suggestions_[*highlighted_].value;
        input_.set_text(value);
        submit(std::move(value), highlighted_);
      } else {
        submit(input_.text(), std::nullopt);
      }
      return EventResult::Handled;
    case Key::Escape:
      // The first Escape only closes the popup; a second one, with the popup closed, reports a
      // cancel.
      if (popup_open_) {
        popup_open_ = false;
        highlighted_.reset();
        mark_dirty();
      } else {
        outcome_ = AutocompleteOutcome{AutocompleteOutcome::Kind::Cancelled, input_.text()};
      }
      return EventResult::Handled;
    case Key::Tab:
      // Shift+Tab is never handled here, and plain Tab is Ignored only when complete() has no open
      // popup to work from.
      if (key.modifiers.shift) return EventResult::Ignored;
      return complete() ? EventResult::Handled : EventResult::Ignored;
    default:
      return after_input(input_.handle_event(key));
  }
}

EventResult Autocomplete::after_input(EventResult result) {
  // Only real edits fetch new suggestions, so caret moves keep the list and highlight.
  if (input_.take_edited()) refresh();
  if (input_.needs_redraw()) mark_dirty();
  return result;
}

EventResult Autocomplete::handle_event(const Event& event) {
  if (const auto* key = std::get_if<KeyPress>(&event)) return handle_key(*key);
  if (const auto* move = std::get_if<PointerMove>(&event)) {
    // Hovering a row highlights it; hovering the popup's padding falls through to the field.
    if (auto row = row_at(move->position)) {
      if (row != highlighted_) highlight(row);
      return EventResult::Handled;
    }
    return after_input(input_.handle_event(event));
  }
  if (const auto* press = std::get_if<PointerPress>(&event)) {
    if (popup_open_ && popup_rect().contains(press->position)) {
      // A press on the popup only records the row, and the choice is made on release over the same
      // row. A press in the padding records no row.
      pressed_row_ = row_at(press->position);
      return EventResult::Handled;
    }
    if (field_.contains(press->position)) return after_input(input_.handle_event(event));
    // A press elsewhere ends the edit and still does its own job where it landed.
    popup_open_ = false;
    outcome_ = AutocompleteOutcome{AutocompleteOutcome::Kind::Closed, input_.text()};
    mark_dirty();
    return EventResult::Ignored;
  }
  if (const auto* release = std::get_if<PointerRelease>(&event)) {
    if (pressed_row_) {
      auto pressed = std::exchange(pressed_row_, std::nullopt);
      // A release over a different row chooses nothing but is still consumed.
      if (row_at(release->position) == pressed) {
        std::string value = suggestions_[*pressed].value;
        input_.set_text(value);
        submit(std::move(value), pressed);
      }
      return EventResult::Handled;
    }
    return after_input(input_.handle_event(event));
  }
  if (const auto* wheel = std::get_if<Wheel>(&event)) {
    if (!popup_open_ || !popup_rect().contains(wheel->position)) return EventResult::Ignored;
    std::size_t rows = visible_rows();
    // The scroll range ends when the last row sits at the bottom: 20 suggestions with 8 visible
    // allow first rows 0 to 12.
    std::size_t last_first = suggestions_.size() - rows;
    float lines = wheel->unit == WheelUnit::Lines ? wheel->dy : wheel->dy / kRowHeight;
    // Pixel deltas convert at one row per kRowHeight, and every event moves at least one row; a
    // positive dy moves toward the start of the list.
    long step = static_cast<long>(lines > 0 ? std::max(1.0f, lines) : std::min(-1.0f, lines));
    long first = static_cast<long>(first_row_) - step;
    first_row_ = static_cast<std::size_t>(std::clamp(first, 0L, static_cast<long>(last_first)));
    mark_dirty();
    return EventResult::Handled;
  }
  return after_input(input_.handle_event(event));
}

Rect Autocomplete::popup_rect() const {
  if (!popup_open_ || suggestions_.empty()) return {};
  Size window = window_size();
  float width = std::max(field_.width(), kMinWidth);
  float x = field_.x0;
  // A window width of zero skips the clamping; otherwise the popup stays 4 pixels inside the
  // window.
  if (window.width > 0) {
    width = std::min(width, window.width - 8);
    x = std::clamp(x, 4.0f, std::max(4.0f, window.width - 4 - width));
  }
  float height = static_cast<float>(visible_rows()) * kRowHeight + 2 * kPad;
  float below = field_.y1 + kGap;
  // If the popup would overflow below, it opens above only when there is more room there,
  // shrinking to fit. Otherwise it stays below and shrinks, but never to less than one row.
  if (window.height > 0 && below + height > window.height - 4) {
    float room_above = field_.y0 - kGap - 4;
    if (room_above > window.height - 4 - below) {
      height = std::min(height, room_above);
      return Rect::from_xywh(x, field_.y0 - kGap - height, width, height);
    }
    height = std::max(kRowHeight + 2 * kPad, window.height - 4 - below);
  }
  return Rect::from_xywh(x, below, width, height);
}

std::optional<std::size_t> Autocomplete::row_at(Point position) const {
  Rect popup = popup_rect();
  if (!popup.contains(position)) return std::nullopt;
  // Positions in the top padding give no row; rows map in whole kRowHeight steps from first_row_.
  float y = position.y - popup.y0 - kPad;
  if (y < 0) return std::nullopt;
  auto row = first_row_ + static_cast<std::size_t>(y / kRowHeight);
  // Also rejects the bottom padding and any part of a popup shrunk below its row count.
  if (row >= suggestions_.size() || row >= first_row_ + visible_rows()) return std::nullopt;
  return row;
}

LayoutNode Autocomplete::build_layout(Size available) {
  return input_.build_layout(available);
}

void Autocomplete::apply_layout(const LayoutResult& layout) {
  input_.apply_layout(layout);
  // The field's rectangle is taken from the layout entry with id 0.
  field_ = layout.rect(0);
}

void Autocomplete::draw(Canvas& canvas) {
  // Only the field is drawn here; the popup is drawn in draw_overlay.
  input_.draw(canvas);
  mark_drawn();
}

void Autocomplete::draw_overlay(Canvas& canvas) {
  Rect popup = popup_rect();
  if (popup.is_empty()) return;
  const Theme& t = theme();
  surface::draw_panel(canvas, popup, chrome::shell::panel_shadow(t));
  canvas.push_clip(popup);
  std::size_t rows = visible_rows();
  // Only the rows in view, starting at first_row_, are drawn, inside a clip so nothing spills past
  // the panel.
  for (std::size_t i = 0; i < rows && first_row_ + i < suggestions_.size(); ++i) {
    std::size_t index = first_row_ + i;
    const Suggestion& s = suggestions_[index];
    Rect row =
        Rect::from_xywh(popup.x0 + kPad, popup.y0 + kPad + static_cast<float>(i) * kRowHeight,
                        popup.width() - 2 * kPad, kRowHeight);
    // Comparing the optional with the index means an empty highlight matches no row.
    if (highlighted_ == index) canvas.fill_rounded_rect(row, t.corner_radius - 3, t.selection);
    draw_row(canvas, s, row, t);
  }
  if (suggestions_.size() > rows) {
    // A thin position marker, so people see that the list goes on.
    float track = popup.height() - 2 * kPad;
    float thumb =
        std::max(16.0f, track * static_cast<float>(rows) / static_cast<float>(suggestions_.size()));
    // The thumb's travel follows first_row_ over its maximum: with 20 suggestions, 8 rows and
    // first row 6, it sits halfway down its track.
    float top = popup.y0 + kPad +
                (track - thumb) * static_cast<float>(first_row_) /
                    static_cast<float>(suggestions_.size() - rows);
    canvas.fill_rounded_rect(Rect{popup.x1 - 6, top, popup.x1 - 3, top + thumb}, 1.5f,
                             t.text.with_alpha(0.3f));
  }
  canvas.pop_clip();
}

AccessNode Autocomplete::accessibility() const {
  AccessNode field = input_.accessibility();
  AccessNode node;
  node.role = AccessRole::ComboBox;
  node.name = field.name;
  node.description = field.description;
  node.value = field.value;
  node.bounds = field_;
  node.states.focused = focused_;
  node.states.expanded = popup_open_;
  if (popup_open_) {
    AccessNode list;
    list.role = AccessRole::List;
    list.bounds = popup_rect();
    // Each suggestion becomes a list item with its position in the whole set, but only the rows in
    // view get bounds.
    for (std::size_t i = 0; i < suggestions_.size(); ++i) {
      AccessNode item;
      item.role = AccessRole::ListItem;
      item.name = suggestions_[i].label;
      item.description = suggestions_[i].detail;
      item.states.selected = highlighted_ == i;
      item.position_in_set = static_cast<int>(i) + 1;
      item.set_size = static_cast<int>(suggestions_.size());
      if (i >= first_row_ && i < first_row_ + visible_rows()) {
        Rect p = list.bounds;
        item.bounds = Rect::from_xywh(p.x0 + kPad,
                                      p.y0 + kPad + static_cast<float>(i - first_row_) * kRowHeight,
                                      p.width() - 2 * kPad, kRowHeight);
      }
      list.children.push_back(std::move(item));
    }
    node.children.push_back(std::move(list));
  }
  return node;
}

bool Autocomplete::needs_redraw() const {
  return WidgetBase::needs_redraw() || input_.needs_redraw();
}

std::optional<TimePoint> Autocomplete::next_wake_deadline() const {
  return input_.next_wake_deadline();
}

CursorShape Autocomplete::cursor_shape(Point position) const {
  // Over the popup the cursor is an arrow; elsewhere the field decides.
  if (popup_rect().contains(position)) return CursorShape::Arrow;
  return input_.cursor_shape(position);
}

void Autocomplete::focus_changed(bool focused) {
  // Losing focus reports Closed only when no outcome is waiting, so a submit or cancel just before
  // the focus change is not overwritten.
  if (focused_ && !focused && !outcome_) {
    popup_open_ = false;
    outcome_ = AutocompleteOutcome{AutocompleteOutcome::Kind::Closed, input_.text()};
  }
  focused_ = focused;
  input_.focus_changed(focused);
  mark_dirty();
}

std::optional<Rect> Autocomplete::input_caret_rect() const {
  return input_.input_caret_rect();
}

}  // namespace vask_ui
