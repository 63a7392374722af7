#pragma once

#include <functional>
#include <optional>

#include "fileops/file_clipboard.h"
#include "fileops/uri_list.h"

namespace files::app {

/// The desktop's clipboard as the window's file operations use it: Copy and Cut offer the file
/// clipboard to other applications, and Paste takes files that another application put there
/// since. Tests hand in their own.
struct DesktopClipboard {
  /// Offers the items as "text/uri-list", "x-special/gnome-copied-files" and plain text.
  std::function<void(const fileops::FileClipboard&)> publish;
  /// The files another application put on the clipboard (the missing ones already left out and
  /// counted); nullopt while it holds this window's own offer, or nothing that names files.
  std::function<std::optional<fileops::ForeignFiles>()> foreign_files;

  /// The desktop's own clipboard.
  static DesktopClipboard system();
};

}  // namespace files::app
