#pragma once

#include <sys/stat.h>

namespace files::fileops {

/// Copies the user.* extended attributes of the open item `from` to the open item `to`. Returns
/// 0 or an errno value. Where either side keeps no such attributes at all (ENOTSUP), there is
/// nothing to copy and nothing fails, as with `mv`.
int copy_user_attributes(int from, int to);

/// Gives the open item `fd` the owner and group of `st` where the process may, as `mv` does:
/// where it may not give the owner (EPERM, or EINVAL for an id the file system cannot hold), it
/// keeps at least the group where it may, and otherwise goes on without either. Returns 0 or
/// another errno value. Call it before setting the permission bits: a change of owner clears
/// the set-user-ID and set-group-ID bits.
int copy_owner(int fd, const struct stat& st);

/// The same for the symbolic link `name` in the open folder `dir_fd`, without following it.
void copy_link_owner(int dir_fd, const char* name, const struct stat& st);

/// Gives the open item `fd` the access and modification times of `st`, to the nanosecond.
/// Returns 0 or an errno value.
int copy_times(int fd, const struct stat& st);

/// The same for the symbolic link `name` in the open folder `dir_fd`, where the system allows
/// it; a link's times are not worth failing a move for.
void copy_link_times(int dir_fd, const char* name, const struct stat& st);

}  // namespace files::fileops
