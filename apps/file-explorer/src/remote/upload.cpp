#include "remote/upload.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "sys/hex.h"
#include "sys/random_bytes.h"

namespace files::remote {
namespace {

namespace http = vask_net::http;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// What stops an upload before anything is sent: something that is not a readable file.
std::expected<std::uint64_t, RemoteError> check_sources(const std::vector<fs::path>& files) {
  std::uint64_t total = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
      return std::unexpected(RemoteError{.kind = RemoteErrorKind::FolderUpload, .item = name});
    }
    const auto size = fs::file_size(file, ec);
    if (ec || !fs::is_regular_file(file, ec) || ::access(file.c_str(), R_OK) != 0) {
      return std::unexpected(RemoteError{.kind = RemoteErrorKind::SourceUnreadable, .item = name});
    }
    if (auto ok = check_new_name(name); !ok) return std::unexpected(ok.error());
    total += size;
  }
  return total;
}

/// The failure of one file, told so that people know what happened to the others.
RemoteError failed_at(RemoteError error, const std::string& name, std::size_t sent) {
  error.upload = UploadStop{name, sent};
  return error;
}

/// A name for the bytes while they travel, hidden and unlikely to be anyone else's.
std::string travelling_name() {
  std::array<std::uint8_t, 8> random{};
  sys::fill_random(random);
  return ".vask-upload-" + sys::to_hex(random);
}

/// Sends one file to `target`. The bytes go to a hidden name first (a PUT with If-None-Match
/// "*"), then a MOVE with Overwrite "F" gives them their name: the server refuses a taken name
/// (412) even where it ignores If-None-Match on PUT, as nginx does, and a broken transfer never
/// leaves a partial file under the real name. What is left at the hidden name is removed.
std::expected<void, RemoteError> put_file(const DavConnection& connection, const fs::path& file,
                                          const std::vector<std::string>& target,
                                          const http::SentProgress& sent) {
  auto hidden = target;
  hidden.back() = travelling_name();
  const std::string hidden_url = url_for(connection, hidden, false).text();
  const http::Request put{
      .method = "PUT",
      .url = hidden_url,
      .headers = {{"If-None-Match", "*"}, {"Content-Type", "application/octet-stream"}},
      .body_file = file,
      .on_sent = sent};
  const http::Request remove{.method = "DELETE", .url = hidden_url};
  auto stored = exchange(connection, put);
  if (!stored) {
    // A refused PUT means the hidden name was someone else's: that file stays. Anything else
    // may have left part of ours behind.
    if (stored.error().kind != RemoteErrorKind::Changed) {
      (void)exchange(connection, remove, Cancellable::No);
    }
    return std::unexpected(stored.error());
  }
  const http::Request move{
      .method = "MOVE",
      .url = hidden_url,
      .headers = {{"Destination", url_for(connection, target, false).text()}, {"Overwrite", "F"}}};
  auto named = exchange(connection, move);
  if (!named) {
    (void)exchange(connection, remove, Cancellable::No);
    return std::unexpected(named.error());
  }
  return {};
}

}  // namespace

std::string upload_progress_text(const UploadProgress& progress) {
  const std::size_t file = progress.file.load();
  if (file == 0) return "Uploading…";
  std::string text =
      "Uploading " + std::to_string(file) + " of " + std::to_string(progress.files.load());
  if (const std::uint64_t total = progress.total.load(); total > 0) {
    text += " · " + std::to_string(progress.sent.load() * 100 / total) + "%";
  }
  return text;
}

std::expected<std::size_t, RemoteError> upload(const DavConnection& connection,
                                               std::string_view folder,
                                               const std::vector<fs::path>& files,
                                               UploadProgress* progress) {
  auto segments = relative_segments(folder);
  if (!segments) return std::unexpected(segments.error());
  auto total = check_sources(files);
  if (!total) return std::unexpected(total.error());
  UploadProgress unused;
  UploadProgress& p = progress != nullptr ? *progress : unused;
  p.total = *total;
  p.files = files.size();
  std::uint64_t done = 0;
  Clock::time_point last_told{};
  auto sent = [&](std::uint64_t bytes) {
    p.sent = done + bytes;
    const auto now = Clock::now();
    if (p.moved && now - last_told >= std::chrono::milliseconds(100)) {
      last_told = now;
      p.moved();
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    p.file = i + 1;
    auto target = *segments;
    target.push_back(files[i].filename().string());
    if (auto put = put_file(connection, files[i], target, sent); !put) {
      return std::unexpected(failed_at(put.error(), target.back(), i));
    }
    std::error_code ec;
    done += fs::file_size(files[i], ec);
    p.sent = done;
  }
  if (p.moved) p.moved();
  return files.size();
}

}  // namespace files::remote
