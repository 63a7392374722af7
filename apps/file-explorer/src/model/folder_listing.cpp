#include "model/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xdg_paths/xdg_paths.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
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

/// What enumerating a folder found: every item's name and metadata, kept compactly in batches
/// of a fixed size, so that a batch being read by one thread never moves while another thread
/// reads on.
class Enumeration {
 public:
  struct Item {
    std::uint32_t name_start;  // in its batch's names
    std::uint32_t name_size;
    std::uint64_t size;
    std::optional<FileTime> modified;
    ItemKind kind;
  };
  struct Batch {
    std::vector<Item> items;  // at most kBatchItems, so never moved once full
    std::string names;        // each name followed by a NUL, for the system calls
  };
  static constexpr std::size_t kBatchItems = 1024;

  std::size_t size() const { return size_; }
  const Item& item(std::size_t i) const {
    return batches_[i / kBatchItems]->items[i % kBatchItems];
  }
  std::string_view name(std::size_t i) const {
    const Batch& batch = *batches_[i / kBatchItems];
    const Item& item = batch.items[i % kBatchItems];
    return {batch.names.data() + item.name_start, item.name_size};
  }

  /// Adds an item without metadata to the last batch, or to a new one when it is full; returns
  /// the batch when this item filled it.
  Batch* add(std::string_view name) {
    if (batches_.empty() || batches_.back()->items.size() == kBatchItems) {
      auto& batch = *batches_.emplace_back(std::make_unique<Batch>());
      batch.items.reserve(kBatchItems);
      batch.names.reserve(kBatchItems * 24);
    }
    Batch& batch = *batches_.back();
    batch.items.push_back(Item{static_cast<std::uint32_t>(batch.names.size()),
                               static_cast<std::uint32_t>(name.size()), 0, std::nullopt,
                               ItemKind::Unreadable});
    batch.names.append(name).push_back('\0');
    ++size_;
    return batch.items.size() == kBatchItems ? &batch : nullptr;
  }
  /// The last batch when it is not full (its items are not handed out by `add`).
  Batch* partial_batch() {
    return batches_.empty() || batches_.back()->items.size() == kBatchItems ? nullptr
                                                                            : batches_.back().get();
  }
  std::size_t batch_count() const { return batches_.size(); }

  std::string prefix;  // the folder with a trailing "/"

 private:
  std::vector<std::unique_ptr<Batch>> batches_;
  std::size_t size_ = 0;
};

// Reads the metadata of a batch's items in the folder `fd`; an item that cannot be read keeps
// no metadata.
void read_metadata(int fd, Enumeration::Batch& batch) {
  for (auto& item : batch.items) {
    struct stat st {};
    int rc = 0;
    do {
      rc = ::fstatat(fd, batch.names.data() + item.name_start, &st, AT_SYMLINK_NOFOLLOW);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) continue;
    item.size = static_cast<std::uint64_t>(st.st_size);
    item.modified = modification_time(st);
    item.kind = S_ISDIR(st.st_mode) ? ItemKind::Folder : ItemKind::File;
  }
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

/// Reads the metadata of the batches handed to it on a second thread while the enumeration goes
/// on: reading the names costs about a third of listing a big folder, the metadata the rest, and
/// the two halves of the metadata can be read side by side.
class SharedMetadataReader {
 public:
  explicit SharedMetadataReader(int fd) : fd_(fd), task_([this] { run(); }) {}
  SharedMetadataReader(const SharedMetadataReader&) = delete;
  SharedMetadataReader& operator=(const SharedMetadataReader&) = delete;
  ~SharedMetadataReader() { close(); }

  /// Takes the batch when the second thread has nothing waiting (it may be reading one), so
  /// that the work splits by how fast each thread goes; false when the caller reads it itself.
  bool offer(Enumeration::Batch& batch) {
    {
      std::lock_guard lock(mutex_);
      if (waiting_ != nullptr) return false;
      waiting_ = &batch;
    }
    wake_.notify_one();
    return true;
  }

  /// Returns once every batch handed over has its metadata.
  void finish() {
    close();
    task_.finish();
  }

 private:
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    wake_.notify_one();
  }

  void run() {
    for (;;) {
      Enumeration::Batch* taken = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return closed_ || waiting_ != nullptr; });
        if (waiting_ == nullptr) return;
        taken = std::exchange(waiting_, nullptr);
      }
      read_metadata(fd_, *taken);
    }
  }

  const int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Enumeration::Batch* waiting_ = nullptr;  // handed over, not yet taken
  bool closed_ = false;
  SideTask task_;  // last, so that it stops before the rest goes
};

/// Batches read before a second thread starts reading metadata: below it starting the thread
/// costs more than it saves.
constexpr std::size_t kShareMetadataFromBatch = 8;

// Each batch's metadata is read right after its names, while the kernel's records of them are
// still in the processor's cache; from the eighth batch on, a second thread with nothing waiting
// takes the batch instead.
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
  found.prefix = folder.native();
  if (found.prefix.empty() || found.prefix.back() != '/') found.prefix.push_back('/');
  std::optional<SharedMetadataReader> shared;  // after `dir`: it stops before the folder closes
  for (;;) {
    errno = 0;
    const dirent* next = ::readdir(dir.get());
    // An enumeration error ends the listing like its end does: the items read so far stay.
    if (next == nullptr) break;
    const std::string_view raw = next->d_name;
    if (raw == "." || raw == "..") continue;
    Enumeration::Batch* full = found.add(raw);
    if (full == nullptr) continue;
    const std::size_t batches = found.batch_count();
    if (batches == kShareMetadataFromBatch) shared.emplace(fd);
    if (!shared || !shared->offer(*full)) read_metadata(fd, *full);
  }
  if (Enumeration::Batch* last = found.partial_batch()) read_metadata(fd, *last);
  if (shared) shared->finish();
  return found;
}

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
      __builtin_prefetch(&found.item(chosen[k + kAhead]));
      __builtin_prefetch(&names[chosen[k + kAhead]]);
      __builtin_prefetch(found.name(chosen[k + kAhead / 2]).data());
    }
    const Enumeration::Item& item = found.item(chosen[k]);
    const std::string_view raw = found.name(chosen[k]);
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
  std::vector<std::string> names(found.size());
  in_halves(names.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      names[i] = sys::lossy_utf8(found.name(i));
  });
  return names;
}

}  // namespace

std::expected<std::vector<FileEntry>, std::string> list_folder(const fs::path& folder,
                                                               InWorkspace in_workspace) {
  auto found = enumerate(folder);
  if (!found) return std::unexpected(std::move(found.error()));
  std::vector<std::uint32_t> all(found->size());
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
  shown.reserve(found->size());
  for (std::size_t i = 0; i < found->size(); ++i) {
    if (view.show_hidden || !found->name(i).starts_with('.'))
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
      const auto& item = found->item(shown[k]);
      fields[k] = SortFields{names[shown[k]], guess_mime_type(found->name(shown[k])), item.modified,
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
