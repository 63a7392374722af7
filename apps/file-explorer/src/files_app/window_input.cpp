#include "files_app/action_table.h"
#include "files_app/file_explorer_widget.h"
#include "sys/log.h"

// The order in which an event visits the window's parts. Each step either takes the event or
// passes it on; what a part wants done it posts as a command, and the window runs the queue
// after every event.

namespace files::app {

using vask_ui::EventResult;

namespace {

bool is_primary_release(const vask_ui::Event& event) {
  const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
  return release != nullptr && release->button == vask_ui::PointerButton::Primary;
}

}  // namespace

EventResult FileExplorerWidget::handle_event(const vask_ui::Event& event) {
  EventResult result = route_event(event);
  // The shell's widgets hold the pointer from a press until its release. A release that a menu,
  // a sheet or a drop took instead (they open between the two) must still end that hold, or
  // the next press of another button would go to the widget still holding it.
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event);
      release != nullptr && shell_held_buttons_.contains(release->button)) {
    to_shell(event);
  }
  drain_commands();
  sync_notice_focus();
  // A command may have replaced the entries the file view points into; the view must never see
  // the old list, even before the next layout.
  rebuild_view();
  if (result == EventResult::Handled) state_.request_redraw();
  return result;
}

EventResult FileExplorerWidget::route_event(const vask_ui::Event& event) {
  // 1. Pointer moves are remembered first; a held press past the threshold starts a drag.
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    selection_.pointer_moved(move->position, drop_zones());
  }
  if (std::holds_alternative<vask_ui::PointerPress>(event) ||
      std::holds_alternative<vask_ui::Wheel>(event)) {
    focus_visible_ = false;
  } else if (std::holds_alternative<vask_ui::KeyPress>(event)) {
    focus_visible_ = true;
  }
  // 2. While the error panel shows, its retry button sees the event first.
  if (auto routed = route_error_panel(event)) return *routed;
  // 3. A sheet is modal; a menu it opened lies over it and takes events first.
  if (sheets_.sheet()) {
    return menus_.is_open() ? menus_.route(event) : sheets_.route(event, window_size_);
  }
  // The history screen covers the window and takes everything while it is open.
  if (history_.is_open()) return history_.route(event);
  // 4. Releases end presses and drags.
  if (auto routed = route_drag(event)) return *routed;
  // 5. An open menu takes every event first.
  if (menus_.is_open()) return menus_.route(event);
  // The notice's buttons, under the pointer or holding the keyboard.
  if (auto routed = sheets_.route_notice(event)) return *routed;
  // The search field lies over the file list and holds the keyboard while it is open.
  if (auto routed = search_field_.route(event)) return *routed;
  // The path bar's completion list lies over everything below the toolbar.
  if (auto routed = chrome_.route_location_edit(event)) return *routed;
  return route_content(event);
}

EventResult FileExplorerWidget::route_content(const vask_ui::Event& event) {
  // 6. Secondary press: the view selects the item under the pointer, then the context menu
  // opens there (unless the sidebar asked for a favourite's menu meanwhile).
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event);
      press != nullptr && press->button == vask_ui::PointerButton::Secondary) {
    // The remote view's entries are not local files: no local context menu acts on them.
    if (remote_.showing()) return to_shell(event);
    to_shell(event);
    drain_commands();
    if (!menus_.is_open()) apply(execute(command::OpenContextMenu{press->position}));
    return EventResult::Handled;
  }
  // 7. Primary + wheel zooms; a plain wheel scrolls.
  if (const auto* wheel = std::get_if<vask_ui::Wheel>(&event)) {
    if (!wheel->modifiers.primary) return to_shell(event);
    if (wheel->dy != 0) commands_->push(command::ZoomBy{wheel->dy > 0 ? 1 : -1});
    return EventResult::Handled;
  }
  // 8. The rename field takes the keyboard while it is open.
  if (auto routed = rename_.route(event, rename_geometry())) return *routed;
  // 9. Everything else goes to the navigation shell: the sidebar, the toolbar or, through the
  // scroll view, the file view.
  if (to_shell(event) == EventResult::Handled) return EventResult::Handled;
  // Tab past the shell's last part (Shift+Tab past its first) reaches the notice's buttons.
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event);
      key && key->key == vask_ui::Key::Tab && !key->modifiers.primary && !key->modifiers.alt &&
      sheets_.focus_notice(key->modifiers.shift)) {
    return EventResult::Handled;
  }
  // 10. Keys nobody took go through the window's keyboard table; only its remote rows while the
  // remote view stands in for the file view, where the others would act on the hidden local
  // selection.
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) return route_keys(*key);
  return EventResult::Ignored;
}

