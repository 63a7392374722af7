/*
 * Reads one extended attribute, without following links, into a buffer allocated once per thread,
 * and retries calls interrupted by a signal.
 */
#include "model/xattr_read.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace files::model {

std::optional<std::string_view> read_attribute(const std::filesystem::path& path, const char* name,
                                               std::size_t max_bytes) {
  thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) buffer = std::make_unique<char[]>(kMaxAttributeBytes + 1);
  const std::size_t capacity = std::min(max_bytes + 1, kMaxAttributeBytes + 1);
  ssize_t n = 0;
  do {
    n = ::lgetxattr(path.c_str(), name, buffer.get(), capacity);
  } while (n < 0 && errno == EINTR);
  // With max_bytes 10 the window is 11 bytes: an 11-byte value is refused by its length, and a
  // longer one by ERANGE.
  if (n < 0 || static_cast<std::size_t>(n) > max_bytes) return std::nullopt;
  return std::string_view(buffer.get(), static_cast<std::size_t>(n));
}

}  // namespace files::model
