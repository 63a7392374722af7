/*
 * Implements the descriptor loops and the bounded file read. write_all moves a span past each
 * partial write until nothing is left. read_all grows one string block by block and trims it to
 * what each read returned. read_file opens without blocking, uses fstat to check that the file is
 * regular and not already known to be too large, then hands the descriptor to read_all and wraps
 * its errno in an Error with the path.
 */
#include "sys/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace sys {

int write_all(int fd, std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = retry_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno;
    // A write that stores nothing would leave the loop spinning on the same bytes, so it ends as
    // EIO.
    if (n == 0) return EIO;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

int write_all(int fd, std::string_view bytes) {
  return write_all(fd, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  return write_all(fd, std::as_bytes(bytes));
}

std::expected<std::string, int> read_all(int fd, std::size_t max_bytes) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::string out;
  for (;;) {
    const std::size_t at = out.size();  // never above max_bytes here
    // One byte past the bound is enough to tell a source that is too long.
    const std::size_t want = max_bytes - at < kBlock ? max_bytes - at + 1 : kBlock;
    out.resize(at + want);
    const ssize_t n = retry_eintr([&] { return ::read(fd, out.data() + at, want); });
    if (n < 0) return std::unexpected(errno);
    // Shrinks to what the read returned, so the unfilled tail of the resize never reaches the
    // caller.
    out.resize(at + static_cast<std::size_t>(n));
    if (out.size() > max_bytes) return std::unexpected(EFBIG);
    if (n == 0) return out;
  }
}

std::expected<std::string, Error> read_file(const std::filesystem::path& path,
                                            std::size_t max_bytes) {
  const UniqueFd fd(retry_eintr(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
  if (!fd) return std::unexpected(Error::from_errno(errno, path.string(), "open"));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(Error::from_errno(errno, path.string()));
  if (!S_ISREG(st.st_mode)) {
    return std::unexpected(Error{ErrorCode::InvalidData, 0, path.string(), "not a regular file"});
  }
  // A file already known to be larger is refused before any of it is read.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    return std::unexpected(Error::from_errno(EFBIG, path.string(), "read"));
  }
  auto bytes = read_all(fd.get(), max_bytes);
  if (!bytes) return std::unexpected(Error::from_errno(bytes.error(), path.string(), "read"));
  return std::move(*bytes);
}

}  // namespace sys
