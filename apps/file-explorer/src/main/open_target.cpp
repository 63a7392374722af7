#include "main/open_target.h"

#include "fileops/file_uri.h"
#include "main/launch_config.h"

namespace files {
namespace {

/// A URI's path, made absolute and normalised like a path typed at launch.
std::expected<std::filesystem::path, std::string> uri_path(const std::string& uri) {
  auto path = path_from_file_uri(uri);
  if (!path) return std::unexpected(std::move(path.error()));
  return launch_path(path->native());
}

/// The folder a URI names, or the item it names in its folder.
std::expected<OpenTarget, std::string> uri_target(const std::string& uri) {
  auto path = uri_path(uri);
  if (!path) return std::unexpected(std::move(path.error()));
  // A missing item opens like a missing folder: its load error says what is wrong. A dangling
  // link is an item like any other.
  std::error_code ec;
  const bool item = std::filesystem::exists(std::filesystem::symlink_status(*path, ec)) &&
                    !std::filesystem::is_directory(*path, ec);
  return OpenTarget{std::move(*path), item};
}

}  // namespace

std::expected<OpenTarget, std::string> launch_target(const std::string& argument) {
  if (is_file_uri(argument)) return uri_target(argument);
  auto path = launch_path(argument);
  if (!path) return std::unexpected(std::move(path.error()));
  return OpenTarget{std::move(*path), false};
}

void open_target(app::FileExplorerWidget& window, const OpenTarget& target) {
  if (target.reveal) {
    window.reveal(target.path);
  } else {
    window.navigate(target.path);
  }
}

std::expected<void, std::string> answer_show_request(app::FileExplorerWidget& window,
                                                     const vask_ui::host::ShowRequest& request) {
  using vask_ui::host::ShowKind;
  if (request.uris.empty()) return std::unexpected(std::string("no URI to show"));
  // One window shows one folder: the first URI decides it.
  const std::string& uri = request.uris.front();
  if (request.kind == ShowKind::Folders) {
    auto target = uri_target(uri);
    if (!target) return std::unexpected(std::move(target.error()));
    open_target(window, *target);
    return {};
  }
  auto path = uri_path(uri);
  if (!path) return std::unexpected(std::move(path.error()));
  window.reveal(*path);
  if (request.kind == ShowKind::ItemProperties &&
      !window.perform(command::ShowProperties{}).sheet) {
    return std::unexpected("no item to show properties of: " + path->string());
  }
  return {};
}

}  // namespace files
