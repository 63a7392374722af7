#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

/// Background work and how its results reach the UI thread.
///
/// A job runs on a worker thread of its own with inputs it owns (captured by value) and returns
/// one owned result. When it finishes it wakes the UI thread: the host watches `wake_fd` and, when
/// it turns readable, calls the root widget's `poll_background`, where the window takes results
/// with `BackgroundJobs::take`. Nothing polls while no job finishes, so an idle window sleeps.
namespace vask_ui::background {

/// Asks the UI thread to run the root widget's `poll_background` soon. Callable from any thread;
/// wakes that arrive before the host drains them are coalesced into one.
void wake();
/// The descriptor the host watches: readable after `wake` until `drain_wakes`. -1 when none could
/// be made (the host then polls on a timer instead).
int wake_fd();
/// Clears the pending wakes; the host calls it on the UI thread right before polling.
void drain_wakes();

/// The jobs of one kind and their finished results, oldest first. Owned by the UI thread; the
/// workers touch only the shared result queue. A job still running when its owner goes away
/// finishes on its own and its result is dropped.
template <class Result>
class BackgroundJobs {
 public:
  BackgroundJobs() = default;
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  /// Runs `job` on a new worker thread. The job must own everything it reads.
  void start(std::function<Result()> job) {
    {
      std::lock_guard lock(shared_->mutex);
      ++shared_->running;
    }
    std::thread([shared = shared_, job = std::move(job)]() mutable {
      Result result = job();
      {
        std::lock_guard lock(shared->mutex);
        shared->finished.push_back(std::move(result));
        --shared->running;
      }
      shared->changed.notify_all();
      wake();
    }).detach();
  }

  /// Jobs started and not yet taken (running or finished): non-zero while a one-at-a-time slot
  /// is occupied.
  std::size_t in_flight() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->running + shared_->finished.size();
  }
  bool busy() const { return in_flight() > 0; }

  /// The oldest finished result, once; nullopt when none has finished. A poll takes one result
  /// per kind of job; when more are waiting, the UI thread is woken again for them.
  std::optional<Result> take() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->finished.empty()) return std::nullopt;
    std::optional<Result> out(std::move(shared_->finished.front()));
    shared_->finished.pop_front();
    if (!shared_->finished.empty()) wake();
    return out;
  }

  /// Blocks until no job is running. For tests and screenshot mode only: the window never waits.
  void wait_idle() const {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->running == 0; });
  }

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
    std::deque<Result> finished;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace vask_ui::background
