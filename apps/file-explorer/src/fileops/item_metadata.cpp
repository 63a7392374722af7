#include "fileops/item_metadata.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace files::fileops {
namespace {

// Attributes can change between asking for a size and reading; a few more tries settle it.
constexpr int kSizeAttempts = 4;

/// Reads into `out` what `query` (a list or get call taking a buffer and its size) returns.
/// Returns 0 or an errno value.
template <typename Query>
int read_sized(std::vector<char>& out, Query query) {
  for (int attempt = 0; attempt < kSizeAttempts; ++attempt) {
    const ssize_t size = query(nullptr, 0);
    if (size < 0) return errno;
    out.resize(static_cast<std::size_t>(size));
    const ssize_t got = query(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

/// Whether a change of owner was refused for want of privilege or an id the file system cannot
/// hold, which a move goes on without.
bool refused_owner(int error_number) {
  return error_number == EPERM || error_number == EINVAL;
}

}  // namespace

int copy_user_attributes(int from, int to) {
  std::vector<char> names;
  if (const int error = read_sized(names, [&](char* buffer, std::size_t size) {
        return ::flistxattr(from, buffer, size);
      })) {
    return error == ENOTSUP ? 0 : error;
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    if (!std::string_view(name).starts_with("user.")) continue;
    if (const int error = read_sized(value, [&](char* buffer, std::size_t size) {
          return ::fgetxattr(from, name, buffer, size);
        })) {
      if (error == ENODATA) continue;  // removed meanwhile
      return error;
    }
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) {
      return errno == ENOTSUP ? 0 : errno;
    }
  }
  return 0;
}

int copy_owner(int fd, const struct stat& st) {
  if (::fchown(fd, st.st_uid, st.st_gid) == 0) return 0;
  if (!refused_owner(errno)) return errno;
  if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0 || refused_owner(errno)) return 0;
  return errno;
}

void copy_link_owner(int dir_fd, const char* name, const struct stat& st) {
  if (::fchownat(dir_fd, name, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) == 0) return;
  (void)::fchownat(dir_fd, name, static_cast<uid_t>(-1), st.st_gid, AT_SYMLINK_NOFOLLOW);
}

int copy_times(int fd, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(fd, times) == 0 ? 0 : errno;
}

void copy_link_times(int dir_fd, const char* name, const struct stat& st) {
  const timespec times[2] = {st.st_atim, st.st_mtim};
  (void)::utimensat(dir_fd, name, times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace files::fileops
