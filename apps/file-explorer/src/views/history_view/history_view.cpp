/*
 * Shows a file's version history: a header with Back and Older buttons, a scrolling timeline of
 * versions, a content area, and a row of Compare, Restore, Undo and Redo buttons. A HistorySession
 * supplies the versions, the selection and the restore state; the view reads it to decide which
 * buttons show and are enabled, and calls it to select, load older versions or toggle comparing.
 * Actions the window must carry out (close, restore, undo, redo) are left as one pending request
 * that the window collects with take_request. Keyboard focus is either on the timeline or on one
 * button, and update_buttons runs after each event, sync, selection and activation so labels,
 * enabled states and focus follow the session.
 */
#include "views/history_view/history_view.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "vask_ui/widgets/container.h"
#include "views/history_view/history_view_layout.h"

namespace files::history {

using vask_ui::EventResult;
using vask_ui::Key;
using vask_ui::Rect;
using Kind = RestoreOperationV1::Kind;

// Each button gets its id and a callback holding `this` and its index, so a click, key or
// assistive action on any button ends in activate(); the ids array must therefore follow the
// ButtonIndex order. Compare gets no label here because update_buttons sets it from the comparing
// state.
HistoryView::HistoryView() {
  const std::array<std::string_view, kButtonCount> ids = {kBackId,    kOlderId, kCompareId,
                                                          kRestoreId, kUndoId,  kRedoId};
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    buttons_[i].set_control_id(std::string(ids[i]));
    buttons_[i].set_on_activate([this, i] { activate(static_cast<ButtonIndex>(i)); });
  }
  buttons_[Back].set_icon(vask_ui::icons::Icon::Back);
  buttons_[Back].set_style(vask_ui::ButtonStyle::Flat);
  buttons_[Back].set_accessible_name(i18n::t("files-back"));
  buttons_[Back].set_fixed_size(vask_ui::Size{36, 32});
  buttons_[Older].set_label(i18n::t("files-history-older"));
  buttons_[Restore].set_label(i18n::t("files-history-restore-selected"));
  buttons_[Restore].set_style(vask_ui::ButtonStyle::Accent);
  buttons_[Undo].set_label(i18n::t("files-history-undo-restore"));
  buttons_[Redo].set_label(i18n::t("files-history-redo-restore"));
  update_buttons();
}

// Switching sessions resets focus, both scroll offsets, the pending request, image and notice, so
// nothing from the previous file carries over; a non-null session also asks for keyboard focus,
// which the next handled event clears.
void HistoryView::set_session(HistorySession* session) {
  session_ = session;
  focus_ = Focus::Timeline;
  focus_button(std::nullopt);
  list_offset_ = 0;
  content_offset_ = 0;
  request_.reset();
  image_.reset();
  notice_.reset();
  requests_focus_ = session != nullptr;
  update_buttons();
}

std::string HistoryView::title() const {
  if (session_ == nullptr) return {};
  return i18n::t_args("files-history-title",
                      {{"name", session_->target().path.filename().string()}});
}

// std::exchange leaves the request empty, so each request is handed out once and the window does
// not act twice on one press.
std::optional<ViewRequest> HistoryView::take_request() {
  return std::exchange(request_, std::nullopt);
}

// Without a session only Back is shown; Back itself falls to the default and is always shown.
bool HistoryView::button_shown(ButtonIndex index) const {
  if (session_ == nullptr) return index == Back;
  switch (index) {
    case Older:
      return session_->has_older();
    case Compare:
    case Restore:
      return session_->selected() != nullptr;
    case Undo:
      return session_->can_undo();
    case Redo:
      return session_->can_redo();
    default:
      return true;
  }
}

// Older is enabled whenever the session is not loading; Restore, Undo and Redo need a session that
// is not busy, Restore also one whose selection can be restored. A focused button that has just
// been hidden gives focus back to the timeline, so keys are not sent to a button no one sees.
void HistoryView::update_buttons() {
  const bool comparing = session_ != nullptr && session_->comparing();
  buttons_[Compare].set_label(
      i18n::t(comparing ? "files-history-hide-compare" : "files-history-compare"));
  const bool idle = session_ != nullptr && !session_->busy();
  buttons_[Older].set_enabled(session_ != nullptr && !session_->loading());
  buttons_[Restore].set_enabled(idle && session_->can_restore_selected());
  buttons_[Undo].set_enabled(idle);
  buttons_[Redo].set_enabled(idle);
  if (focused_button_ && !button_shown(*focused_button_)) {
    focus_button(std::nullopt);
    focus_ = Focus::Timeline;
  }
}

