#include "files_app/controllers/sheet_controller.h"

#include <algorithm>

#include "files_app/action_table.h"
#include "files_app/info_sheets.h"
#include "i18n/i18n.h"
#include "vask_ui/icons.h"
#include "vask_ui/text.h"
#include "vask_ui/widgets/button.h"

namespace files::app {

using vask_ui::EventResult;
using vask_ui::Rect;

Outcome SheetController::handle(const command::ShowShortcuts&) {
  Sheet sheet;
  sheet.title = i18n::t("files-shortcuts-title");
  sheet.summary = i18n::t("files-shortcuts-summary");
  // The lines come from the keys the window really has.
  for (std::string_view id : shortcut_sheet_lines())
    sheet.details.push_back(i18n::t(id));
  return Outcome::show(std::move(sheet));
}

Outcome SheetController::handle(const command::ShowProperties&) {
  const model::FileEntry* entry = state_.primary_entry();
  if (entry == nullptr) return Outcome::none();
  return Outcome::show(properties_sheet(*entry));
}

void SheetController::open(Sheet sheet) {
  sheet_ = std::move(sheet);
  ++opened_;
  focus_request_ = true;
  state_.request_redraw();
}

void SheetController::close() {
  sheet_.reset();
  focus_request_ = false;
  state_.request_redraw();
}

namespace {

/// The id under which assistive technology presses a sheet's button.
std::string button_action(std::size_t index) {
  return "files.sheet-button#" + std::to_string(index);
}

}  // namespace

void SheetController::press_button(std::size_t index, vask_ui::Rect at) {
  if (!sheet_ || index >= sheet_->buttons.size()) return;
  command::ExplorerCommand command = sheet_->buttons[index].command;
  // What a button opens (a menu) opens below it.
  std::visit(
      [&](auto& c) {
        if constexpr (requires { c.position; }) c.position = {at.x0, at.y1};
      },
      command);
  commands_->push(std::move(command));
  state_.request_redraw();
}

bool SheetController::perform_semantic_action(const vask_ui::SemanticAction& action,
                                              vask_ui::Size window) {
  if (!sheet_ || action.action != vask_ui::access_action::press) return false;
  const auto g = SheetGeometry::compute(*sheet_, window);
  for (std::size_t i = 0; i < sheet_->buttons.size(); ++i) {
    if (action.target != button_action(i)) continue;
    press_button(i, g.buttons[i]);
    return true;
  }
  return false;
}

void SheetController::confirm() {
  if (!sheet_ || !sheet_->action) return;
  command::ExplorerCommand command = action_command(*sheet_->action);
  close();
  commands_->push(std::move(command));
}

EventResult SheetController::route(const vask_ui::Event& event, vask_ui::Size window) {
  const auto g = SheetGeometry::compute(*sheet_, window);
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
      release != nullptr && release->button == vask_ui::PointerButton::Primary) {
    for (std::size_t i = 0; i < g.buttons.size(); ++i) {
      if (!g.buttons[i].contains(release->position)) continue;
      press_button(i, g.buttons[i]);
      return EventResult::Handled;
    }
    if (g.confirm && g.confirm->contains(release->position) && sheet_->action) {
      confirm();
    } else if (!g.card.contains(release->position) || g.close_box.contains(release->position)) {
      close();
    }
    return EventResult::Handled;
  }
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    if (key->key == vask_ui::Key::Enter && sheet_->action) {
      confirm();
    } else if (key->key == vask_ui::Key::Escape) {
      close();
    }
  }
  return EventResult::Handled;
}

void SheetController::draw(vask_ui::Canvas& canvas, const vask_ui::Theme& th, Rect root,
                           std::optional<vask_ui::Point> pointer) const {
  if (!sheet_) return;
  const Sheet& sheet = *sheet_;
  const auto g = SheetGeometry::compute(sheet, root.size());
  canvas.fill_rect(root, th.scrim.with_alpha(0.72f));
  vask_ui::surface::draw_panel(canvas, g.card, vask_ui::chrome::shell::card(th));
  vask_ui::TextStyle title{th.font_size_title, vask_ui::FontWeight::Semibold};
  vask_ui::TextStyle body{th.font_size, vask_ui::FontWeight::Regular};
  const float x = g.card.x0, y = g.card.y0, w = g.card.width();
  canvas.draw_text(vask_ui::elide_end(sheet.title, title, w - 80), title, {x + 24, y + 23},
                   th.text);
  canvas.draw_text(vask_ui::elide_end(sheet.summary, body, w - 48), body, {x + 24, y + 53},
                   th.text_secondary);
  for (std::size_t i = 0; i < sheet.details.size() && i < kMaxDrawnDetails; ++i) {
    const Rect line = g.line_box(i);
    // A line with a button ends before it.
    float right = line.x1;
    for (std::size_t b = 0; b < sheet.buttons.size(); ++b) {
      if (sheet.buttons[b].line == i) right = std::min(right, g.buttons[b].x0 - 8);
    }
    canvas.fill_rounded_rect(Rect::from_xywh(line.x0, line.y0 + 5, 5, 5), 1, th.text_secondary);
    canvas.draw_text(vask_ui::elide_end(sheet.details[i], body, right - (line.x0 + 14)), body,
                     {line.x0 + 14, line.y0}, th.text);
  }
  for (std::size_t b = 0; b < sheet.buttons.size(); ++b) {
    if (g.buttons[b].is_empty()) continue;
    vask_ui::ButtonLook look;
    look.label = sheet.buttons[b].label;
    look.hovered = pointer && g.buttons[b].contains(*pointer);
    vask_ui::draw_button(canvas, g.buttons[b], look, th);
  }
  if (sheet.action && g.confirm) {
    vask_ui::ButtonLook look;
    look.label = i18n::t(action_label_id(*sheet.action));
    look.style = action_destructive(*sheet.action) ? vask_ui::ButtonStyle::Destructive
                                                   : vask_ui::ButtonStyle::Accent;
    look.hovered = pointer && g.confirm->contains(*pointer);
    vask_ui::draw_button(canvas, *g.confirm, look, th);
  }
  if (pointer && g.close_box.contains(*pointer)) canvas.fill_rounded_rect(g.close_box, 8, th.hover);
  vask_ui::icons::draw_icon(canvas, vask_ui::icons::Icon::Close, g.close_icon, th.text_secondary,
                            1.5f);
}

