#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "entry_previews/entry_thumbnails.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "thumbnail/service.h"

/// The window's thumbnails: the service that makes them, the keys of the listed entries, and
/// the wake-up that redraws the window when previews are ready.
namespace files::app {

class ThumbnailController {
 public:
  /// Starts the thumbnail service with its cache in `folders`. Without folders, or when
  /// neither can hold the cache, the window has no service and files show their type tiles.
  explicit ThumbnailController(WindowContext& window);
  ~ThumbnailController();
  ThumbnailController(const ThumbnailController&) = delete;
  ThumbnailController& operator=(const ThumbnailController&) = delete;

  /// Follows the window to each newly listed folder (once per load, not per frame).
  void sync(const ExplorerState& state);
  /// What the file view asks while it draws; null without a service.
  views::PreviewSource* previews() { return entries_ ? &*entries_ : nullptr; }
  bool has_service() const { return service_ != nullptr; }

  /// Changed when thumbnails were finished since the last poll, so the window draws again and
  /// the view picks them up.
  std::optional<Outcome> poll();
  /// Around the window's work (an event, a frame and showing it): the workers give way to it
  /// meanwhile.
  void window_busy() {
    if (service_) service_->frame_gate().close();
  }
  void window_idle() {
    if (service_) service_->frame_gate().open();
  }
  /// Requests queued or being made; 0 without a service.
  std::size_t pending() const { return service_ ? service_->pending() : 0; }
  /// Waits until every request is finished, at most `limit` (screenshots and tests only: the
  /// window never waits). True when none is left.
  bool wait_idle(std::chrono::milliseconds limit);

 private:
  // Set by the service's workers each time a request finishes; the UI thread clears it.
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<thumbnail::service::ThumbnailService> service_;
  std::optional<thumbnails::EntryThumbnails> entries_;
  std::optional<std::uint64_t> shown_generation_;
};

}  // namespace files::app
