#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/dav_connection.h"

namespace files::remote {

/// How far an upload has come: written by the worker that sends, read by the window that shows
/// it. `moved` (set before the upload starts) is called from the worker, at most ten times a
/// second, when it moved.
struct UploadProgress {
  std::function<void()> moved;
  std::atomic<std::uint64_t> sent{0};
  std::atomic<std::uint64_t> total{0};
  /// The file being sent, counted from 1; 0 before the first.
  std::atomic<std::size_t> file{0};
  std::atomic<std::size_t> files{0};
};

/// "Uploading 2 of 5 · 40%" ("Uploading…" before the first file starts).
std::string upload_progress_text(const UploadProgress& progress);

/// Sends local files into the remote `folder`, one after the other, each under its own name.
/// Each is a PUT with If-None-Match "*": a name already taken on the server is refused there and
/// never replaced. Everything is checked before the first byte goes out: every path must be a
/// readable regular file (folders are not uploaded). The first failure ends the upload; its text
/// names the file and how many went up before it. The result is the number of files sent.
std::expected<std::size_t, RemoteError> upload(const DavConnection& connection,
                                               std::string_view folder,
                                               const std::vector<std::filesystem::path>& files,
                                               UploadProgress* progress);

}  // namespace files::remote