vask_ui::AccessNode SheetController::accessibility(vask_ui::Size window) const {
  using vask_ui::AccessNode;
  using vask_ui::AccessRole;
  const Sheet& sheet = *sheet_;
  const auto g = SheetGeometry::compute(sheet, window);
  AccessNode dialog;
  dialog.role = AccessRole::Dialog;
  dialog.name = sheet.title;
  dialog.description = i18n::t_args("files-a11y-dialog-close", {{"summary", sheet.summary}});
  for (std::size_t i = 0; i < sheet.details.size(); ++i) {
    if (i > 0) dialog.value += ". ";
    dialog.value += sheet.details[i];
  }
  dialog.bounds = g.card;
  dialog.requests_focus = focus_request_;
  dialog.children.push_back({.role = AccessRole::StaticText, .name = sheet.title});
  dialog.children.push_back({.role = AccessRole::StaticText, .name = sheet.summary});
  for (const auto& line : sheet.details)
    dialog.children.push_back({.role = AccessRole::StaticText, .name = line});
  for (std::size_t b = 0; b < sheet.buttons.size(); ++b) {
    dialog.children.push_back({.role = AccessRole::Button,
                               .name = sheet.buttons[b].label,
                               .description = sheet.buttons[b].description,
                               .bounds = g.buttons[b],
                               .default_action = button_action(b)});
  }
  if (sheet.action && g.confirm) {
    dialog.children.push_back({.role = AccessRole::Button,
                               .name = i18n::t(action_label_id(*sheet.action)),
                               .description = i18n::t(action_description_id(*sheet.action)),
                               .bounds = *g.confirm});
  }
  return dialog;
}

std::string SheetController::status_text() const {
  const std::size_t items = other_view_items_.value_or(state_.entries().size());
  std::string base = state_.notice()
                         ? *state_.notice()
                         : i18n::t_args("files-item-count", {{"count", i18n::count(items)}});
  const std::size_t selected = other_view_items_ ? 0 : state_.selection().count();
  if (selected == 0) return base;
  return i18n::t_args("files-selected-count", {{"base", base}, {"count", i18n::count(selected)}});
}

float SheetController::status_room(const vask_ui::Theme& th) const {
  // The pill's height does not depend on its text, so the room stays as the notice changes.
  return vask_ui::StatusBubble::pill_size(status_text(), th.font_size).height + th.pill_margin;
}

void SheetController::draw_status(vask_ui::Canvas& canvas, const vask_ui::Theme& th, Rect root,
                                  std::optional<vask_ui::Point> pointer, TimePoint now,
                                  bool covered) {
  status_drawn_.reset();
  notice_buttons_.clear();
  std::string text = status_text();
  if (text != last_status_text_) {
    last_status_text_ = text;
    bubble_.poke(now);
  }
  if (text.empty() || covered) return;
  const StatusLayout layout = status_layout(th, root, text);
  const Rect pill = layout.pill;
  // A notice with buttons waits for an answer; inside an archive the read-only notice stays; so
  // does a pinned pill and one the pointer is near.
  const bool hovered = !layout.buttons.empty() || state_.in_archive() || status_pinned_ ||
                       (pointer && pointer->x > pill.x0 - 40 && pointer->y > pill.y0 - 24 &&
                        root.contains(*pointer));
  bubble_.set_hover(hovered, now);
  const float alpha = th.animations ? bubble_.alpha(now) : (bubble_.is_visible(now) ? 1.0f : 0.0f);
  if (alpha <= 0) return;
  vask_ui::StatusBubble::draw_pill(canvas, pill, text, th.font_size, th, alpha, layout.trailing);
  status_drawn_ = pill;
  notice_buttons_ = layout.buttons;
  draw_notice_buttons(canvas, th, pointer);
}

}  // namespace files::app