// Compare also scrolls the content back to its top because its lines change; Restore, Undo and
// Redo only record a request for the window.
void HistoryView::activate(ButtonIndex index) {
  switch (index) {
    case Back:
      request_ = ViewRequest::Close;
      break;
    case Older:
      if (session_ != nullptr) session_->load_older();
      break;
    case Compare:
      if (session_ != nullptr) session_->set_comparing(!session_->comparing());
      content_offset_ = 0;
      break;
    case Restore:
      request_ = ViewRequest::Restore;
      break;
    case Undo:
      request_ = ViewRequest::Undo;
      break;
    case Redo:
      request_ = ViewRequest::Redo;
      break;
    default:
      break;
  }
  update_buttons();
}

// A frame without a theme keeps the last one seen, which layout uses to measure the action
// buttons.
void HistoryView::sync(const vask_ui::FrameContext& frame) {
  if (frame.theme != nullptr) theme_ = frame.theme;
  for (auto& button : buttons_)
    button.sync(frame);
  update_buttons();
}

// The notice is cleared first, so without a session none is shown; with one, conflict_notice also
// gets the number of session heads.
void HistoryView::set_file(const collab_types::HistoryProjection* history,
                           const collab_types::Digest* content_hash) {
  notice_.reset();
  if (session_ != nullptr)
    notice_ = conflict_notice(session_->heads().size(), history, content_hash, names_);
}

std::vector<std::string> HistoryView::banner_lines() const {
  std::vector<std::string> lines;
  if (!notice_) return lines;
  lines.push_back(notice_->heading);
  // Two conflicts at most: the timeline below lists every version anyway.
  for (std::size_t i = 0; i < notice_->conflicts.size() && i < 2; ++i)
    lines.push_back(notice_->conflicts[i]);
  if (notice_->hint) lines.push_back(*notice_->hint);
  return lines;
}

std::optional<std::string> HistoryView::status_text() const {
  if (session_ == nullptr) return std::nullopt;
  if (session_->restoring()) return i18n::t("files-restoring-version");
  if (const auto& done = session_->last_restore())
    return restore_outcome_text(done->kind, done->outcome);
  return std::nullopt;
}

// Hidden action buttons get an empty rect; shown ones are placed left to right at their measured
// width plus an 8-unit gap, e.g. widths 80 and 120 from x0 100 land at 100 and 188. The clamp at
// the end keeps the timeline offset valid after the list's height changed: 600 units of rows in a
// 400-high list allow 0 to 200.
void HistoryView::layout(Rect root) {
  g_ = compute_geometry(root, {.has_older = session_ != nullptr && session_->has_older(),
                               .banner_lines = banner_lines().size(),
                               .status = status_text().has_value()});
  vask_ui::layout_child(buttons_[Back],
                        Rect::from_xywh(g_.header.x0 + 16, g_.header.y0 + 20, 36, 32));
  vask_ui::layout_child(buttons_[Older], older_button_rect(g_));
  float x = g_.buttons.x0;
  for (ButtonIndex index : {Compare, Restore, Undo, Redo}) {
    if (!button_shown(index)) {
      vask_ui::layout_child(buttons_[index], Rect{});
      continue;
    }
    vask_ui::ButtonLook look;
    look.label = buttons_[index].label();
    // The style used for measuring matches the one set on the button, so Restore's accent width is
    // what gets drawn.
    look.style = index == Restore ? vask_ui::ButtonStyle::Accent : vask_ui::ButtonStyle::Standard;
    const float width = vask_ui::button_size(look, *theme_).width;
    vask_ui::layout_child(buttons_[index], Rect::from_xywh(x, g_.buttons.y0, width, 32));
    x += width + 8;
  }
  list_offset_ =
      std::clamp(list_offset_, 0.0f, std::max(0.0f, list_content_height() - g_.list.height()));
}

