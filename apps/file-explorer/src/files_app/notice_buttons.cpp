#include "files_app/controllers/sheet_controller.h"

// The buttons a notice carries in the status pill (an incoming offer's Accept and Decline): pressed
// with the pointer or the keyboard, and read to assistive technology. The pill's view lays them
// out and draws them.

namespace files::app {

using vask_ui::EventResult;
using vask_ui::Rect;

namespace {

/// The id under which assistive technology presses a notice's button.
std::string notice_button_action(std::size_t index) {
  return "files.notice-button#" + std::to_string(index);
}

}  // namespace

std::vector<std::string> SheetController::notice_labels() const {
  std::vector<std::string> labels;
  if (!state_.notice()) return labels;
  for (const NoticeAction& action : state_.notice_actions())
    labels.push_back(action.label);
  return labels;
}

std::optional<EventResult> SheetController::route_notice(const vask_ui::Event& event) {
  if (!notice_focused()) notice_focus_.reset();
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    const auto hovered = pill_.button_at(move->position);
    if (hovered != notice_hovered_) state_.request_redraw();
    notice_hovered_ = hovered;
    return std::nullopt;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event);
      press != nullptr && press->button == vask_ui::PointerButton::Primary) {
    notice_pressed_ = pill_.button_at(press->position);
    if (notice_pressed_) return EventResult::Handled;
    // A click elsewhere takes the keyboard there.
    notice_focus_.reset();
  }
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
      release != nullptr && release->button == vask_ui::PointerButton::Primary && notice_pressed_) {
    const std::size_t pressed = *notice_pressed_;
    notice_pressed_.reset();
    // A press that leaves the button before its release presses nothing.
    if (pill_.button_at(release->position) == pressed) press_notice(pressed);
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
    } else if (at + 1 < pill_.buttons().size()) {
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
  if (pill_.buttons().empty() || state_.notice_actions().empty()) return false;
  notice_focus_ = last ? pill_.buttons().size() - 1 : 0;
  state_.request_redraw();
  return true;
}

bool SheetController::notice_focused() const {
  // A new notice (or none) takes the old one's buttons, and the keyboard with them.
  return notice_focus_ && *notice_focus_ < pill_.buttons().size() &&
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
  for (std::size_t i = 0; i < pill_.buttons().size(); ++i) {
    if (action.target != notice_button_action(i)) continue;
    press_notice(i);
    return true;
  }
  return false;
}

std::optional<vask_ui::AccessNode> SheetController::notice_accessibility() const {
  const auto& actions = state_.notice_actions();
  const std::optional<Rect> drawn = pill_.drawn();
  if (!drawn || pill_.buttons().empty() || actions.empty()) return std::nullopt;
  vask_ui::AccessNode node{
      .role = vask_ui::AccessRole::Status, .name = state_.notice().value_or(""), .bounds = *drawn};
  for (std::size_t i = 0; i < pill_.buttons().size() && i < actions.size(); ++i) {
    vask_ui::AccessNode button{.role = vask_ui::AccessRole::Button,
                               .name = actions[i].label,
                               .bounds = pill_.buttons()[i],
                               .default_action = notice_button_action(i)};
    button.states.focused = notice_focused() && notice_focus_ == i;
    node.children.push_back(std::move(button));
  }
  return node;
}

}  // namespace files::app
