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
#include "remote/upload.h"

/// The remote file operations as the background worker runs them: connect, do one thing on the
/// wire, report the account's status once, and hand back an owned result.
namespace files::remote {

/// Upload is the window's own (paste and drop into the remote view): no action's words name it.
enum class RemoteOperation { Browse, CreateFolder, Download, Rename, Delete, Upload };

/// "browse", "create-folder", "download", "rename", "delete" ("upload", which no word gives).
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
  /// The local files an upload sends into the folder `path`.
  std::vector<std::filesystem::path> local_files;
  friend bool operator==(const RemoteDavRequest&, const RemoteDavRequest&) = default;
};

struct RemoteListing {
  std::vector<RemoteEntry> entries;
};
struct RemoteDownloaded {
  std::filesystem::path local_path;
};
struct RemoteChanged {
  /// "Created remote folder", "Renamed remote file", "Deleted remote file" or what was uploaded.
  std::string text;
  /// The folder listed again after the change; nullopt when that listing failed.
  std::optional<std::vector<RemoteEntry>> refreshed;
};
using RemoteSuccess = std::variant<RemoteListing, RemoteDownloaded, RemoteChanged>;

struct RemoteResult {
  RemoteDavRequest request;
  std::expected<RemoteSuccess, RemoteError> outcome;
};

/// Runs one operation to its end (blocking: call it on the worker). An upload tells `progress`
/// how far it has come. Setting `cancel` stops it within about a second: it then fails as
/// cancelled, and a download or an upload leaves nothing of itself behind.
RemoteResult run_remote_operation(RemoteDavRequest request, const RemoteContext& context,
                                  UploadProgress* progress = nullptr,
                                  const vask_net::http::CancelFlag* cancel = nullptr);

/// The folder that holds a relative path ("" for an entry at the root).
std::string parent_path(std::string_view path);

}  // namespace files::remote
