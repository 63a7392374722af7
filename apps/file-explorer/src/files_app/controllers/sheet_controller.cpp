/*
 * Keeps the window's single modal sheet and the status pill. Handlers build a Sheet and return it
 * in an Outcome. `open` stores it, counts it and asks for focus. `route` and
 * `perform_semantic_action` turn clicks, keys and assistive presses into commands pushed onto the
 * window's command queue; `confirm` closes the sheet before posting its action. `accessibility`
 * describes the open sheet as one dialog node. `status_text` joins the notice or item count with
 * the selection count, and `draw_status` feeds text changes and pointer nearness into the bubble
 * that fades the pill.
 */
#include "files_app/controllers/sheet_controller.h"

#include "files_app/action_table.h"
#include "files_app/info_sheets.h"
#include "i18n/i18n.h"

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
  // Without a primary entry nothing opens.
  if (entry == nullptr) return Outcome::none();
  return Outcome::show(properties_sheet(*entry));
}

void SheetController::open(Sheet sheet) {
  sheet_ = std::move(sheet);
  // The count grows on every open, including one that replaces a sheet. A result that saved the
  // count earlier can therefore see its sheet is gone.
  ++opened_;
  // Reported through the dialog node's `requests_focus` until `close` clears it.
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
  // For example, index 2 gives "files.sheet-button#2"; `perform_semantic_action` matches targets
  // against these same strings.
  return "files.sheet-button#" + std::to_string(index);
}

}  // namespace

void SheetController::press_button(std::size_t index, vask_ui::Rect at) {
  // An index past the buttons, or no sheet at all, is ignored.
  if (!sheet_ || index >= sheet_->buttons.size()) return;
  command::ExplorerCommand command = sheet_->buttons[index].command;
  // What a button opens (a menu) opens below it.
  std::visit(
      [&](auto& c) {
        // Only command types with a `position` member are changed; their anchor becomes the
        // button's bottom-left corner (x0, y1).
        if constexpr (requires { c.position; }) c.position = {at.x0, at.y1};
      },
      command);
  commands_->push(std::move(command));
  state_.request_redraw();
}

bool SheetController::perform_semantic_action(const vask_ui::SemanticAction& action,
                                              vask_ui::Size window) {
  if (!sheet_ || action.action != vask_ui::access_action::press) return false;
  // Geometry is computed for the given window size, so a command posted from here gets the
  // button's rectangle at that size.
  const auto g = views::SheetGeometry::compute(*sheet_, window);
  for (std::size_t i = 0; i < sheet_->buttons.size(); ++i) {
    // This is a linear scan; a target naming no button returns false.
    if (action.target != button_action(i)) continue;
    press_button(i, g.buttons[i]);
    return true;
  }
  return false;
}

void SheetController::confirm() {
  if (!sheet_ || !sheet_->action) return;
  // The command is built while `sheet_` still holds the action, because `close` resets it.
  command::ExplorerCommand command = action_command(*sheet_->action);
  close();
  commands_->push(std::move(command));
}

// `sheet_` is read without a check here, so this must only be called while a sheet is open.
// Presses, moves and other buttons fall through but still return Handled, which keeps the sheet
// modal.
EventResult SheetController::route(const vask_ui::Event& event, vask_ui::Size window) {
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
      release != nullptr && release->button == vask_ui::PointerButton::Primary) {
    const views::SheetHit hit = views::sheet_hit(*sheet_, window, release->position);
    switch (hit.part) {
      case views::SheetHit::Part::Button:
        press_button(hit.button, hit.at);
        break;
      case views::SheetHit::Part::Confirm:
        confirm();
        break;
      case views::SheetHit::Part::Close:
        close();
        break;
      // A release on the card body does nothing, but it is still consumed.
      case views::SheetHit::Part::Card:
        break;
    }
    return EventResult::Handled;
  }
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    // Enter confirms only when the sheet has an action; every other key is swallowed.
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
  if (sheet_) views::draw_sheet(canvas, th, root, *sheet_, pointer);
}

vask_ui::AccessNode SheetController::accessibility(vask_ui::Size window) const {
  using vask_ui::AccessNode;
  using vask_ui::AccessRole;
  // As in `route`, the sheet is read unchecked, so one must be open.
  const Sheet& sheet = *sheet_;
  const auto g = views::SheetGeometry::compute(sheet, window);
  AccessNode dialog;
  dialog.role = AccessRole::Dialog;
  dialog.name = sheet.title;
  dialog.description = i18n::t_args("files-a11y-dialog-close", {{"summary", sheet.summary}});
  for (std::size_t i = 0; i < sheet.details.size(); ++i) {
    // Details are joined with ". ", so "A" and "B" give "A. B".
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
  // The confirm button is listed only when the geometry placed one.
  if (sheet.action && g.confirm) {
    dialog.children.push_back({.role = AccessRole::Button,
                               .name = i18n::t(action_label_id(*sheet.action)),
                               .description = i18n::t(action_description_id(*sheet.action)),
                               .bounds = *g.confirm});
  }
  return dialog;
}

std::string SheetController::status_text() const {
  // While another view covers the folder, its item count replaces the folder's and the selection
  // count becomes 0.
  const std::size_t items = other_view_items_.value_or(state_.entries().size());
  std::string base = state_.notice()
                         ? *state_.notice()
                         : i18n::t_args("files-item-count", {{"count", i18n::count(items)}});
  const std::size_t selected = other_view_items_ ? 0 : state_.selection().count();
  // For example, 12 items with nothing selected gives the plain count text; with 3 selected, the
  // selection text wraps that base.
  if (selected == 0) return base;
  return i18n::t_args("files-selected-count", {{"base", base}, {"count", i18n::count(selected)}});
}

float SheetController::status_room(const vask_ui::Theme& th) const {
  return views::StatusPill::room(status_text(), th);
}

void SheetController::draw_status(vask_ui::Canvas& canvas, const vask_ui::Theme& th, Rect root,
                                  std::optional<vask_ui::Point> pointer, TimePoint now,
                                  bool covered) {
  // Cleared first, so `status_drawn` reports nothing when this frame returns early.
  pill_.clear();
  std::string text = status_text();
  // Only a change of text pokes the bubble, restarting its hold time even while covered.
  if (text != last_status_text_) {
    last_status_text_ = text;
    bubble_.poke(now);
  }
  if (text.empty() || covered) return;
  const std::vector<std::string> labels = notice_labels();
  views::StatusPill::Layout layout = views::StatusPill::layout(th, root, text, labels);
  const Rect pill = layout.pill;
  // A notice with buttons waits for an answer; inside an archive the read-only notice stays; so
  // does a pinned pill and one the pointer is near.
  const bool hovered = !layout.buttons.empty() || state_.in_archive() || status_pinned_ ||
                       (pointer && pointer->x > pill.x0 - 40 && pointer->y > pill.y0 - 24 &&
                        root.contains(*pointer));
  bubble_.set_hover(hovered, now);
  // Without animations the pill is either fully shown or gone.
  const float alpha = th.animations ? bubble_.alpha(now) : (bubble_.is_visible(now) ? 1.0f : 0.0f);
  if (alpha <= 0) return;
  // The layout is kept only when the pill is actually drawn, so hits and `status_drawn` match what
  // the frame shows.
  pill_.place(std::move(layout));
  const views::StatusPill::ButtonsLook look{
      .pointer = pointer,
      .pressed = notice_pressed_,
      .focused = notice_focused() ? notice_focus_ : std::nullopt};
  pill_.draw(canvas, th, text, alpha, labels, look);
}

}  // namespace files::app
