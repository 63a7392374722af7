#include "thumbnail/service.h"

#include <sys/xattr.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <unordered_map>

#include "shared_cache.h"
#include "thumbnail/decode.h"
#include "xdg_paths/xdg_paths.h"

namespace thumbnail::service {

namespace fs = std::filesystem;

namespace {

// An extended attribute holds at most 64 KiB on Linux.
constexpr std::size_t kMaxEmbedded = 64u << 10;

}  // namespace

struct ThumbnailService::Job {
  cache::ThumbKey key;
  category::Category category = category::Category::Other;
  std::optional<fs::path> path;  // absent: the content must not be read
  EmbeddedLoader embedded;
};

/// The requests not yet finished: queued jobs, newest first, and the keys being made.
struct ThumbnailService::Queue {
  using Jobs = std::list<Job>;

  std::mutex lock;
  std::condition_variable work_ready;
  std::condition_variable idle;
  Jobs jobs;
  // Every pending key; its job's place in `jobs` while queued, nothing while being made.
  std::unordered_map<cache::ThumbKey, std::optional<Jobs::iterator>, cache::ThumbKeyHash> pending;
  bool stopping = false;
};

ThumbnailService::ThumbnailService(std::shared_ptr<cache::CacheStore> store, std::size_t workers,
                                   int edge, Waker waker, fs::path shared_cache)
    : store_(std::move(store)),
      edge_(edge),
      waker_(std::move(waker)),
      shared_cache_(std::move(shared_cache)),
      queue_(std::make_unique<Queue>()) {
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) {
    workers_.emplace_back([this] { work(); });
  }
}

ThumbnailService::~ThumbnailService() {
  {
    std::lock_guard lock(queue_->lock);
    queue_->stopping = true;
  }
  queue_->work_ready.notify_all();
  for (std::thread& worker : workers_)
    worker.join();
}

Answer ThumbnailService::request_file(const cache::ThumbKey& key, category::Category category,
                                      const fs::path& path, EmbeddedLoader embedded) {
  const bool has_content = category::decodable(path);
  if (!has_content && !embedded) return {};
  return request(
      Job{key, category, has_content ? std::optional(path) : std::nullopt, std::move(embedded)});
}

Answer ThumbnailService::request_embedded(const cache::ThumbKey& key, EmbeddedLoader embedded) {
  if (!embedded) return {};
  return request(Job{key, category::Category::Other, std::nullopt, std::move(embedded)});
}

Answer ThumbnailService::request(Job job) {
  if (const auto known = store_->find_in_memory(job.key)) {
    return *known ? Answer{Status::Ready, *known} : Answer{};
  }
  {
    std::lock_guard lock(queue_->lock);
    if (const auto found = queue_->pending.find(job.key); found != queue_->pending.end()) {
      // Asked again while drawing: the item is still on screen, so it moves to the front.
      if (found->second) queue_->jobs.splice(queue_->jobs.begin(), queue_->jobs, *found->second);
      return {Status::Pending, nullptr};
    }
    queue_->jobs.push_front(std::move(job));
    queue_->pending.emplace(queue_->jobs.front().key, queue_->jobs.begin());
  }
  queue_->work_ready.notify_one();
  return {Status::Pending, nullptr};
}

std::size_t ThumbnailService::pending() const {
  std::lock_guard lock(queue_->lock);
  return queue_->pending.size();
}

bool ThumbnailService::block_until_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(queue_->lock);
  return queue_->idle.wait_for(lock, limit, [this] { return queue_->pending.empty(); });
}

void ThumbnailService::work() {
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock lock(queue_->lock);
      queue_->work_ready.wait(lock, [this] { return queue_->stopping || !queue_->jobs.empty(); });
      if (queue_->stopping) return;
      job = std::move(queue_->jobs.front());
      queue_->jobs.pop_front();
      queue_->pending[job->key] = std::nullopt;
    }
    cache::Thumbnail made;
    try {
      made = produce(*job);
    } catch (const std::exception&) {
      // Out of memory or a loader that failed: this file has no preview; the worker goes on.
    }
    // Remembered before the key stops being pending, so a request in between finds one of them.
    store_->remember(job->key, made);
    {
      std::lock_guard lock(queue_->lock);
      queue_->pending.erase(job->key);
      if (queue_->pending.empty()) queue_->idle.notify_all();
    }
    if (waker_) waker_();
  }
}

cache::Thumbnail ThumbnailService::produce(const Job& job) {
  if (auto cached = store_->load(job.key)) return cached;
  std::optional<RgbaImage> image;
  if (job.embedded) {
    const std::vector<std::uint8_t> bytes = job.embedded();
    if (!bytes.empty() && bytes.size() <= kMaxEmbedded) image = decode::image(bytes, edge_);
  }
  if (!image && job.path) {
    const fs::path absolute = fs::absolute(*job.path).lexically_normal();
    image = detail::shared_thumbnail(shared_cache_, absolute, edge_);
    if (!image) image = decode::file(*job.path, job.category, edge_);
  }
  if (!image || image->empty()) return nullptr;
  store_->save(job.key, *image);
  return std::make_shared<const RgbaImage>(std::move(*image));
}

fs::path ThumbnailService::default_shared_cache() {
  const auto base = xdg_paths::cache_dir();
  return base ? *base / "thumbnails" : fs::path();
}

EmbeddedLoader embedded_thumbnail_loader(fs::path path) {
  return [path = std::move(path)]() -> std::vector<std::uint8_t> {
    std::vector<std::uint8_t> bytes(kMaxEmbedded);
    const ssize_t n = ::lgetxattr(path.c_str(), "user.vask.thumb", bytes.data(), bytes.size());
    if (n <= 0) return {};
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
  };
}

std::unique_ptr<ThumbnailService> start_explorer_service(const std::optional<fs::path>& app_cache,
                                                         const fs::path& temp, Waker waker) {
  constexpr std::size_t kMemoryEntries = 512, kDiskEntries = 4096, kWorkers = 4;
  constexpr int kEdge = 256;
  const fs::path fallback = temp / "vask-file-explorer-thumbnails";
  auto store = cache::CacheStore::open(app_cache ? *app_cache / "thumbnails" : fallback,
                                       kMemoryEntries, kDiskEntries);
  if (!store && app_cache) store = cache::CacheStore::open(fallback, kMemoryEntries, kDiskEntries);
  if (!store) return nullptr;
  return std::make_unique<ThumbnailService>(std::move(*store), kWorkers, kEdge, std::move(waker));
}

}  // namespace thumbnail::service
