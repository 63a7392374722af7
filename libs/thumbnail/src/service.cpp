#include "thumbnail/service.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <semaphore>
#include <unordered_map>

#include "shared_cache.h"
#include "sys/log.h"
#include "thumbnail/decode.h"
#include "xdg_paths/xdg_paths.h"

namespace thumbnail::service {

namespace fs = std::filesystem;

namespace {

// An extended attribute holds at most 64 KiB on Linux.
constexpr std::size_t kMaxEmbedded = 64u << 10;
// Keys last answered Pending that the asking side keeps, so that it does not hold back a
// request the workers already have.
constexpr std::size_t kMaxAsked = 4096;
// How long closing waits for workers to finish what they are making.
constexpr auto kStopPatience = std::chrono::seconds(1);
// How much lower than the window the workers run (nice steps) where the idle policy is refused.
constexpr int kWorkerNiceness = 19;

}  // namespace

struct ThumbnailService::Job {
  cache::ThumbKey key;
  category::Category category = category::Category::Other;
  std::optional<fs::path> path;  // absent: the content must not be read
  EmbeddedLoader embedded;
};

/// What the service and its workers share: the store, the requests not yet finished (queued
/// jobs, newest first, and the keys being made) and the waker.
///
/// `lock` guards the queue, the pending keys and the store's memory entries (workers put their
/// thumbnails there only while holding it). The window's thread never waits for it: the workers
/// run under the idle policy, and one preempted while holding the lock would hold it for as long
/// as other work keeps the cores busy. The window only tries the lock; when it is refused it
/// answers Pending and marks that it was, and the worker that lets the lock go wakes it, so that
/// it draws again and asks again.
struct ThumbnailService::Shared {
  using Jobs = std::list<Job>;

  std::shared_ptr<cache::CacheStore> store;
  int edge;
  fs::path shared_cache;

  std::mutex lock;
  std::atomic<bool> window_refused{false};
  // One count per queued job, and one per worker when stopping: a worker sleeps here rather
  // than on a condition variable, whose wait would let the lock go without waking the window.
  std::counting_semaphore<> work_ready{0};
  std::condition_variable idle;  // waited on by the window only (closing, tests, screenshots)
  Jobs jobs;
  // Every pending key; its job's place in `jobs` while queued, nothing while being made.
  std::unordered_map<cache::ThumbKey, std::optional<Jobs::iterator>, cache::ThumbKeyHash> pending;
  std::atomic<std::size_t> pending_count{0};  // pending.size(), read without the lock
  bool stopping = false;
  std::size_t running_workers = 0;

  std::mutex waker_lock;  // held while waking, so that no wake-up outlives the service
  Waker waker;
  FrameGate frame_gate;

  /// The window's thread takes `lock` with this: it never waits.
  bool try_lock_for_window() {
    if (lock.try_lock()) return true;
    window_refused.store(true);
    // Tried again: the worker that held it may have let go before the mark was set.
    if (!lock.try_lock()) return false;
    window_refused.store(false);
    return true;
  }

  /// A worker's hold of `lock`; letting go wakes a window that was refused it meanwhile.
  class WorkerHold {
   public:
    explicit WorkerHold(Shared& shared) : shared_(shared) { shared_.lock.lock(); }
    ~WorkerHold() {
      shared_.lock.unlock();
      if (shared_.window_refused.exchange(false)) shared_.wake();
    }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

   private:
    Shared& shared_;
  };

  void wake() {
    std::lock_guard guard(waker_lock);
    if (waker) waker();
  }

  /// With `lock` held: what is known of the job's key, queuing the job when nothing is.
  Answer ask(Job&& job);

