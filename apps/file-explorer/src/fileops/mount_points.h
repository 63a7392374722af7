#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace files::fileops {

/// Whether the item `name` in the open folder `dir_fd` is a mount point, without following a
/// link. The kernel's own mark is used where it gives one (it also catches a bind mount of the
/// same file system); otherwise a device that differs from its folder's tells.
bool is_mount_point_at(int dir_fd, const char* name);

/// The first mount point at or below `item`: the item itself, or one that the system's mount
/// table lists inside it (a link is never looked through). nullopt when there is none, or when
/// the item or the table cannot be read; the operation itself then meets the real reason, and
/// a removal walk never descends into another file system anyway.
std::optional<std::filesystem::path> find_mount_point(const std::filesystem::path& item);

/// The message refusing to move or delete `item` because of `mount_point` (which
/// `find_mount_point` returned): "files-mount-point-refused" for the item itself,
/// "files-mount-point-inside" for one below it.
std::string mount_point_refusal(const std::filesystem::path& item,
                                const std::filesystem::path& mount_point);

/// What can be known before an item is moved away by copying it: no mount point at or below
/// it, and a folder that lets us take the item out of it (not a read-only file system, write
/// permission). Checking first means nothing is copied that could not then be removed. The
/// error is the message to show.
std::expected<void, std::string> check_removable(const std::filesystem::path& item);

}  // namespace files::fileops
