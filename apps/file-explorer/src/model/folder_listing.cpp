#include "model/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xdg_paths/xdg_paths.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "model/archive_reader.h"
#include "model/mime_types.h"
#include "sys/system_error.h"
#include "sys/utf8.h"

namespace files::model {
namespace {

namespace fs = std::filesystem;

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// st_mtim as a time point; absent when it cannot be represented in nanoseconds.
std::optional<FileTime> modification_time(const struct stat& st) {
  if (st.st_mtim.tv_nsec < 0 || st.st_mtim.tv_nsec >= 1'000'000'000) return std::nullopt;
  return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                  static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

FileEntry entry_from_member(const fs::path& archive, const ArchiveMember& member) {
  FileEntry entry;
  entry.name = sys::lossy_utf8(member.path.filename().native());
  entry.path = archive / member.path;
  entry.is_dir = member.is_dir;
  entry.size = member.size;
  entry.mime_type = member.is_dir ? kFolderMimeType : guess_mime_type(member.path);
  return entry;
}

/// What enumerating a folder found: every item's name and metadata, kept compactly.
struct Enumeration {
  struct Item {
    std::uint32_t name_start;
    std::uint32_t name_size;
    std::uint64_t size;
    std::optional<FileTime> modified;
    ItemKind kind;
  };
  std::string prefix;  // the folder with a trailing "/"
  std::string names;
  std::vector<Item> items;
  std::string_view name(const Item& item) const {
    return {names.data() + item.name_start, item.name_size};
  }
};

/// Makes room for the items the folder's own size suggests, so that a huge folder's records are
/// not copied on every doubling. File systems give a folder a size of at least about 16 bytes
/// per item (tmpfs 20, ext4 and XFS their directory blocks, btrfs twice the name bytes); room
/// that stays unused is never touched, so guessing high costs only address space.
void reserve_for_folder(int fd, Enumeration& found) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) return;
  constexpr std::size_t kMostItems = std::size_t{1} << 22;
  const std::size_t items = std::min(static_cast<std::size_t>(st.st_size) / 16, kMostItems);
  found.items.reserve(items);
  found.names.reserve(items * 24);
}

// Each item's metadata is read right after its name, while the kernel's record of it is still in
// the processor's cache.
std::expected<Enumeration, std::string> enumerate(const fs::path& folder) {
  int fd = -1;
  do {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(sys::system_error_text(errno));
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(sys::system_error_text(error));
  }
  Enumeration found;
  reserve_for_folder(fd, found);
  found.prefix = folder.native();
  if (found.prefix.empty() || found.prefix.back() != '/') found.prefix.push_back('/');
  for (;;) {
    errno = 0;
    const dirent* next = ::readdir(dir.get());
    // An enumeration error ends the listing like its end does: the items read so far stay.
    if (next == nullptr) break;
    const std::string_view raw = next->d_name;
    if (raw == "." || raw == "..") continue;
    struct stat st {};
    int rc = 0;
    do {
      rc = ::fstatat(fd, next->d_name, &st, AT_SYMLINK_NOFOLLOW);
    } while (rc != 0 && errno == EINTR);
    auto& item = found.items.emplace_back(Enumeration::Item{
        static_cast<std::uint32_t>(found.names.size()), static_cast<std::uint32_t>(raw.size()), 0,
        std::nullopt, ItemKind::Unreadable});
    found.names.append(raw);
    if (rc == 0) {
      item.size = static_cast<std::uint64_t>(st.st_size);
      item.modified = modification_time(st);
      item.kind = S_ISDIR(st.st_mode) ? ItemKind::Folder : ItemKind::File;
    }
  }
  return found;
}

/// Work handed to a second thread while this one goes on, or done here when no thread can be
/// started. `finish` waits for it and passes on what it threw; the destructor waits too, so the
/// work never outlives what it refers to.
class SideTask {
 public:
  explicit SideTask(std::function<void()> work) : work_(std::move(work)) {
    try {
      thread_ = std::jthread([this] { run(); });
    } catch (const std::system_error&) {
      // No thread to be had: `finish` does the work.
    }
  }
  SideTask(const SideTask&) = delete;
  SideTask& operator=(const SideTask&) = delete;
  ~SideTask() = default;

  void finish() {
    if (thread_.joinable()) {
      thread_.join();
    } else if (!ran_) {
      run();
    }
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
  }

 private:
  void run() {
    ran_ = true;
    try {
      work_();
    } catch (...) {
      failed_ = std::current_exception();
    }
  }

