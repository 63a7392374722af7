#include "files_app/file_explorer_widget.h"
#include "i18n/i18n.h"

// The window's command loop: every command, from a key, a click, a menu, a sheet or an
// automation action, goes through `execute` to the one controller that handles it, and its
// outcome is shown in one place.

namespace files::app {

namespace {

// A queue that keeps posting to itself would otherwise never let the window draw again.
constexpr int kMaxDrainRounds = 64;

}  // namespace

Outcome FileExplorerWidget::execute(const command::ExplorerCommand& command) {
  return std::visit(
      [this]<class Command>(const Command& c) -> Outcome {
        if constexpr (command::refused_in_archive<Command>()) {
          // Archives are read-only until extracted: nothing inside one is changed or taken out.
          if (state_.in_archive()) return Outcome::failed(i18n::t("files-archive-read-only"));
        }
        return controllers_.dispatch(c);
      },
      command);
}

void FileExplorerWidget::apply(Outcome outcome) {
  if (outcome.notice) state_.set_notice(*outcome.notice, std::move(outcome.notice_actions));
  if (outcome.sheet) controller<SheetController>().open(std::move(*outcome.sheet));
  if (outcome.changed || outcome.notice || outcome.sheet) state_.request_redraw();
}

Outcome FileExplorerWidget::perform(const command::ExplorerCommand& command) {
  Outcome outcome = execute(command);
  Outcome shown = outcome;
  apply(std::move(shown));
  // What the command posted (a follow-up, a confirmation's command) runs now too.
  drain_commands();
  // A command may have replaced the entries the file view points into; the view must never see
  // the old list, even before the next layout.
  rebuild_view();
  return outcome;
}

void FileExplorerWidget::drain_commands() {
  for (int round = 0; round < kMaxDrainRounds && !commands_->empty(); ++round) {
    for (const command::ExplorerCommand& c : commands_->take_all())
      apply(execute(c));
  }
}

void FileExplorerWidget::poll_background() {
  // One result per kind of work and poll; a kind with more waiting wakes the window again.
  controllers_.poll([this](Outcome outcome) { apply(std::move(outcome)); });
  update_remote_view();
}

void FileExplorerWidget::settle_background() {
  controllers_.settle([this](Outcome outcome) { apply(std::move(outcome)); });
  update_remote_view();
}

bool FileExplorerWidget::settle_thumbnails(std::chrono::milliseconds limit) {
  const bool idle = controller<ThumbnailController>().wait_idle(limit);
  poll_background();
  return idle;
}

}  // namespace files::app
