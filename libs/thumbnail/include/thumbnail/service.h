#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "thumbnail/cache.h"
#include "thumbnail/category.h"
#include "thumbnail/frame_gate.h"

namespace thumbnail::service {

enum class Status {
  Ready,    ///< the image is in the answer
  Pending,  ///< being made; the waker runs when it is done, and the next request finds it
  None,     ///< no preview: the caller draws the file's icon
};

struct Answer {
  Status status = Status::None;
  cache::Thumbnail image;  ///< set when Ready
};

/// Reads a file's embedded thumbnail: the raw bytes of a JPEG, PNG, WebP or GIF image, empty
/// when it has none. Runs on a worker thread, never on the caller's.
using EmbeddedLoader = std::function<std::vector<std::uint8_t>()>;
/// Runs on a worker thread each time a request has finished, and when a request was answered
/// Pending only because a worker held the service's lock at that moment, so that the window
/// can wake its UI thread, draw again and ask again. Must be thread-safe and quick.
using Waker = std::function<void()>;

/// Makes thumbnails on its own worker threads and keeps them in its cache store.
///
/// The request calls are made by the UI thread while it draws, and never block: they answer
/// from memory, or queue the work and answer Pending. Repeated requests for a key that is
/// queued or being made start no new work (the newest request goes first, so the items on
/// screen are served before those scrolled away). A finished request is remembered, with or
/// without an image, so asking again costs one lookup. A request made while a worker holds the
/// service's lock for a moment is held back on the asking side and handed over at the next
/// request, `hand_over_held` or `block_until_idle`; the waker runs when the lock is let go.
///
/// The requests, `hand_over_held`, `pending` and `block_until_idle` are called by one thread,
/// the window's.
class ThumbnailService {
 public:
  /// `edge`: the longer side of every thumbnail in pixels. `shared_cache`: the freedesktop
  /// shared thumbnail cache folder to read valid entries from (empty: none).
  ThumbnailService(std::shared_ptr<cache::CacheStore> store, std::size_t workers, int edge,
                   Waker waker = {}, std::filesystem::path shared_cache = default_shared_cache());
  /// Stops the workers: queued requests are dropped and the waker is never called again. A
  /// worker still making a thumbnail after a second (a hung file system, a pathological
  /// document) is left to finish on its own, so closing the window never hangs on it.
  ~ThumbnailService();
  ThumbnailService(const ThumbnailService&) = delete;
  ThumbnailService& operator=(const ThumbnailService&) = delete;

  /// A preview of the file at `path`: its embedded thumbnail when `embedded` is given and
  /// finds one, else the shared cache's valid entry, else one decoded from the content.
  Answer request_file(const cache::ThumbKey& key, category::Category category,
                      const std::filesystem::path& path, EmbeddedLoader embedded = {});
  /// A preview from the embedded thumbnail alone: the file's content is never read (for
  /// files whose content is not on this device).
  Answer request_embedded(const cache::ThumbKey& key, EmbeddedLoader embedded);

  /// Hands requests held back over to the workers, unless a worker holds the lock again (then
  /// the waker runs once more when it lets go). Never waits.
  void hand_over_held();
  /// Requests held back, queued or being made.
  std::size_t pending() const;
  /// Hands the requests held back over and waits until no request is pending, at most
  /// `limit`; true when idle.
  bool block_until_idle(std::chrono::milliseconds limit);

  int edge() const { return edge_; }

  /// Closed by the window while its thread works (an event, a frame): the workers give way at
  /// their next safe point, so that making thumbnails never slows a frame down.
  FrameGate& frame_gate();

  /// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails); empty when unknown.
  static std::filesystem::path default_shared_cache();

 private:
  struct Job;
  struct Shared;
  Answer request(Job job);
  /// With the lock held: asks for the job, noting whether the workers have its key.
  Answer ask(Job&& job);
  /// With the lock held: asks for every request held back, waking the window when one of them
  /// turned out answered already.
  void ask_held();

  int edge_;
  // Owned together with the workers, which may outlive the service (see the destructor).
  std::shared_ptr<Shared> shared_;
  std::vector<std::thread> workers_;
  // Requests refused the lock, on the asking thread, oldest first.
  std::vector<Job> held_;
  // Keys last answered Pending, on the asking thread: a refused request for one of them is
  // not held back.
  std::unordered_set<cache::ThumbKey, cache::ThumbKeyHash> asked_;
};

/// The loader of a file's embedded thumbnail: the "user.vask.thumb" extended attribute, read
/// without following a symbolic link; unreadable or empty counts as none.
EmbeddedLoader embedded_thumbnail_loader(std::filesystem::path path);

/// The explorer's service. Its cache store is opened in `<app_cache>/thumbnails` when the
/// application's cache folder is known, else, or when that cannot be opened, in
/// `<temp>/vask-file-explorer-thumbnails`; it keeps 512 thumbnails in memory and 4096 on disk,
/// runs 4 workers and makes thumbnails of 256 pixels. Null when neither folder can be opened:
/// the views then draw icons.
std::unique_ptr<ThumbnailService> start_explorer_service(
    const std::optional<std::filesystem::path>& app_cache, const std::filesystem::path& temp,
    Waker waker);

}  // namespace thumbnail::service
