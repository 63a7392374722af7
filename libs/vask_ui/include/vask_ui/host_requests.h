#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "vask_ui/widget.h"

/// Requests other applications make of a file manager: "Show in folder" in a browser's
/// downloads, "Open containing folder" in an editor. On the desktop they arrive as calls of the
/// org.freedesktop.FileManager1 interface on the session bus; the launcher answers them when the
/// application hands it a `ShowHandler` (see `LaunchConfig::show_request`).
namespace vask_ui::host {

enum class ShowKind : std::uint8_t {
  /// Open the folders themselves.
  Folders,
  /// Open the folder that holds each item, with the item selected.
  Items,
  /// As `Items`, and show the item's properties.
  ItemProperties,
};

struct ShowRequest {
  ShowKind kind = ShowKind::Folders;
  /// The URIs as the caller sent them, normally "file://" URIs; may be empty.
  std::vector<std::string> uris;
};

/// Handles one request on the UI thread with the window's root widget, between frames. An error
/// text is sent back to the caller; the window redraws either way.
using ShowHandler =
    std::function<std::expected<void, std::string>(Widget& root, const ShowRequest& request)>;

}  // namespace vask_ui::host