  void work();
  void finish(const cache::ThumbKey& key, const cache::Thumbnail& made);
  cache::Thumbnail produce(const Job& job) const;
};

ThumbnailService::ThumbnailService(std::shared_ptr<cache::CacheStore> store, std::size_t workers,
                                   int edge, Waker waker, fs::path shared_cache)
    : edge_(edge), shared_(std::make_shared<Shared>()) {
  shared_->store = std::move(store);
  shared_->edge = edge;
  shared_->shared_cache = std::move(shared_cache);
  shared_->waker = std::move(waker);
  shared_->running_workers = std::max<std::size_t>(workers, 1);
  for (std::size_t i = 0; i < shared_->running_workers; ++i) {
    workers_.emplace_back([shared = shared_] { shared->work(); });
  }
}

ThumbnailService::~ThumbnailService() {
  {
    std::lock_guard lock(shared_->waker_lock);
    shared_->waker = nullptr;
  }
  bool all_stopped = false;
  {
    std::unique_lock lock(shared_->lock);
    shared_->stopping = true;
    shared_->jobs.clear();
    shared_->work_ready.release(static_cast<std::ptrdiff_t>(workers_.size()));
    all_stopped = shared_->idle.wait_for(lock, kStopPatience,
                                         [this] { return shared_->running_workers == 0; });
  }
  for (std::thread& worker : workers_)
    all_stopped ? worker.join() : worker.detach();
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

Answer ThumbnailService::Shared::ask(Job&& job) {
  if (const auto known = store->find_in_memory(job.key)) {
    return *known ? Answer{Status::Ready, *known} : Answer{};
  }
  if (const auto found = pending.find(job.key); found != pending.end()) {
    // Asked again while drawing: the item is still on screen, so it moves to the front.
    if (found->second) jobs.splice(jobs.begin(), jobs, *found->second);
    return {Status::Pending, nullptr};
  }
  jobs.push_front(std::move(job));
  pending.emplace(jobs.front().key, jobs.begin());
  pending_count.store(pending.size());
  work_ready.release();  // never waits
  return {Status::Pending, nullptr};
}

Answer ThumbnailService::ask(Job&& job) {
  const cache::ThumbKey key = job.key;
  Answer answer = shared_->ask(std::move(job));
  if (answer.status != Status::Pending) {
    asked_.erase(key);
  } else {
    // Forgetting only costs a request held back that the workers already have.
    if (asked_.size() >= kMaxAsked) asked_.clear();
    asked_.insert(key);
  }
  return answer;
}

void ThumbnailService::ask_held() {
  bool known = false;
  for (Job& job : held_)
    known |= ask(std::move(job)).status != Status::Pending;
  held_.clear();
  // Answered meanwhile: the window draws again to show it.
  if (known) shared_->wake();
}

Answer ThumbnailService::request(Job job) {
  if (!shared_->try_lock_for_window()) {
    // A worker holds the lock for a moment and wakes the window when it lets go. A key the
    // workers already have needs nothing more.
    if (asked_.contains(job.key)) return {Status::Pending, nullptr};
    const auto same = std::ranges::find(held_, job.key, &Job::key);
    if (same == held_.end()) held_.push_back(std::move(job));
    return {Status::Pending, nullptr};
  }
  std::lock_guard lock(shared_->lock, std::adopt_lock);
  ask_held();
  return ask(std::move(job));
}

void ThumbnailService::hand_over_held() {
  if (held_.empty() || !shared_->try_lock_for_window()) return;
  std::lock_guard lock(shared_->lock, std::adopt_lock);
  ask_held();
}

FrameGate& ThumbnailService::frame_gate() {
  return shared_->frame_gate;
}

std::size_t ThumbnailService::pending() const {
  return shared_->pending_count.load() + held_.size();
}

bool ThumbnailService::block_until_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->lock);
  ask_held();
  return shared_->idle.wait_for(lock, limit, [this] { return shared_->pending.empty(); });
}

void ThumbnailService::Shared::work() {
  // Thumbnails are made with what the window leaves over. A worker that is merely niced still
  // finishes its time slice when the window's thread (or a thread it waits for) wakes; a worker
  // under the idle policy gives way at once, and the frame gate stops it when the scheduler
  // hands it a turn while the window works. Failing to lower it changes nothing but the frames.
  // Named, so that a user looking at the process's threads sees what they do.
  (void)::pthread_setname_np(::pthread_self(), "thumbnails");
  const sched_param lowest{};
  if (::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &lowest) != 0) {
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNiceness);
  }
  for (;;) {
    work_ready.acquire();
    frame_gate.pass();
    std::optional<Job> job;
    {
      WorkerHold hold(*this);
      if (stopping) break;
      // Every queued job brought one count; only stopping takes jobs without one.
      if (jobs.empty()) continue;
      job = std::move(jobs.front());
      jobs.pop_front();
      pending[job->key] = std::nullopt;
    }
    cache::Thumbnail made;
    try {
      made = produce(*job);
    } catch (const std::exception&) {
      // Out of memory or a loader that failed: this file has no preview; the worker goes on.
    }
    finish(job->key, made);
  }
  std::lock_guard guard(lock);
  --running_workers;
  idle.notify_all();
}

void ThumbnailService::Shared::finish(const cache::ThumbKey& key, const cache::Thumbnail& made) {
  // Remembered as the key stops being pending, so a request finds one of them; the window is
  // woken in the same hold, so a service that reports idle has woken it for everything.
  WorkerHold hold(*this);
  store->remember(key, made);
  pending.erase(key);
  pending_count.store(pending.size());
  wake();
  if (pending.empty()) idle.notify_all();
}

cache::Thumbnail ThumbnailService::Shared::produce(const Job& job) const {
  if (auto cached = store->load(job.key)) return cached;
  DecodeLimits limits;
  limits.gate = &frame_gate;
  std::optional<RgbaImage> image;
  if (job.embedded) {
    const std::vector<std::uint8_t> bytes = job.embedded();
    if (!bytes.empty() && bytes.size() <= kMaxEmbedded) image = decode::image(bytes, edge, limits);
  }
  if (!image && job.path) {
    const fs::path absolute = fs::absolute(*job.path).lexically_normal();
    image = detail::shared_thumbnail(shared_cache, absolute, edge);
    if (!image) image = decode::file(*job.path, job.category, edge, limits);
  }
  if (!image || image->empty()) return nullptr;
  frame_gate.pass();
  store->save(job.key, *image);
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
  if (!store && app_cache) {
    sys::log::get("thumbnail")
        ->warn("thumbnail cache unavailable, trying the temporary folder: {}", store.error());
    store = cache::CacheStore::open(fallback, kMemoryEntries, kDiskEntries);
  }
  if (!store) {
    sys::log::get("thumbnail")->warn("no thumbnail cache, drawing icons: {}", store.error());
    return nullptr;
  }
  return std::make_unique<ThumbnailService>(std::move(*store), kWorkers, kEdge, std::move(waker));
}

}  // namespace thumbnail::service
