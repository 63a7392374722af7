#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "codecs.h"
#include "sys/atomic_file.h"
#include "sys/error.h"
#include "sys/fd_io.h"
#include "thumbnail/cache.h"
#include "thumbnail/decode.h"

namespace thumbnail::cache {

namespace fs = std::filesystem;

namespace {

// Entries are thumbnails of at most a few hundred pixels a side; anything larger on disk is
// not ours.
constexpr std::size_t kMaxEntryBytes = 4u << 20;
constexpr int kJpegQuality = 90;
// Temporary files older than this were left by a process that stopped mid-write.
constexpr auto kStaleIncoming = std::chrono::minutes(10);

/// The memory entries in order of use, most recent first.
class MemoryLru {
 public:
  explicit MemoryLru(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

  std::optional<Thumbnail> find(const ThumbKey& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }
  void put(const ThumbKey& key, Thumbnail thumbnail) {
    if (const auto found = index_.find(key); found != index_.end()) {
      found->second->second = std::move(thumbnail);
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    order_.emplace_front(key, std::move(thumbnail));
    index_.emplace(key, order_.begin());
    if (order_.size() > capacity_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<ThumbKey, Thumbnail>;
  std::size_t capacity_;
  std::list<Entry> order_;
  std::unordered_map<ThumbKey, std::list<Entry>::iterator, ThumbKeyHash> index_;
};

struct DiskEntry {
  fs::path path;
  fs::file_time_type used;
};

bool is_entry_name(const std::string& name) {
  return name.size() == 64 && std::ranges::all_of(name, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

/// The entries in the folder, with leftovers of interrupted writes removed on the way.
std::vector<DiskEntry> list_entries(const fs::path& folder) {
  std::vector<DiskEntry> entries;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code time_ec;
    const auto used = it->last_write_time(time_ec);
    if (time_ec) continue;
    if (is_entry_name(name)) {
      entries.push_back({it->path(), used});
    } else if (name.starts_with('.') && now - used > kStaleIncoming) {
      // A hidden name is the temporary of a write that was cut off (or the writability probe).
      fs::remove(it->path(), time_ec);
    }
  }
  return entries;
}

/// The folder must be a real folder of ours that nobody else can write into: the fallback lives
/// in the shared temporary folder under a fixed name, where another user could have made it
/// first (or put a link there) to plant thumbnails or read ours. Thumbnails show private
/// pictures, so the folder is made private too.
std::expected<void, sys::Error> check_private_folder(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0)
    return std::unexpected(sys::Error::from_errno(errno, folder));
  if (!S_ISDIR(st.st_mode)) {
    return std::unexpected(sys::Error{.code = sys::ErrorCode::NotAFolder,
                                      .subject = folder,
                                      .detail = "not a folder (a link or a file in its place)"});
  }
  if (st.st_uid != ::geteuid()) {
    return std::unexpected(sys::Error{.code = sys::ErrorCode::PermissionDenied,
                                      .subject = folder,
                                      .detail = "belongs to another user"});
  }
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return std::unexpected(sys::Error::from_errno(errno, folder, "making it private"));
  }
  return {};
}

}  // namespace

struct CacheStore::State {
  fs::path folder;
  std::size_t disk_limit;
  std::mutex memory_lock;
  MemoryLru memory;
  std::mutex disk_lock;
  std::optional<std::size_t> disk_count;  // counted on the first save

  State(fs::path f, std::size_t memory_entries, std::size_t disk_entries)
      : folder(std::move(f)),
        disk_limit(std::max<std::size_t>(disk_entries, 1)),
        memory(memory_entries) {}

  /// Removes the least recently used entries down to seven eighths of the bound, so that the
  /// folder is not listed again on every save once it is full.
  void evict_if_full() {
    if (!disk_count) disk_count = list_entries(folder).size();
    if (*disk_count <= disk_limit) return;
    std::vector<DiskEntry> entries = list_entries(folder);
    const std::size_t keep = disk_limit - disk_limit / 8;
    if (entries.size() > keep) {
      std::ranges::sort(entries, {}, &DiskEntry::used);
      std::error_code ec;
      for (std::size_t i = 0; i < entries.size() - keep; ++i)
        fs::remove(entries[i].path, ec);
      entries.resize(keep);
    }
    disk_count = entries.size();
  }
};

CacheStore::CacheStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
CacheStore::~CacheStore() = default;

std::expected<std::shared_ptr<CacheStore>, sys::Error> CacheStore::open(const fs::path& folder,
                                                                        std::size_t memory_entries,
                                                                        std::size_t disk_entries) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(sys::Error::from_errno(ec.value(), folder, "creating it"));
  SYS_TRY(check_private_folder(folder));
  // A file made and removed again proves that entries can be written here.
  std::string probe = (folder / ".incoming-XXXXXX").string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(sys::Error::from_errno(errno, folder, "writing an entry"));
  ::close(fd);
  ::unlink(probe.c_str());
  return std::shared_ptr<CacheStore>(
      new CacheStore(std::make_unique<State>(folder, memory_entries, disk_entries)));
}

std::optional<Thumbnail> CacheStore::find_in_memory(const ThumbKey& key) {
  std::lock_guard lock(state_->memory_lock);
  return state_->memory.find(key);
}

void CacheStore::remember(const ThumbKey& key, Thumbnail thumbnail) {
  std::lock_guard lock(state_->memory_lock);
  state_->memory.put(key, std::move(thumbnail));
}

Thumbnail CacheStore::load(const ThumbKey& key) {
  const fs::path path = state_->folder / key.hex();
  const auto bytes = sys::read_file(path, kMaxEntryBytes);
  if (!bytes) return nullptr;
  auto image = decode::image(sys::byte_view(*bytes), key.edge());
  if (!image) {
    ::unlink(path.c_str());
    return nullptr;
  }
  // The modification time records the last use, which eviction goes by.
  ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
  return std::make_shared<const RgbaImage>(std::move(*image));
}

void CacheStore::save(const ThumbKey& key, const RgbaImage& image) {
  const std::vector<std::uint8_t> bytes =
      image.opaque() ? detail::encode_jpeg(image, kJpegQuality) : detail::encode_png(image);
  if (bytes.empty() || bytes.size() > kMaxEntryBytes) return;
  const fs::path path = state_->folder / key.hex();
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  // A lost entry is only made again, so the cache is not synced to the disk.
  const auto written = sys::write_file_atomically(path, bytes, {sys::Durability::Cache, 0600});
  if (!written || existed) return;
  std::lock_guard lock(state_->disk_lock);
  if (state_->disk_count) ++*state_->disk_count;
  state_->evict_if_full();
}

const fs::path& CacheStore::folder() const {
  return state_->folder;
}

std::size_t CacheStore::disk_entries() const {
  std::lock_guard lock(state_->disk_lock);
  return state_->disk_count.value_or(0);
}

}  // namespace thumbnail::cache