float HistoryView::list_content_height() const {
  return session_ == nullptr ? 0 : static_cast<float>(session_->versions().size()) * kRowHeight;
}

// Rows are shifted up by the scroll offset, so scrolled-off rows get y values above the list's
// top.
Rect HistoryView::row_rect(std::size_t index) const {
  return Rect::from_xywh(g_.list.x0,
                         g_.list.y0 + static_cast<float>(index) * kRowHeight - list_offset_,
                         g_.list.width(), kRowHeight);
}

// Inverse of row_rect: with a row height of 40 and an offset of 60, a press 30 below the list's
// top gives (30 + 60) / 40 = row 2; a point below the last row gives nothing.
std::optional<std::size_t> HistoryView::row_at(vask_ui::Point p) const {
  if (session_ == nullptr || !g_.list.contains(p)) return std::nullopt;
  const auto index = static_cast<std::size_t>((p.y - g_.list.y0 + list_offset_) / kRowHeight);
  if (index >= session_->versions().size()) return std::nullopt;
  return index;
}

// Out-of-range indices are ignored; a new selection resets the content scroll and scrolls the
// timeline to show the row.
void HistoryView::select(std::size_t index) {
  if (session_ == nullptr || index >= session_->versions().size()) return;
  session_->select(index);
  content_offset_ = 0;
  reveal_selected();
  update_buttons();
}

// Without a selection the step starts from row 0, so Down then selects row 1; the clamp keeps the
// result within [0, last].
void HistoryView::move_selection(std::ptrdiff_t delta) {
  if (session_ == nullptr || session_->versions().empty()) return;
  const auto last = static_cast<std::ptrdiff_t>(session_->versions().size()) - 1;
  const auto current = static_cast<std::ptrdiff_t>(session_->selected_index().value_or(0));
  select(static_cast<std::size_t>(std::clamp(current + delta, std::ptrdiff_t{0}, last)));
}

// Scrolls as little as needed: a row of height 40 at top 200 in a 120-high list at offset 0 ends
// at 240 > 120, so the offset becomes 120.
void HistoryView::reveal_selected() {
  if (session_ == nullptr || !session_->selected_index()) return;
  const float top = static_cast<float>(*session_->selected_index()) * kRowHeight;
  if (top < list_offset_) list_offset_ = top;
  if (top + kRowHeight > list_offset_ + g_.list.height())
    list_offset_ = top + kRowHeight - g_.list.height();
}

// The old button is told it lost focus before the new one gains it; clearing leaves focus_ as it
// was, so callers set Focus::Timeline themselves.
void HistoryView::focus_button(std::optional<ButtonIndex> index) {
  if (focused_button_) buttons_[*focused_button_].focus_changed(false);
  focused_button_ = index;
  if (index) {
    buttons_[*index].focus_changed(true);
    focus_ = Focus::Button;
  }
}

// Only shown and enabled buttons enter the order; if the current one is not in it, i starts at the
// timeline. Backwards wraps: with order {-1, Back, Restore} and the timeline current, (0 + 3 - 1)
// % 3 = 2 gives Restore.
void HistoryView::step_focus(bool backwards) {
  // Tab order: the timeline (-1), then the shown buttons in reading order.
  std::vector<int> order = {-1};
  for (ButtonIndex index : {Back, Older, Compare, Restore, Undo, Redo}) {
    if (button_shown(index) && buttons_[index].enabled()) order.push_back(index);
  }
  const int current =
      focus_ == Focus::Button && focused_button_ ? static_cast<int>(*focused_button_) : -1;
  const auto at = std::find(order.begin(), order.end(), current);
  std::size_t i = at == order.end() ? 0 : static_cast<std::size_t>(at - order.begin());
  i = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  if (order[i] < 0) {
    focus_button(std::nullopt);
    focus_ = Focus::Timeline;
  } else {
    focus_button(static_cast<ButtonIndex>(order[i]));
  }
}

