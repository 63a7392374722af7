#include "files_app/controllers/thumbnail_controller.h"

#include "vask_ui/background.h"

namespace files::app {

namespace {

std::unique_ptr<thumbnail::service::ThumbnailService> start_service(
    const std::optional<ThumbnailFolders>& folders,
    const std::shared_ptr<std::atomic<bool>>& finished) {
  if (!folders) return nullptr;
  // Runs on a worker once per finished request. The wakes coalesce until the UI thread polls,
  // so a folder of photos finishing together costs one redraw, not one per photo.
  auto waker = [finished] {
    finished->store(true, std::memory_order_release);
    vask_ui::background::wake();
  };
  return thumbnail::service::start_explorer_service(folders->app_cache, folders->temp,
                                                    std::move(waker));
}

thumbnails::FolderKind folder_kind(const ExplorerState& state) {
  if (state.in_archive()) return thumbnails::FolderKind::NoPreviews;
  return state.in_workspace() ? thumbnails::FolderKind::Workspace : thumbnails::FolderKind::Local;
}

}  // namespace

ThumbnailController::ThumbnailController(WindowContext& window)
    : service_(start_service(window.config().thumbnail_folders, finished_)) {
  if (service_) entries_.emplace(*service_);
}

// The service goes first: its destructor stops the workers, so none wakes a gone window.
ThumbnailController::~ThumbnailController() {
  entries_.reset();
  service_.reset();
}

void ThumbnailController::sync(const ExplorerState& state) {
  if (!entries_) return;
  if (state.load_generation() == shown_generation_) return;
  shown_generation_ = state.load_generation();
  entries_->show_folder(folder_kind(state));
}

std::optional<Outcome> ThumbnailController::poll() {
  if (service_) service_->hand_over_held();
  if (!finished_->exchange(false, std::memory_order_acq_rel)) return std::nullopt;
  return Outcome::done();
}

bool ThumbnailController::wait_idle(std::chrono::milliseconds limit) {
  return service_ ? service_->block_until_idle(limit) : true;
}

}  // namespace files::app
