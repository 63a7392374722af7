#pragma once

#include <functional>
#include <optional>
#include <variant>

#include "fileops/file_clipboard.h"
#include "fileops/uri_list.h"

namespace files::app {

/// What another application's clipboard held, read on a worker.
struct ForeignClipboard {
  /// The files it names (the missing ones already left out and counted); nullopt when it names
  /// none.
  std::optional<fileops::ForeignFiles> files;
  /// The application holding the clipboard did not hand it over in time.
  bool no_answer = false;
};

using ForeignRead = std::variant<ForeignClipboard, std::function<ForeignClipboard()>>;

/// The desktop's clipboard as the window's file operations use it: Copy and Cut offer the file
/// clipboard to other applications, and Paste takes files that another application put there
/// since. Tests hand in their own.
struct DesktopClipboard {
  /// Offers the items as "text/uri-list", "x-special/gnome-copied-files" and plain text.
  std::function<void(const fileops::FileClipboard&)> publish;
  /// What another application put on the clipboard: read at once (nothing, while the
  /// clipboard holds this window's own offer), or the read to run on a worker, since the
  /// application holding it may take its time or never answer.
  std::function<ForeignRead()> read_foreign;

  /// The desktop's own clipboard.
  static DesktopClipboard system();
};

}  // namespace files::app