// Escape and Tab are taken before a focused button sees the key; arrow and page keys move the
// selection only while the timeline has focus. Every key is reported handled.
EventResult HistoryView::handle_key(const vask_ui::KeyPress& key) {
  vask_ui::focus_visibility::note(key);
  if (key.key == Key::Escape) {
    request_ = ViewRequest::Close;
  } else if (key.key == Key::Tab) {
    step_focus(key.modifiers.shift);
  } else if (focus_ == Focus::Button && focused_button_) {
    buttons_[*focused_button_].handle_event(key);
  } else if (key.key == Key::Down || key.key == Key::Up) {
    move_selection(key.key == Key::Down ? 1 : -1);
  } else if (key.key == Key::PageDown || key.key == Key::PageUp) {
    // A page is the number of whole rows that fit, at least one.
    const auto page = static_cast<std::ptrdiff_t>(std::max(1.0f, g_.list.height() / kRowHeight));
    move_selection(key.key == Key::PageDown ? page : -page);
  } else if (key.key == Key::Home || key.key == Key::End) {
    // The delta is large enough for move_selection's clamp to land on the first or last row.
    move_selection(key.key == Key::Home ? -1'000'000 : 1'000'000);
  }
  return EventResult::Handled;
}

// Buttons get the event first; a press on a row moves focus to the timeline. Wheel line units
// count as 18 units each, and the list and content scroll separately, each clamped to its own
// range.
EventResult HistoryView::handle_pointer(const vask_ui::Event& event) {
  for (auto& button : buttons_) {
    if (button.handle_event(event) == EventResult::Handled) return EventResult::Handled;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event)) {
    if (auto row = row_at(press->position)) {
      focus_button(std::nullopt);
      focus_ = Focus::Timeline;
      select(*row);
    }
  } else if (const auto* wheel = std::get_if<vask_ui::Wheel>(&event)) {
    const float step = wheel->unit == vask_ui::WheelUnit::Lines ? wheel->dy * 18 : wheel->dy;
    if (g_.list.contains(wheel->position)) {
      list_offset_ = std::clamp(list_offset_ - step, 0.0f,
                                std::max(0.0f, list_content_height() - g_.list.height()));
    } else if (g_.content.contains(wheel->position)) {
      // The content can scroll until its last line plus a 24-unit margin reaches the bottom.
      const float lines = static_cast<float>(content_lines().size()) * kContentLineHeight;
      content_offset_ = std::clamp(content_offset_ - step, 0.0f,
                                   std::max(0.0f, lines + 24 - g_.content.height()));
    }
  }
  return EventResult::Handled;
}

// Key releases go nowhere; every other non-key event is treated as a pointer event.
EventResult HistoryView::handle_event(const vask_ui::Event& event) {
  requests_focus_ = false;
  EventResult result = EventResult::Handled;
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    result = handle_key(*key);
  } else if (!std::holds_alternative<vask_ui::KeyRelease>(event)) {
    result = handle_pointer(event);
  }
  update_buttons();
  return result;
}

// Only shown buttons expose controls or take invocations, so a hidden action cannot be triggered
// from outside.
std::vector<vask_ui::ControlResource> HistoryView::resources() const {
  std::vector<vask_ui::ControlResource> out;
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    if (!button_shown(static_cast<ButtonIndex>(i))) continue;
    for (auto& control : buttons_[i].resources())
      out.push_back(std::move(control));
  }
  return out;
}

bool HistoryView::take_control_invocation(const vask_ui::ControlInvocation& invocation) {
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    if (button_shown(static_cast<ButtonIndex>(i)) &&
        buttons_[i].take_control_invocation(invocation)) {
      return true;
    }
  }
  return false;
}

bool HistoryView::perform_semantic_action(const vask_ui::SemanticAction& action) {
  for (std::size_t i = 0; i < kButtonCount; ++i) {
    if (button_shown(static_cast<ButtonIndex>(i)) && buttons_[i].perform_semantic_action(action))
      return true;
  }
  // A timeline row pressed by assistive technology selects that version.
  constexpr std::string_view kRowPrefix = "files-history-version-";
  // The target's text after the prefix is compared with each version id; the first match is
  // selected, and an unknown id returns false.
  if (session_ != nullptr && action.target.starts_with(kRowPrefix)) {
    const std::string id = action.target.substr(kRowPrefix.size());
    const auto& versions = session_->versions();
    for (std::size_t i = 0; i < versions.size(); ++i) {
      if (versions[i].id == id) {
        select(i);
        return true;
      }
    }
  }
  return false;
}

}  // namespace files::history
