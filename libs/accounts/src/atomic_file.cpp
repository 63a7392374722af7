/*
 * Writes a document through a temporary file and a rename, and reads one with a size cap, using
 * POSIX calls and turning errno into text prefixed with the path.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace accounts::detail {
namespace {

std::unexpected<std::string> system_error(const std::string& what) {
  return std::unexpected(what + ": " + std::strerror(errno));
}

// Loops because write may take only part of the data; EINTR retries, and a zero-byte write counts
// as failure so the loop cannot spin.
bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> write_atomically(const std::filesystem::path& file,
                                                  std::string_view content) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(file.parent_path().string() + ": " + ec.message());
  // The temporary, such as ".accounts.json.XXXXXX", sits in the same folder so the rename stays
  // within one filesystem.
  std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return system_error(temp);
  const bool written = write_all(fd, content) && ::fsync(fd) == 0;
  // close can change errno, so the write or fsync error is saved and restored for the message.
  const int saved = errno;
  ::close(fd);
  if (written && ::rename(temp.c_str(), file.c_str()) == 0) return {};
  if (!written) errno = saved;
  auto error = system_error(file.string());
  ::unlink(temp.c_str());
  return error;
}

std::expected<std::optional<std::string>, std::string> read_bounded(
    const std::filesystem::path& file, std::uintmax_t max_bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return system_error(file.string());
  }
  std::string out;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto error = system_error(file.string());
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    // Checked after each chunk of up to 16 KiB, so a file of exactly max_bytes passes and a larger
    // one fails once the total exceeds the cap.
    if (out.size() > max_bytes) {
      ::close(fd);
      return std::unexpected(file.string() + ": larger than " + std::to_string(max_bytes) +
                             " bytes");
    }
  }
  ::close(fd);
  return std::optional<std::string>(std::move(out));
}

}  // namespace accounts::detail