std::optional<EventResult> FileExplorerWidget::route_error_panel(const vask_ui::Event& event) {
  if (shown_panel_ != Panel::Error || remote_.showing()) return std::nullopt;
  const EventResult r = panel_.handle_event(event);
  if (retry_button_.take_activated()) {
    commands_->push(command::Refresh{});
    return EventResult::Handled;
  }
  if (r == EventResult::Handled) return r;
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event);
      key != nullptr && (key->key == vask_ui::Key::Enter || key->key == vask_ui::Key::Space)) {
    commands_->push(command::Refresh{});
    return EventResult::Handled;
  }
  return std::nullopt;
}

std::optional<EventResult> FileExplorerWidget::route_drag(const vask_ui::Event& event) {
  if (is_primary_release(event) && selection_.primary_released(drop_zones())) {
    return EventResult::Handled;
  }
  // A drag that leaves the window goes on as the desktop's, so other applications can take it.
  bool left = selection_.dragging() && std::holds_alternative<vask_ui::PointerLeave>(event);
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event); move && selection_.dragging()) {
    left = !vask_ui::Rect::from_xywh(0, 0, window_size_.width, window_size_.height)
                .contains(move->position);
  }
  if (left && selection_.carry_drag_out()) return EventResult::Handled;
  if (selection_.dragging() && std::holds_alternative<vask_ui::PointerMove>(event)) {
    return EventResult::Handled;
  }
  return std::nullopt;
}

EventResult FileExplorerWidget::route_keys(const vask_ui::KeyPress& key) {
  // The window's keyboard table is the action table's keys.
  auto action = action_for_key(key, remote_.showing());
  if (!action) return EventResult::Ignored;
  commands_->push(
      command_of(action->first,
                 {.folder = state_.current_folder(), .extend = action->second, .typed = key.text}));
  return EventResult::Handled;
}

EventResult FileExplorerWidget::to_shell(const vask_ui::Event& event) {
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event)) {
    shell_held_buttons_.insert(press->button);
  } else if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event)) {
    shell_held_buttons_.erase(release->button);
  }
  return nav_shell_.handle_event(event);
}

void FileExplorerWidget::sync_notice_focus() {
  // The shell and the notice's buttons never hold the keyboard together.
  const bool held = sheets_.notice_focused();
  if (held == notice_held_focus_) return;
  notice_held_focus_ = held;
  nav_shell_.focus_changed(window_focused_ && !held);
}

DropZones FileExplorerWidget::drop_zones() const {
  DropZones zones;
  zones.parent_crumb = toolbar_.path_bar().parent_drop_zone();
  if (nav_shell_.is_sidebar_shown()) zones.sidebar = nav_shell_.sidebar_rect();
  return zones;
}

DropLayout FileExplorerWidget::drop_layout() const {
  return DropLayout{drop_zones(), scroll_.viewport(),
                    [this](vask_ui::Point p) { return sidebar_.place_at(p); }};
}

vask_ui::dnd::DropAnswer FileExplorerWidget::external_drag_moved(
    const vask_ui::dnd::ExternalDrag& drag) {
  // Over the remote view, local files would be uploaded into the folder on view.
  if (remote_.showing() && remote_view_.rect().contains(drag.position)) {
    desktop_drops_.leave();
    return remote_drop_files(drag, remote_view_.rect()).empty() ? vask_ui::dnd::DropAnswer::Refuse
                                                                : vask_ui::dnd::DropAnswer::Copy;
  }
  return desktop_drops_.hover(drag, drop_layout());
}

void FileExplorerWidget::external_drag_left() {
  desktop_drops_.leave();
}

bool FileExplorerWidget::external_drop(const vask_ui::dnd::ExternalDrag& drag) {
  bool taken = false;
  if (remote_.showing() && remote_view_.rect().contains(drag.position)) {
    auto files = remote_drop_files(drag, remote_view_.rect());
    taken = !files.empty();
    if (taken) commands_->push(command::UploadToRemote{std::move(files)});
  } else {
    taken = desktop_drops_.drop(drag, drop_layout());
  }
  sys::log::get("file_explorer::drag")
      ->debug(
          "files let go over the window at=({}, {}) taken={} move={} from_this_window={} "
          "uri_list={:?}",
          drag.position.x, drag.position.y, taken, drag.move, drag.from_this_window, drag.uri_list);
  drain_commands();
  rebuild_view();
  state_.request_redraw();
  return taken;
}

void FileExplorerWidget::scroll_into_view(std::size_t index) {
  // Keep the focused item in sight: below the list's sticky header, and above the status pill
  // that lies over the view's bottom edge.
  const vask_ui::Rect item = view_.item_rect(index);
  const float top = item.y0 - scroll_.content_rect().y0;
  const float header = view_.is_grid() ? 0 : view_.column_rect(views::ListColumn::Name).height();
  scroll_.reveal(top - header, top + item.height() + sheets_.status_room(theme()));
  state_.request_redraw();
}

}  // namespace files::app
