#include "fileops/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "fileops/dir_entries.h"
#include "fileops/exact_move.h"
#include "fileops/item_name.h"
#include "fileops/log.h"
#include "fileops/mount_points.h"
#include "fileops/remove.h"
#include "fileops/seams.h"
#include "fileops/trash_info.h"
#include "fileops/trash_sizes.h"
#include "i18n/i18n.h"
#include "sys/fd_io.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"
#include "sys/utf8.h"
#include "xdg_paths/xdg_paths.h"

namespace files::fileops {

using sys::UniqueFd;

namespace {

using Result = std::expected<void, std::string>;

constexpr std::string_view kInfoSuffix = ".trashinfo";
// Records are a few hundred bytes; anything far larger is not one of them.
constexpr std::size_t kMaxInfoSize = 64 * 1024;

std::string about(const std::filesystem::path& path, const std::string& error) {
  return path_text(path) + ": " + error;
}

Result make_private_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return {};
  return std::unexpected(about(folder, sys::system_error_text(errno)));
}

/// The absolute path an item is recorded under: the working directory prefixed when relative,
/// "." and ".." folded lexically; the final component is kept as named (a link stays a link).
std::expected<std::filesystem::path, std::string> absolute_item_path(
    const std::filesystem::path& path) {
  const auto name = item_file_name(path);
  const auto parent = item_parent(path);
  if (!name || !parent) return std::unexpected(about(path, i18n::t("files-error-not-trashable")));
  std::error_code error;
  auto folder = std::filesystem::absolute(*parent, error);
  if (error) return std::unexpected(about(path, error.message()));
  return (folder.lexically_normal() / *name).lexically_normal();
}

std::optional<std::string> read_small_file(int dir_fd, const std::string& name) {
  UniqueFd fd(sys::retry_eintr(
      [&] { return ::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }));
  if (!fd) return std::nullopt;
  auto text = sys::read_all(fd.get(), kMaxInfoSize);
  if (!text) return std::nullopt;
  return std::move(*text);
}

/// Every refusal of a restore, before anything moves, so a refused restore changes nothing.
Result check_restorable(const std::filesystem::path& files_dir,
                        const std::vector<TrashItem>& items) {
  std::set<std::filesystem::path> targets;
  for (const TrashItem& item : items) {
    struct stat st {};
    if (::lstat((files_dir / item.trash_name).c_str(), &st) != 0) {
      return std::unexpected(
          i18n::t_args("files-error-not-in-trash", {{"name", sys::lossy_utf8(item.trash_name)}}));
    }
    if (!targets.insert(item.original_path).second) {
      return std::unexpected(
          i18n::t_args("files-error-restore-two", {{"path", path_text(item.original_path)}}));
    }
    if (::lstat(item.original_path.c_str(), &st) == 0) {
      return std::unexpected(i18n::t_args(
          "files-error-restore-occupied",
          {{"name", sys::lossy_utf8(item.trash_name)}, {"path", path_text(item.original_path)}}));
    }
  }
  return {};
}

/// Moves the items back where they came from, creating missing parent folders.
Result move_back(const std::filesystem::path& files_dir, const std::vector<TrashItem>& items) {
  for (const TrashItem& item : items) {
    if (auto parent = item_parent(item.original_path)) {
      std::error_code error;
      std::filesystem::create_directories(*parent, error);
      if (error) return std::unexpected(about(*parent, error.message()));
    }
    if (auto moved = move_to_exact(files_dir / item.trash_name, item.original_path); !moved) {
      return std::unexpected(i18n::t_args(
          "files-error-restore-item",
          {{"name", sys::lossy_utf8(item.trash_name)}, {"error", moved.error().text}}));
    }
    if (::unlink(item.info_path.c_str()) != 0 && errno != ENOENT) {
      // The item is back; a stale record only lists a missing item in other programs.
      warn_with_path("Trash record of a restored item could not be removed",
                     path_text(item.info_path), sys::system_error_text(errno));
    }
  }
  return {};
}

/// Deletes the items and their records, stopping at the first failure.
Result remove_for_good(const std::filesystem::path& files_dir,
                       const std::vector<TrashItem>& items) {
  for (const TrashItem& item : items) {
    // The item goes first and its record last, so a failure leaves a listed, purgeable item.
    // Read-only folders inside a trashed item are opened up: the user asked for all of it to go.
    if (auto removed = remove_if_exists(files_dir / item.trash_name, RemoveMode::MakeWritable);
        !removed) {
      return std::unexpected(about(files_dir / item.trash_name, removed.error()));
    }
    if (::unlink(item.info_path.c_str()) != 0 && errno != ENOENT) {
      return std::unexpected(about(item.info_path, sys::system_error_text(errno)));
    }
  }
  return {};
}

}  // namespace