  std::function<void()> work_;
  bool ran_ = false;
  std::exception_ptr failed_;
  std::jthread thread_;  // last, so that it is joined before the rest goes
};

/// Items from which a listing's per-item steps are shared between two threads: the window
/// waits for the listing, and every item's step is independent of the others.
constexpr std::size_t kShareFrom = 16384;

/// Runs `step(from, to)` over [0, n): in halves on two threads for a big folder.
template <class Step>
void in_halves(std::size_t n, const Step& step) {
  if (n < kShareFrom) {
    step(std::size_t{0}, n);
    return;
  }
  SideTask second([&] { step(n / 2, n); });
  step(std::size_t{0}, n / 2);
  second.finish();
}

/// Builds entries [from, to) of the enumerated items `chosen`, in that order, moving their
/// display names in.
void build_entry_range(const Enumeration& found, const std::vector<std::uint32_t>& chosen,
                       std::vector<std::string>& names, InWorkspace in_workspace,
                       std::vector<FileEntry>& entries, std::size_t from, std::size_t to) {
  // In sorted order the items are read out of order: the ones a few places ahead are asked for
  // early, so the reads do not wait for memory one by one.
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = from; k < to; ++k) {
    if (k + kAhead < to) {
      __builtin_prefetch(&found.items[chosen[k + kAhead]]);
      __builtin_prefetch(&names[chosen[k + kAhead]]);
      __builtin_prefetch(found.names.data() + found.items[chosen[k + kAhead / 2]].name_start);
    }
    const Enumeration::Item& item = found.items[chosen[k]];
    const std::string_view raw = found.name(item);
    FileEntry& entry = entries[k];
    std::string full;
    full.reserve(found.prefix.size() + raw.size());
    full.append(found.prefix).append(raw);
    entry.path = EntryPath(std::move(full));
    entry.name = std::move(names[chosen[k]]);
    entry.mime_type = guess_mime_type(raw);
    entry.is_dir = item.kind == ItemKind::Folder;
    entry.size = item.size;
    entry.modified = item.modified;
    if (in_workspace == InWorkspace::Yes) {
      entry.set_collab_state(read_collab_state(entry.path, in_workspace, item.kind));
    }
  }
}

/// Fills `entries`, made in place in one allocation (growing a vector of 100,000 entries would
/// move each of them several times), from the enumerated items `chosen`, in that order.
void build_entries(const Enumeration& found, const std::vector<std::uint32_t>& chosen,
                   std::vector<std::string>& names, InWorkspace in_workspace,
                   std::vector<FileEntry>& entries) {
  entries.resize(chosen.size());
  in_halves(chosen.size(), [&](std::size_t from, std::size_t to) {
    build_entry_range(found, chosen, names, in_workspace, entries, from, to);
  });
}

/// The display names of all enumerated items, in enumeration order.
std::vector<std::string> display_names(const Enumeration& found) {
  std::vector<std::string> names(found.items.size());
  in_halves(names.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      names[i] = sys::lossy_utf8(found.name(found.items[i]));
  });
  return names;
}

}  // namespace

std::expected<std::vector<FileEntry>, std::string> list_folder(const fs::path& folder,
                                                               InWorkspace in_workspace) {
  auto found = enumerate(folder);
  if (!found) return std::unexpected(std::move(found.error()));
  std::vector<std::uint32_t> all(found->items.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = static_cast<std::uint32_t>(i);
  std::vector<std::string> names = display_names(*found);
  std::vector<FileEntry> entries;
  build_entries(*found, all, names, in_workspace, entries);
  return entries;
}

std::expected<std::vector<FileEntry>, std::string> list_folder(const fs::path& folder,
                                                               InWorkspace in_workspace,
                                                               const ListingView& view) {
  auto found = enumerate(folder);
  if (!found) return std::unexpected(std::move(found.error()));
  // The items shown; a name that starts with a dot keeps it as a display name.
  std::vector<std::uint32_t> shown;
  shown.reserve(found->items.size());
  for (std::size_t i = 0; i < found->items.size(); ++i) {
    if (view.show_hidden || !found->name(found->items[i]).starts_with('.'))
      shown.push_back(static_cast<std::uint32_t>(i));
  }
  // A big folder's entries are made (their memory touched) while the names are sorted.
  std::vector<FileEntry> entries;
  std::optional<SideTask> make_room;
  if (shown.size() >= kShareFrom) make_room.emplace([&] { entries.resize(shown.size()); });
  std::vector<std::string> names = display_names(*found);
  // Their order, decided on a few bytes per item.
  std::vector<SortFields> fields(shown.size());
  in_halves(shown.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const auto& item = found->items[shown[k]];
      fields[k] = SortFields{names[shown[k]], guess_mime_type(found->name(item)), item.modified,
                             item.size, item.kind == ItemKind::Folder};
    }
  });
  std::vector<std::uint32_t> ordered = sorted_order(fields, view.key, view.order);
  for (std::uint32_t& index : ordered)
    index = shown[index];
  if (make_room) make_room->finish();
  build_entries(*found, ordered, names, in_workspace, entries);
  return entries;
}

std::optional<fs::path> trash_files_folder() {
  auto data = xdg_paths::data_dir();
  if (!data) return std::nullopt;
  return *data / "Trash" / "files";
}

std::expected<std::vector<FileEntry>, std::string> load_folder_entries(
    const fs::path& folder, const InWorkspaceSource& in_workspace, const ListingView& view) {
  if (const auto location = archive_view_location(folder)) {
    auto members = list_archive_members(location->archive);
    if (!members) return std::unexpected(std::move(members.error()));
    std::vector<FileEntry> entries;
    for (const auto& member : members_in_folder(*members, location->inner)) {
      entries.push_back(entry_from_member(location->archive, member));
    }
    if (!view.show_hidden) hide_dot_files(entries);
    sort_entries(entries, view.key, view.order);
    return entries;
  }
  if (const auto trash = trash_files_folder(); trash && folder == *trash) {
    // A failure shows up as the listing's own error just below.
    std::error_code ignored;
    fs::create_directories(*trash, ignored);
  }
  return list_folder(folder, in_workspace ? in_workspace(folder) : InWorkspace::No, view);
}

void hide_dot_files(std::vector<FileEntry>& entries) {
  std::erase_if(entries, [](const FileEntry& entry) { return entry.name.starts_with('.'); });
}

}  // namespace files::model
