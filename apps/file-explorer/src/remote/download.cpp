/*
 * Downloads one remote file into a local folder without ever leaving a half-written file under the
 * real name. It checks the path, creates the folder and a hidden temporary file beside the final
 * place, then streams the HTTP body straight into it through the request's sink. After a
 * successful exchange the bytes are flushed to disk and the file is given 0644. `publish` then
 * moves it to the first unused candidate name with a no-replace rename. The temporary file is
 * unlinked whenever the overall result is a failure.
 */
#include "remote/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fileops/item_name.h"
#include "fileops/renames.h"
#include "remote/operations.h"
#include "sys/fd_io.h"

namespace files::remote {
namespace {

// Wraps an errno value as a NotSaved error so the message can say why the local write failed.
std::unexpected<RemoteError> not_saved(int error_number) {
  return std::unexpected(RemoteError{.kind = RemoteErrorKind::NotSaved,
                                     .cause = sys::Error::from_errno(error_number)});
}

/// Gives the finished hidden file its name: the first free one, never replacing anything.
std::expected<std::filesystem::path, RemoteError> publish(const std::filesystem::path& temp,
                                                          const std::filesystem::path& folder,
                                                          const std::string& name) {
  const fileops::NameCandidates candidates(name);
  // An EEXIST error means that candidate is taken, so the loop tries the next one. Any other error
  // stops at once. If every candidate is taken, the result is NotSaved with EEXIST.
  for (unsigned n = fileops::kFirstCandidate; n <= fileops::kLastCandidate; ++n) {
    const std::filesystem::path target = folder / candidates.candidate(n);
    const int error_number = fileops::rename_no_replace(temp, target);
    if (error_number == 0) return target;
    if (error_number != EEXIST) return not_saved(error_number);
  }
  return not_saved(EEXIST);
}

}  // namespace

std::expected<std::filesystem::path, RemoteError> download(const DavConnection& connection,
                                                           std::string_view path,
                                                           const std::filesystem::path& folder) {
  auto segments = relative_segments(path);
  if (!segments) return std::unexpected(segments.error());
  // A path with no segments names the root, which has no name to save under. A NUL byte cannot be
  // part of a local file name.
  if (segments->empty() || segments->back().find('\0') != std::string::npos) {
    return std::unexpected(remote_error(RemoteErrorKind::InvalidResponse));
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return not_saved(ec.value());
  // mkostemp replaces the trailing XXXXXX. Keeping the temporary file in the target folder makes
  // the later rename a move within one directory.
  std::string temp = (folder / ".vask-download-XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return not_saved(errno);
  // The sink records the first failing write and returns false from then on.
  int write_error = 0;
  vask_net::http::Request request{.url = url_for(connection, *segments, false).text(),
                                  .body_limit = kMaxDownloadBytes,
                                  .sink = [&](std::string_view piece) {
                                    write_error = sys::write_all(fd, piece);
                                    return write_error == 0;
                                  }};
  auto response = exchange(connection, request);
  // Data is only flushed to disk when the exchange worked. A failed fsync counts as a write error.
  if (response && ::fsync(fd) != 0) write_error = errno;
  if (response && write_error == 0) ::fchmod(fd, 0644);
  ::close(fd);
  // A local write error takes precedence over the exchange's own error, because the write failure
  // is the one the user can act on.
  std::expected<std::filesystem::path, RemoteError> out =
      write_error != 0 ? not_saved(write_error)
      : !response      ? std::unexpected(response.error())
                       : publish(temp, folder, segments->back());
  // Once publish succeeds the temporary name no longer exists. On every failure it still does and
  // is removed here.
  if (!out) ::unlink(temp.c_str());
  return out;
}

}  // namespace files::remote
