/*
 * Reads a whole regular file up to a size limit, and replaces files by writing a temporary file
 * and renaming it. The read opens without blocking and checks the file type with fstat, so FIFOs
 * and devices are refused before any read. Both descriptors are opened close-on-exec.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "sys/unique_fd.h"

namespace thumbnail::detail {

namespace {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // EINTR retries the write. A zero-byte write counts as failure, so the loop cannot spin
    // forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::size_t max) {
  sys::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // The size is checked before allocating, so the buffer never exceeds max.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > max) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    // If the file grew after fstat, only st_size bytes are read.
    if (n == 0) break;  // the file shrank while we read it: decode what is there
    got += static_cast<std::size_t>(n);
  }
  // Trims the buffer when the file shrank and the loop stopped early.
  bytes.resize(got);
  return bytes;
}

bool write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Kept in the target's folder, so the rename stays on one filesystem, which rename needs to
  // replace the file atomically.
  std::string temporary = (path.parent_path() / ".incoming-XXXXXX").string();
  sys::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  // Short-circuit order means a failed write or close never renames. The close is checked because
  // it can report deferred write errors.
  const bool written = write_all(fd.get(), bytes) && fd.close_checked() == 0 &&
                       ::rename(temporary.c_str(), path.c_str()) == 0;
  // After a successful rename the temporary name is gone, so it is unlinked only on failure.
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace thumbnail::detail
