#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files_app/file_explorer_widget.h"

namespace files::app {

/// What tests, the screenshot scenarios and the benchmarks see of the window beyond its public
/// interface: the state of its parts as the last frame left it. Nothing of the program itself
/// reads the window through here.
class WindowView {
 public:
  explicit WindowView(const FileExplorerWidget& window) : window_(window) {}

  const std::optional<Sheet>& sheet() const {
    return window_.controller<SheetController>().sheet();
  }
  /// The version history screen (open or not).
  const HistoryController& version_history() const {
    return window_.controller<HistoryController>();
  }
  const vask_ui::ContextMenu<command::ExplorerCommand>& menu() const {
    return window_.controller<MenuController>().menu();
  }
  /// What the menu builders see of the window right now.
  Facts facts() const { return window_.facts(); }
  const toolbar::FileToolbar& toolbar() const { return window_.toolbar_; }
  const places::PlacesSidebar& sidebar() const { return window_.sidebar_; }
  const places::PlacesStateHandle& places_state() const { return window_.places_; }
  const favorites::Favourites& favourites() const { return window_.places_->favourites; }
  std::string status_text() const { return window_.controller<SheetController>().status_text(); }
  bool status_pill_visible() const {
    return window_.controller<SheetController>().status_visible();
  }
  /// Where the last frame drew the status pill, if it did.
  std::optional<vask_ui::Rect> status_pill() const {
    return window_.controller<SheetController>().status_drawn();
  }
  bool renaming() const { return window_.controller<RenameController>().active(); }
  std::optional<std::size_t> rename_index() const {
    return window_.controller<RenameController>().index();
  }
  const vask_ui::TextInput& rename_input() const {
    return window_.controller<RenameController>().input();
  }
  bool drag_in_progress() const { return window_.controller<SelectionController>().dragging(); }
  const std::optional<views::DropTarget>& hovered_drop_target() const {
    return window_.controller<SelectionController>().hovered_drop();
  }
  /// The folders laid out in the file view's visible area, where a drag may end.
  const views::DropTargetList& drop_targets() const { return *window_.drop_targets_; }
  /// The rectangle of the file view's visible area in window units (empty before layout).
  vask_ui::Rect viewport_rect() const { return window_.scroll_.viewport(); }
  vask_ui::Rect content_rect() const { return window_.scroll_.content_rect(); }
  const SearchController& search() const { return window_.controller<SearchController>(); }
  const SearchFieldController& search_field() const {
    return window_.controller<SearchFieldController>();
  }
  /// Thumbnails queued or being made.
  std::size_t thumbnail_pending() const {
    return window_.controller<ThumbnailController>().pending();
  }
  /// How many previews the file view painted in the last frame.
  std::size_t previews_drawn() const { return window_.view_.previews_drawn(); }
  /// Ready previews the last frame left for the next ones (see FileView::previews_put_off).
  std::size_t previews_put_off() const { return window_.view_.previews_put_off(); }
  /// How many previews the last frame painted anew rather than copied.
  std::size_t previews_painted() const { return window_.view_.previews_painted(); }
  /// Whether the remote folder view stands in for the file view.
  bool showing_remote() const { return window_.controller<RemoteController>().showing(); }
  const views::RemoteFolderView& remote_view() const { return window_.remote_view_; }
  /// Whether a file is still being handed to the desktop opener.
  bool opening() const { return window_.controller<NavigationController>().opening(); }
  /// The requests made of the nearby runtime and its last status.
  const nearby::NearbySendClient& nearby_client() const {
    return window_.controller<NearbyController>().client();
  }

 private:
  const FileExplorerWidget& window_;
};

/// The same, with what tests and scenarios may do to the window: stand-ins for the desktop,
/// stills of its animations, and waiting for its workers.
class WindowTestApi : public WindowView {
 public:
  explicit WindowTestApi(FileExplorerWidget& window) : WindowView(window), window_(window) {}

  places::PlacesSidebar& sidebar() const { return window_.sidebar_; }
  toolbar::FileToolbar& toolbar() const { return window_.toolbar_; }
  /// Offers `undo` as the last move to the Trash.
  void record_trash_undo(fileops::TrashUndo undo) const {
    window_.controller<FileOpsController>().record_trash_undo(std::move(undo));
  }
  /// Keeps the sidebar beside the content at any width.
  void set_sidebar_snapped(bool snapped) const { window_.nav_shell_.set_snapped(snapped); }
  /// Keeps the status pill visible without fading.
  void set_status_pinned(bool pinned) const {
    window_.controller<SheetController>().set_status_pinned(pinned);
  }
  /// Draws the spinner as one still frame.
  void set_static_spinner(bool is_static) const { window_.spinner_.set_static(is_static); }
  /// Replaces the remote accounts read from the desktop's store.
  void use_remote_accounts(std::vector<remote::RemoteAccount> accounts) const {
    window_.use_remote_accounts(std::move(accounts));
  }
  /// Puts a stand-in for the desktop's clipboard in place of the real one.
  void use_desktop_clipboard(DesktopClipboard desktop) const {
    window_.controller<FileOpsController>().use_desktop_clipboard(std::move(desktop));
  }
  /// The pending background action and the completions waiting for their clients.
  vask_actions::CompletionSlot& completions() const { return window_.completions_; }
  /// Waits for every worker and takes their results.
  void settle_background() const { window_.settle_background(); }
  /// Waits until the thumbnail service has finished every request, at most `limit`, and takes
  /// the news; true when none is left.
  bool settle_thumbnails(std::chrono::milliseconds limit) const {
    return window_.settle_thumbnails(limit);
  }

 private:
  FileExplorerWidget& window_;
};

inline WindowView inspect(const FileExplorerWidget& window) {
  return WindowView(window);
}
inline WindowTestApi inspect(FileExplorerWidget& window) {
  return WindowTestApi(window);
}

}  // namespace files::app
