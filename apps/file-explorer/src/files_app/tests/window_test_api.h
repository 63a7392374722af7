#pragma once

#include "files_app/file_explorer_widget.h"

namespace files::app {

/// What tests may see and do inside the window beyond its public interface.
class FileExplorerWidgetTestApi {
 public:
  explicit FileExplorerWidgetTestApi(FileExplorerWidget& window) : window_(window) {}

  /// Whether a file is still being handed to the desktop opener.
  bool opening() const { return window_.navigation_.opening(); }
  /// The pending background action and the completions waiting for their clients.
  vask_actions::CompletionSlot& completions() { return window_.completions_; }
  /// Puts a stand-in for the desktop's clipboard in place of the real one.
  void use_desktop_clipboard(DesktopClipboard desktop) {
    window_.file_ops_.use_desktop_clipboard(std::move(desktop));
  }
  /// Where the last frame drew the status pill, if it did.
  std::optional<vask_ui::Rect> status_pill() const { return window_.sheets_.status_drawn(); }
  /// The requests made of the nearby runtime and its last status.
  const nearby::NearbySendClient& nearby_client() const { return window_.nearby_.client(); }

 private:
  FileExplorerWidget& window_;
};

}  // namespace files::app
