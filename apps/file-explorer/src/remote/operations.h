#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "remote/account_view.h"
#include "remote/listing.h"
#include "remote/remote_error.h"

/// The remote file operations as the background worker runs them: connect, do one thing on the
/// wire, report the account's status once, and hand back an owned result.
namespace files::remote {

enum class RemoteOperation { Browse, CreateFolder, Download, Rename, Delete };

/// "browse", "create-folder", "download", "rename", "delete".
std::string_view operation_word(RemoteOperation operation);
std::optional<RemoteOperation> operation_of_word(std::string_view word);

inline constexpr std::uint64_t kMaxDownloadBytes = 64 * 1024 * 1024;

struct RemoteDavRequest {
  std::string account_id;
  RemoteOperation operation = RemoteOperation::Browse;
  /// Relative to the account's root: the folder (browse, create-folder) or the entry.
  std::string path;
  /// The new folder's name (create-folder) or the new name (rename).
  std::string name;
  /// Whether the entry is a folder (the server wants folder URLs to end in "/").
  bool is_folder = false;
  friend bool operator==(const RemoteDavRequest&, const RemoteDavRequest&) = default;
};

struct RemoteListing {
  std::vector<RemoteEntry> entries;
};
struct RemoteDownloaded {
  std::filesystem::path local_path;
};
struct RemoteChanged {
  /// "Created remote folder", "Renamed remote file" or "Deleted remote file".
  std::string text;
  /// The folder listed again after the change; nullopt when that listing failed.
  std::optional<std::vector<RemoteEntry>> refreshed;
};
using RemoteSuccess = std::variant<RemoteListing, RemoteDownloaded, RemoteChanged>;

struct RemoteResult {
  RemoteDavRequest request;
  std::expected<RemoteSuccess, RemoteError> outcome;
};

/// Runs one operation to its end (blocking: call it on the worker).
RemoteResult run_remote_operation(RemoteDavRequest request, const RemoteContext& context);

/// The folder that holds a relative path ("" for an entry at the root).
std::string parent_path(std::string_view path);

}  // namespace files::remote
