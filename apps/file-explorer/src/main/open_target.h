#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "files_app/file_explorer_widget.h"
#include "vask_ui/host_requests.h"

/// What the window opens when it is told from outside: the launch's positional argument and
/// other applications' requests to show folders and items.
namespace files {

/// A folder to open, or an item to show selected in its folder.
struct OpenTarget {
  std::filesystem::path path;
  /// Whether `path` is an item to select in its folder rather than a folder to open.
  bool reveal = false;

  friend bool operator==(const OpenTarget&, const OpenTarget&) = default;
};

/// A positional argument: a path opens as it is (an archive's inside, say; see `launch_path`); a
/// "file:" URI opens the folder it names, or, when it names anything but a folder, that item's
/// folder with the item selected. An error text when it is empty, cannot be made absolute or is a
/// URI that names no local file.
std::expected<OpenTarget, std::string> launch_target(const std::string& argument);

/// Opens the target in the window by ordinary navigation.
void open_target(app::FileExplorerWidget& window, const OpenTarget& target);

/// Another application's request (see `vask_ui::host::ShowRequest`), for the first URI: a folder
/// opens as at launch; an item opens its folder with it selected, and for `ItemProperties` its
/// properties sheet too. An error text, with the window unchanged, for a request without URIs or
/// with a URI that names no local file; also when there is no such item to show properties of.
std::expected<void, std::string> answer_show_request(app::FileExplorerWidget& window,
                                                     const vask_ui::host::ShowRequest& request);

}  // namespace files