Trash::Trash(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<Trash> Trash::home() {
  auto data = xdg_paths::data_dir();
  if (!data) return std::nullopt;
  return Trash(*data / "Trash");
}

Result Trash::prepare() const {
  std::error_code error;
  if (auto parent = item_parent(root_)) {
    std::filesystem::create_directories(*parent, error);
    if (error) return std::unexpected(about(*parent, error.message()));
  }
  for (const auto& folder : {root_, files_dir(), info_dir()}) {
    if (auto made = make_private_folder(folder); !made) return made;
  }
  return {};
}

Result Trash::trash(const std::vector<std::filesystem::path>& paths) const {
  if (paths.empty()) return {};
  if (auto ready = prepare(); !ready) return ready;
  for (const auto& path : paths) {
    if (auto trashed = trash_one(path); !trashed) return trashed;
  }
  return {};
}

Result Trash::trash_one(const std::filesystem::path& path) const {
  auto original = absolute_item_path(path);
  if (!original) return std::unexpected(original.error());
  if (auto allowed = check_trashable(*original); !allowed) return allowed;

  UniqueFd info_dir_fd(sys::retry_eintr(
      [&] { return ::open(info_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!info_dir_fd) return std::unexpected(about(info_dir(), sys::system_error_text(errno)));
  auto record = reserve_record(info_dir_fd.get(), *original);
  if (!record) return std::unexpected(record.error());
  const auto drop_record = [&] { ::unlinkat(info_dir_fd.get(), record->info_name.c_str(), 0); };

  const std::string text = format_trash_info(*original, format_deletion_date(std::time(nullptr)));
  int error_number = sys::write_all(record->fd.get(), text);
  if (error_number == 0) error_number = record->fd.close_checked();
  if (error_number != 0) {
    drop_record();
    return std::unexpected(
        about(info_dir() / record->info_name, sys::system_error_text(error_number)));
  }

  const std::filesystem::path target = files_dir() / record->trash_name;
  std::expected<void, ExactMoveError> moved;
  if (const int injected = injected_fault(FaultPoint::TrashMove, *original)) {
    moved = std::unexpected(ExactMoveError{sys::system_error_text(injected)});
  } else {
    moved = move_to_exact(*original, target, root_);
  }
  if (!moved) {
    if (!moved.error().copy_kept) {
      drop_record();
      return std::unexpected(about(*original, moved.error().text));
    }
    // The complete copy is in the Trash and stays restorable; say what is left in place.
    return std::unexpected(
        i18n::t_args("files-trash-partly-removed",
                     {{"path", path_text(moved.error().remains)}, {"error", moved.error().text}}));
  }
  struct stat arrived {};
  if (::lstat(target.c_str(), &arrived) == 0 && S_ISDIR(arrived.st_mode)) {
    note_trashed_folder(root_, record->trash_name);
  }
  return {};
}

Result Trash::check_trashable(const std::filesystem::path& original) const {
  struct stat st {};
  if (::lstat(original.c_str(), &st) != 0) {
    return std::unexpected(about(original, sys::system_error_text(errno)));
  }
  // The Trash cannot hold itself or anything it contains; a copy of a folder into its own
  // subfolder would never end.
  std::error_code error;
  const auto trash_root = std::filesystem::weakly_canonical(root_, error);
  if (!error) {
    const auto resolved_parent = std::filesystem::canonical(original.parent_path(), error);
    if (!error) {
      const auto resolved = resolved_parent / original.filename();
      if (is_same_or_inside(resolved, trash_root)) {
        return std::unexpected(about(original, i18n::t("files-error-already-in-trash")));
      }
      if (S_ISDIR(st.st_mode) && is_same_or_inside(trash_root, resolved)) {
        return std::unexpected(about(original, i18n::t("files-error-holds-trash")));
      }
    }
  }
  // A mount point is never moved, copied or emptied: not the item, nor one inside it (which a
  // rename would carry into the Trash, where emptying it would delete what is on that disk).
  if (auto mount_point = find_mount_point(original)) {
    return std::unexpected(mount_point_refusal(original, *mount_point));
  }
  return {};
}

std::expected<Trash::ReservedRecord, std::string> Trash::reserve_record(
    int info_dir_fd, const std::filesystem::path& original) const {
  // Record names must fit the file system: a long name is shortened in the Trash (its record
  // keeps the whole original path), with room left for a number.
  const long name_max = ::fpathconf(info_dir_fd, _PC_NAME_MAX);
  const std::size_t room =
      (name_max > 0 ? static_cast<std::size_t>(name_max) : 255) - kInfoSuffix.size();
  const std::string name = original.filename().native();
  const std::string first = shorten_name(name, room);
  const NameCandidates numbered(shorten_name(name, room - std::string_view(" 9999").size()));
  // Reserve a free in-Trash name by creating its record exclusively; a name whose record is free
  // but whose files/ entry is taken (left by another program) is skipped as well.
  for (unsigned n = kFirstCandidate; n <= kLastCandidate; ++n) {
    std::string trash_name = n == kFirstCandidate ? first : numbered.candidate(n);
    std::string info_name = trash_name + std::string(kInfoSuffix);
    UniqueFd fd(sys::retry_eintr([&] {
      return ::openat(info_dir_fd, info_name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }));
    if (!fd) {
      if (errno == EEXIST) continue;
      return std::unexpected(about(info_dir() / info_name, sys::system_error_text(errno)));
    }
    struct stat taken {};
    if (::lstat((files_dir() / trash_name).c_str(), &taken) == 0) {
      ::unlinkat(info_dir_fd, info_name.c_str(), 0);
      continue;
    }
    return ReservedRecord{std::move(trash_name), std::move(info_name), std::move(fd)};
  }
  return std::unexpected(about(original, i18n::t("files-error-trash-names-exhausted")));
}

std::expected<std::vector<TrashItem>, std::string> Trash::list() const {
  std::vector<TrashItem> items;
  UniqueFd dir_fd(sys::retry_eintr(
      [&] { return ::open(info_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!dir_fd) {
    if (errno == ENOENT) return items;
    return std::unexpected(about(info_dir(), sys::system_error_text(errno)));
  }
  auto names = read_entry_names(dir_fd.get());
  if (!names) return std::unexpected(about(info_dir(), sys::system_error_text(names.error())));
  const auto relative_base = item_parent(root_).value_or(root_);
  for (const std::string& name : *names) {
    if (!name.ends_with(kInfoSuffix) || name.size() == kInfoSuffix.size()) continue;
    const auto text = read_small_file(dir_fd.get(), name);
    if (!text) continue;
    auto info = parse_trash_info(*text, relative_base);
    if (!info) continue;
    items.push_back({info_dir() / name, name.substr(0, name.size() - kInfoSuffix.size()),
                     std::move(info->original_path), std::move(info->deletion_date)});
  }
  std::sort(items.begin(), items.end(),
            [](const TrashItem& a, const TrashItem& b) { return a.trash_name < b.trash_name; });
  return items;
}

Result Trash::restore(const std::vector<TrashItem>& items) const {
  if (auto allowed = check_restorable(files_dir(), items); !allowed) return allowed;
  Result restored = move_back(files_dir(), items);
  prune_directory_sizes(root_);
  return restored;
}

Result Trash::purge(const std::vector<TrashItem>& items) const {
  Result purged = remove_for_good(files_dir(), items);
  prune_directory_sizes(root_);
  return purged;
}

}  // namespace files::fileops
