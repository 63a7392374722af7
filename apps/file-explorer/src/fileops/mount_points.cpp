/*
 * Finds mount points at or below an item so that moves and deletions can refuse them. The kernel's
 * per-item mount mark, or a device change against the open folder, settles the item itself. Mounts
 * deeper down come from /proc/self/mountinfo, matched against the item's resolved path and then
 * renamed back under the caller's own spelling. check_removable combines that search with an
 * access test on the parent folder, giving the message to show before anything is copied.
 */
#include "fileops/mount_points.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fileops/item_name.h"
#include "i18n/i18n.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files::fileops {

using sys::UniqueFd;

namespace {

bool is_octal(char c) {
  return c >= '0' && c <= '7';
}

/// A mount point as the mount table writes it: space, tab, newline and backslash are octal
/// escapes ("\040").
std::string unescape_mount_path(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The length test guarantees that three characters follow the backslash; for example "\040"
    // gives 0*64 + 4*8 + 0 = 32, a space, and the loop then skips the three digits.
    if (field[i] == '\\' && field.size() - i >= 4 && is_octal(field[i + 1]) &&
        is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

/// The first mount point that the table lists strictly inside the resolved folder `folder`.
std::optional<std::filesystem::path> mount_point_inside(const std::filesystem::path& folder) {
  // A table that cannot be opened ends the loop at once, so the result is nullopt.
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    // "<id> <parent> <major:minor> <root> <mount point> ..."
    std::istringstream fields(line);
    std::string skipped;
    std::string mount_point;
    for (int i = 0; i < 4; ++i)
      fields >> skipped;
    if (!(fields >> mount_point)) continue;
    std::filesystem::path path = unescape_mount_path(mount_point);
    // The folder's own entry is skipped because only mounts strictly below it count here; the item
    // itself is checked separately by is_mount_point_at.
    if (path != folder && is_same_or_inside(path, folder)) return path;
  }
  return std::nullopt;
}

}  // namespace

bool is_mount_point_at(int dir_fd, const char* name) {
  struct statx item {};
  if (::statx(dir_fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &item) != 0) {
    return false;
  }
  // The mark is trusted only when the mask says the kernel filled it in; otherwise the fallback
  // compares devices, which misses a bind mount of the same file system.
  if ((item.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (item.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  struct stat folder {};
  if (::fstat(dir_fd, &folder) != 0) return false;
  return makedev(item.stx_dev_major, item.stx_dev_minor) != folder.st_dev;
}

std::optional<std::filesystem::path> find_mount_point(const std::filesystem::path& item) {
  const auto parent = item_parent(item);
  const auto name = item_file_name(item);
  if (!parent || !name) return std::nullopt;
  UniqueFd parent_fd(sys::retry_eintr(
      [&] { return ::open(parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!parent_fd) return std::nullopt;
  // The item's own mount mark is tested before its type, so a mount point that is not a folder is
  // still reported.
  if (is_mount_point_at(parent_fd.get(), name->c_str())) return item;
  struct stat st {};
  // Only a real folder, not a link to one, can hold further mounts, so anything else ends the
  // search here.
  if (::fstatat(parent_fd.get(), name->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  std::error_code error;
  // Only the parent is resolved; the name was just shown to be a real folder. Example: item "docs"
  // with cwd /home/u resolves to /home/u/docs; a table entry /home/u/docs/usb yields "docs/usb".
  const auto resolved = std::filesystem::canonical(*parent, error) / *name;
  if (error) return std::nullopt;
  auto inside = mount_point_inside(resolved);
  if (!inside) return std::nullopt;
  // Named as the caller names the item, not as the table resolves it.
  return item / inside->lexically_relative(resolved);
}

std::string mount_point_refusal(const std::filesystem::path& item,
                                const std::filesystem::path& mount_point) {
  if (mount_point == item) {
    return i18n::t_args("files-mount-point-refused", {{"path", path_text(item)}});
  }
  return i18n::t_args("files-mount-point-inside",
                      {{"item", path_text(item)}, {"path", path_text(mount_point)}});
}

std::expected<void, std::string> check_removable(const std::filesystem::path& item) {
  if (auto mount_point = find_mount_point(item)) {
    return std::unexpected(mount_point_refusal(item, *mount_point));
  }
  const auto parent = item_parent(item);
  if (!parent) return {};
  // AT_EACCESS tests with the effective ids; a read-only file system also fails here with EROFS.
  // Removing an entry needs both write and search permission on its folder.
  if (::faccessat(AT_FDCWD, parent->c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return std::unexpected(sys::system_error_text(errno));
  }
  return {};
}

}  // namespace files::fileops
