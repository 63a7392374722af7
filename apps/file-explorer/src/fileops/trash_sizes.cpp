#include "fileops/trash_sizes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <utility>

#include "fileops/dir_entries.h"
#include "fileops/item_name.h"
#include "fileops/log.h"
#include "fileops/mount_points.h"
#include "fileops/trash_info.h"
#include "sys/atomic_file.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files::fileops {

using sys::UniqueFd;

namespace {

constexpr const char* kCacheName = "directorysizes";

using SeenInodes = std::set<std::pair<dev_t, ino_t>>;

/// What `du -B1` counts for the item `name` in `dir_fd`: the bytes of its blocks and, for a
/// folder, of everything inside, each inode once, links not followed, other file systems not
/// entered. nullopt when part of it cannot be read.
std::optional<std::uintmax_t> disk_usage(int dir_fd, const char* name, SeenInodes& seen) {
  struct stat st {};
  if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!seen.insert({st.st_dev, st.st_ino}).second) return 0;
  std::uintmax_t total = static_cast<std::uintmax_t>(st.st_blocks) * 512;
  if (!S_ISDIR(st.st_mode) || is_mount_point_at(dir_fd, name)) return total;
  // Sizing a trashed folder must not change the access times it keeps; O_NOATIME is refused
  // for items of other owners, which are then read the ordinary way.
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd folder(sys::retry_eintr([&] { return ::openat(dir_fd, name, flags | O_NOATIME); }));
  if (!folder && errno == EPERM)
    folder = UniqueFd(sys::retry_eintr([&] { return ::openat(dir_fd, name, flags); }));
  if (!folder) return std::nullopt;
  auto names = read_entry_names(folder.get());
  if (!names) return std::nullopt;
  for (const std::string& entry : *names) {
    auto inside = disk_usage(folder.get(), entry.c_str(), seen);
    if (!inside) return std::nullopt;
    total += *inside;
  }
  return total;
}

/// The folder name a cache line is about, or nullopt for a line of another shape.
std::optional<std::string> cached_name(const std::string& line) {
  const auto first = line.find(' ');
  if (first == std::string::npos) return std::nullopt;
  const auto second = line.find(' ', first + 1);
  if (second == std::string::npos) return std::nullopt;
  return percent_decode(std::string_view(line).substr(second + 1));
}

/// Replaces the cache with `text`. It is only a cache (readers check each line against the
/// folder and walk the folder themselves where a line is missing), so it is not synced.
void write_cache(const std::filesystem::path& root, const std::string& text) {
  const auto written =
      sys::write_file_atomically(root / kCacheName, text, {sys::Durability::Cache, 0600});
  if (!written) {
    warn_with_path("Trash folder size cache could not be written", path_text(root),
                   sys::system_error_text(written.error().os_error));
  }
}

/// Rewrites the cache with the lines of folders still in the Trash, except `replaced`, and
/// `added` at the end. A Trash without a cache gets one only when there is something to add.
void rewrite_cache(const std::filesystem::path& root, const std::string& replaced,
                   const std::string& added) {
  std::ifstream in(root / kCacheName);
  if (!in && added.empty()) return;
  std::string kept;
  std::string line;
  while (std::getline(in, line)) {
    const auto name = cached_name(line);
    if (!name || *name == replaced) continue;
    struct stat st {};
    const auto folder = root / "files" / *name;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    kept += line;
    kept += '\n';
  }
  write_cache(root, kept + added);
}

}  // namespace

void note_trashed_folder(const std::filesystem::path& root, const std::string& trash_name) {
  const auto files = root / "files";
  UniqueFd files_fd(
      sys::retry_eintr([&] { return ::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  struct stat record {};
  const auto record_path = root / "info" / (trash_name + ".trashinfo");
  SeenInodes seen;
  const auto size = files_fd ? disk_usage(files_fd.get(), trash_name.c_str(), seen) : std::nullopt;
  if (!size || ::lstat(record_path.c_str(), &record) != 0) {
    // Without a size the line is left out; readers then walk the folder themselves.
    rewrite_cache(root, trash_name, "");
    return;
  }
  rewrite_cache(root, trash_name,
                std::to_string(*size) + " " + std::to_string(record.st_mtime) + " " +
                    percent_encode_path(trash_name) + "\n");
}

void prune_directory_sizes(const std::filesystem::path& root) {
  rewrite_cache(root, "", "");
}

}  // namespace files::fileops
