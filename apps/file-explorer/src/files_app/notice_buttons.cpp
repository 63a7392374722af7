#include <algorithm>

#include "files_app/controllers/sheet_controller.h"
#include "vask_ui/widgets/button.h"

// The buttons a notice carries in the status pill (an incoming offer's Accept and Decline): where
// they lie, how they are drawn, pressed with the pointer or the keyboard, and read to assistive
// technology.

namespace files::app {

using vask_ui::EventResult;
using vask_ui::Rect;

namespace {

/// The notice's buttons sit inside the pill's right end, this far apart and from its edges.
constexpr float kNoticeButtonGap = 4;

/// The id under which assistive technology presses a notice's button.
std::string notice_button_action(std::size_t index) {
  return "files.notice-button#" + std::to_string(index);
}

}  // namespace

SheetController::StatusLayout SheetController::status_layout(const vask_ui::Theme& th, Rect root,
                                                             std::string_view text) const {
  StatusLayout layout;
  std::vector<float> widths;
  if (state_.notice()) {
    for (const NoticeAction& action : state_.notice_actions()) {
      widths.push_back(vask_ui::button_size({.label = action.label}, th).width);
      layout.trailing += widths.back() + kNoticeButtonGap;
    }
  }
  vask_ui::Size size = vask_ui::StatusBubble::pill_size(text, th.font_size);
  size.width =
      std::min(size.width + layout.trailing, std::max(0.0f, root.width() - 2 * th.pill_margin));
  layout.pill = Rect{root.x1 - th.pill_margin - size.width, root.y1 - th.pill_margin - size.height,
                     root.x1 - th.pill_margin, root.y1 - th.pill_margin};
  // Laid out from the right end, then put back in reading order.
  float right = layout.pill.x1 - kNoticeButtonGap;
  for (auto width = widths.rbegin(); width != widths.rend(); ++width) {
    layout.buttons.push_back(Rect{std::max(layout.pill.x0, right - *width),
                                  layout.pill.y0 + kNoticeButtonGap, right,
                                  layout.pill.y1 - kNoticeButtonGap});
    right -= *width + kNoticeButtonGap;
  }
  std::ranges::reverse(layout.buttons);
  return layout;
}

void SheetController::draw_notice_buttons(vask_ui::Canvas& canvas, const vask_ui::Theme& th,
                                          std::optional<vask_ui::Point> pointer) const {
  const auto& actions = state_.notice_actions();
  for (std::size_t i = 0; i < notice_buttons_.size() && i < actions.size(); ++i) {
    vask_ui::ButtonLook look;
    look.label = actions[i].label;
    // The first button is the notice's answer; the others are its alternatives.
    look.style = i == 0 ? vask_ui::ButtonStyle::Accent : vask_ui::ButtonStyle::Standard;
    look.hovered = pointer && notice_buttons_[i].contains(*pointer);
    look.pressed = notice_pressed_ == i;
    look.focus_ring = notice_focused() && notice_focus_ == i;
    vask_ui::draw_button(canvas, notice_buttons_[i], look, th);
  }
}

std::optional<std::size_t> SheetController::notice_button_at(vask_ui::Point point) const {
  for (std::size_t i = 0; i < notice_buttons_.size(); ++i) {
    if (notice_buttons_[i].contains(point)) return i;
  }
  return std::nullopt;
}

std::optional<EventResult> SheetController::route_notice(const vask_ui::Event& event) {
  if (!notice_focused()) notice_focus_.reset();
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    const auto hovered = notice_button_at(move->position);
    if (hovered != notice_hovered_) state_.request_redraw();
    notice_hovered_ = hovered;
    return std::nullopt;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event);
      press != nullptr && press->button == vask_ui::PointerButton::Primary) {
    notice_pressed_ = notice_button_at(press->position);
    if (notice_pressed_) return EventResult::Handled;
    // A click elsewhere takes the keyboard there.
    notice_focus_.reset();
  }
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
      release != nullptr && release->button == vask_ui::PointerButton::Primary && notice_pressed_) {
    const std::size_t pressed = *notice_pressed_;
    notice_pressed_.reset();
    // A press that leaves the button before its release presses nothing.
    if (notice_button_at(release->position) == pressed) press_notice(pressed);
    return EventResult::Handled;
  }
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event); key && notice_focus_) {
    return notice_key(*key);
  }
  return std::nullopt;
}

std::optional<EventResult> SheetController::notice_key(const vask_ui::KeyPress& key) {
  using vask_ui::Key;
  std::size_t& at = *notice_focus_;
  const bool back = key.key == Key::Left || (key.key == Key::Tab && key.modifiers.shift);
  if (key.key == Key::Tab || key.key == Key::Left || key.key == Key::Right) {
    if (back && at == 0) {
      // Shift+Tab on the first button goes back to the window's parts.
      if (key.key == Key::Tab) notice_focus_.reset();
    } else if (back) {
      --at;
    } else if (at + 1 < notice_buttons_.size()) {
      ++at;
    }
  } else if (key.key == Key::Enter || key.key == Key::Space) {
    press_notice(at);
  } else if (key.key == Key::Escape) {
    notice_focus_.reset();
  } else {
    // Any other key is the window's: the keyboard goes back to where it was.
    notice_focus_.reset();
    state_.request_redraw();
    return std::nullopt;
  }
  state_.request_redraw();
  return EventResult::Handled;
}

bool SheetController::focus_notice(bool last) {
  if (notice_buttons_.empty() || state_.notice_actions().empty()) return false;
  notice_focus_ = last ? notice_buttons_.size() - 1 : 0;
  state_.request_redraw();
  return true;
}

bool SheetController::notice_focused() const {
  // A new notice (or none) takes the old one's buttons, and the keyboard with them.
  return notice_focus_ && *notice_focus_ < notice_buttons_.size() &&
         *notice_focus_ < state_.notice_actions().size();
}

void SheetController::press_notice(std::size_t index) {
  const auto& actions = state_.notice_actions();
  if (index >= actions.size()) return;
  commands_->push(actions[index].command);
  state_.request_redraw();
}

bool SheetController::press_notice(const vask_ui::SemanticAction& action) {
  if (action.action != vask_ui::access_action::press) return false;
  for (std::size_t i = 0; i < notice_buttons_.size(); ++i) {
    if (action.target != notice_button_action(i)) continue;
    press_notice(i);
    return true;
  }
  return false;
}

std::optional<vask_ui::AccessNode> SheetController::notice_accessibility() const {
  const auto& actions = state_.notice_actions();
  if (!status_drawn_ || notice_buttons_.empty() || actions.empty()) return std::nullopt;
  vask_ui::AccessNode node{.role = vask_ui::AccessRole::Status,
                           .name = state_.notice().value_or(""),
                           .bounds = *status_drawn_};
  for (std::size_t i = 0; i < notice_buttons_.size() && i < actions.size(); ++i) {
    vask_ui::AccessNode button{.role = vask_ui::AccessRole::Button,
                               .name = actions[i].label,
                               .bounds = notice_buttons_[i],
                               .default_action = notice_button_action(i)};
    button.states.focused = notice_focused() && notice_focus_ == i;
    node.children.push_back(std::move(button));
  }
  return node;
}

}  // namespace files::app
