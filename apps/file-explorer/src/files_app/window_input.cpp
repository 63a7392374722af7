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
  // Pointer moves are remembered first; a held press past the threshold starts a drag.
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    controller<SelectionController>().pointer_moved(move->position, drop_zones());
  }
  if (std::holds_alternative<vask_ui::PointerPress>(event) ||
      std::holds_alternative<vask_ui::Wheel>(event)) {
    focus_visible_ = false;
  } else if (std::holds_alternative<vask_ui::KeyPress>(event)) {
    focus_visible_ = true;
  }
  // The parts that may take an event, from the one lying on top: the first that takes it ends
  // the walk, and the content below everything takes what is left.
  using Router = std::optional<EventResult> (FileExplorerWidget::*)(const vask_ui::Event&);
  static constexpr Router kRouters[] = {
      &FileExplorerWidget::route_error_panel,  &FileExplorerWidget::route_sheet,
      &FileExplorerWidget::route_history,      &FileExplorerWidget::route_drag,
      &FileExplorerWidget::route_menu,         &FileExplorerWidget::route_notice,
      &FileExplorerWidget::route_search_field, &FileExplorerWidget::route_location_edit,
  };
  for (Router router : kRouters) {
    if (auto routed = (this->*router)(event)) return *routed;
  }
  return route_content(event);
}

std::optional<EventResult> FileExplorerWidget::route_sheet(const vask_ui::Event& event) {
  // A sheet is modal; a menu it opened lies over it and takes events first.
  if (!controller<SheetController>().sheet()) return std::nullopt;
  return controller<MenuController>().is_open()
             ? controller<MenuController>().route(event)
             : controller<SheetController>().route(event, window_size_);
}

std::optional<EventResult> FileExplorerWidget::route_history(const vask_ui::Event& event) {
  // The history screen covers the window and takes everything while it is open.
  if (!controller<HistoryController>().is_open()) return std::nullopt;
  return controller<HistoryController>().route(event);
}

std::optional<EventResult> FileExplorerWidget::route_menu(const vask_ui::Event& event) {
  // An open menu takes every event first.
  if (!controller<MenuController>().is_open()) return std::nullopt;
  return controller<MenuController>().route(event);
}

std::optional<EventResult> FileExplorerWidget::route_notice(const vask_ui::Event& event) {
  // The notice's buttons, under the pointer or holding the keyboard.
  return controller<SheetController>().route_notice(event);
}

std::optional<EventResult> FileExplorerWidget::route_search_field(const vask_ui::Event& event) {
  // The search field lies over the file list and holds the keyboard while it is open.
  return controller<SearchFieldController>().route(event);
}

std::optional<EventResult> FileExplorerWidget::route_location_edit(const vask_ui::Event& event) {
  // The path bar's completion list lies over everything below the toolbar.
  return controller<ChromeController>().route_location_edit(event);
}

EventResult FileExplorerWidget::route_content(const vask_ui::Event& event) {
  // Secondary press: the view selects the item under the pointer, then the context menu
  // opens there (unless the sidebar asked for a favourite's menu meanwhile).
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event);
      press != nullptr && press->button == vask_ui::PointerButton::Secondary) {
    // The remote view's entries are not local files: no local context menu acts on them.
    if (controller<RemoteController>().showing()) return to_shell(event);
    to_shell(event);
    drain_commands();
    if (!controller<MenuController>().is_open())
      apply(execute(command::OpenContextMenu{press->position}));
    return EventResult::Handled;
  }
  // Primary + wheel zooms; a plain wheel scrolls.
  if (const auto* wheel = std::get_if<vask_ui::Wheel>(&event)) {
    if (!wheel->modifiers.primary) return to_shell(event);
    if (wheel->dy != 0) commands_->push(command::ZoomBy{wheel->dy > 0 ? 1 : -1});
    return EventResult::Handled;
  }
  // The rename field takes the keyboard while it is open.
  if (auto routed = controller<RenameController>().route(event, rename_geometry())) return *routed;
  // Everything else goes to the navigation shell: the sidebar, the toolbar or, through the
  // scroll view, the file view.
  if (to_shell(event) == EventResult::Handled) return EventResult::Handled;
  // Tab past the shell's last part (Shift+Tab past its first) reaches the notice's buttons.
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event);
      key && key->key == vask_ui::Key::Tab && !key->modifiers.primary && !key->modifiers.alt &&
      controller<SheetController>().focus_notice(key->modifiers.shift)) {
    return EventResult::Handled;
  }
  // Keys nobody took go through the window's keyboard table; only its remote rows while the
  // remote view stands in for the file view, where the others would act on the hidden local
  // selection.
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) return route_keys(*key);
  return EventResult::Ignored;
}

std::optional<EventResult> FileExplorerWidget::route_error_panel(const vask_ui::Event& event) {
  if (shown_panel_ != Panel::Error || controller<RemoteController>().showing()) return std::nullopt;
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
  // Releases end presses and drags.
  if (is_primary_release(event) &&
      controller<SelectionController>().primary_released(drop_zones())) {
    return EventResult::Handled;
  }
  // A drag that leaves the window goes on as the desktop's, so other applications can take it.
  bool left = controller<SelectionController>().dragging() &&
              std::holds_alternative<vask_ui::PointerLeave>(event);
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event);
      move && controller<SelectionController>().dragging()) {
    left = !vask_ui::Rect::from_xywh(0, 0, window_size_.width, window_size_.height)
                .contains(move->position);
  }
  if (left && controller<SelectionController>().carry_drag_out()) return EventResult::Handled;
  if (controller<SelectionController>().dragging() &&
      std::holds_alternative<vask_ui::PointerMove>(event)) {
    return EventResult::Handled;
  }
  return std::nullopt;
}

EventResult FileExplorerWidget::route_keys(const vask_ui::KeyPress& key) {
  // The window's keyboard table is the action table's keys.
  auto action = action_for_key(key, controller<RemoteController>().showing());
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
  const bool held = controller<SheetController>().notice_focused();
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
  if (controller<RemoteController>().showing() && remote_view_.rect().contains(drag.position)) {
    controller<DesktopDropController>().leave();
    return remote_drop_files(drag, remote_view_.rect()).empty() ? vask_ui::dnd::DropAnswer::Refuse
                                                                : vask_ui::dnd::DropAnswer::Copy;
  }
  return controller<DesktopDropController>().hover(drag, drop_layout());
}

void FileExplorerWidget::external_drag_left() {
  controller<DesktopDropController>().leave();
}

bool FileExplorerWidget::external_drop(const vask_ui::dnd::ExternalDrag& drag) {
  bool taken = false;
  if (controller<RemoteController>().showing() && remote_view_.rect().contains(drag.position)) {
    auto files = remote_drop_files(drag, remote_view_.rect());
    taken = !files.empty();
    if (taken) commands_->push(command::UploadToRemote{std::move(files)});
  } else {
    taken = controller<DesktopDropController>().drop(drag, drop_layout());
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
  scroll_.reveal(top - header,
                 top + item.height() + controller<SheetController>().status_room(theme()));
  state_.request_redraw();
}

}  // namespace files::app
