#include "files_app/file_explorer_widget.h"
#include "i18n/i18n.h"

// The window's command loop: every command, from a key, a click, a menu, a sheet or an
// automation action, goes through `execute` to the one controller that handles it, and its
// outcome is shown in one place.

namespace files::app {

namespace {

template <class>
inline constexpr bool kNoHandler = false;

/// Whether `controller` has a handler for `Command`.
template <class Controller, class Command>
constexpr bool handles = requires(Controller& c, const Command& command) {
  { c.handle(command) } -> std::same_as<Outcome>;
};

// A queue that keeps posting to itself would otherwise never let the window draw again.
constexpr int kMaxDrainRounds = 64;

}  // namespace

template <class Command>
Outcome FileExplorerWidget::dispatch(const Command& command) {
  static_assert(
      (int{handles<NavigationController, Command>} + int{handles<SelectionController, Command>} +
       int{handles<FileOpsController, Command>} + int{handles<RenameController, Command>} +
       int{handles<ArchiveController, Command>} + int{handles<AvailabilityController, Command>} +
       int{handles<SheetController, Command>} + int{handles<MenuController, Command>} +
       int{handles<ChromeController, Command>} + int{handles<DesktopDropController, Command>} +
       int{handles<NearbyController, Command>} + int{handles<HistoryController, Command>} +
       int{handles<MergeReviewController, Command>} + int{handles<SharingController, Command>} +
       int{handles<RemoteController, Command>} + int{handles<SearchController, Command>} +
       int{handles<SearchFieldController, Command>} + int{handles<TypeAheadController, Command>}) <=
          1,
      "a command has exactly one handler");
  if constexpr (command::refused_in_archive<Command>()) {
    // Archives are read-only until extracted: nothing inside one is changed or taken out.
    if (state_.in_archive()) return Outcome::failed(i18n::t("files-archive-read-only"));
  }
  if constexpr (handles<NavigationController, Command>) {
    return navigation_.handle(command);
  } else if constexpr (handles<SelectionController, Command>) {
    return selection_.handle(command);
  } else if constexpr (handles<FileOpsController, Command>) {
    return file_ops_.handle(command);
  } else if constexpr (handles<RenameController, Command>) {
    return rename_.handle(command);
  } else if constexpr (handles<ArchiveController, Command>) {
    return archives_.handle(command);
  } else if constexpr (handles<AvailabilityController, Command>) {
    return availability_.handle(command);
  } else if constexpr (handles<SheetController, Command>) {
    return sheets_.handle(command);
  } else if constexpr (handles<MenuController, Command>) {
    return menus_.handle(command);
  } else if constexpr (handles<ChromeController, Command>) {
    return chrome_.handle(command);
  } else if constexpr (handles<DesktopDropController, Command>) {
    return desktop_drops_.handle(command);
  } else if constexpr (handles<NearbyController, Command>) {
    return nearby_.handle(command);
  } else if constexpr (handles<HistoryController, Command>) {
    return history_.handle(command);
  } else if constexpr (handles<MergeReviewController, Command>) {
    return merge_review_.handle(command);
  } else if constexpr (handles<SharingController, Command>) {
    return sharing_.handle(command);
  } else if constexpr (handles<RemoteController, Command>) {
    return remote_.handle(command);
  } else if constexpr (handles<SearchController, Command>) {
    return search_.handle(command);
  } else if constexpr (handles<SearchFieldController, Command>) {
    return search_field_.handle(command);
  } else if constexpr (handles<TypeAheadController, Command>) {
    return type_ahead_.handle(command);
  } else {
    static_assert(kNoHandler<Command>, "every command needs a handler");
  }
}

Outcome FileExplorerWidget::execute(const command::ExplorerCommand& command) {
  return std::visit([this](const auto& c) { return dispatch(c); }, command);
}

void FileExplorerWidget::apply(Outcome outcome) {
  if (outcome.notice) state_.set_notice(*outcome.notice, std::move(outcome.notice_actions));
  if (outcome.sheet) sheets_.open(std::move(*outcome.sheet));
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
  if (auto opened = navigation_.poll()) apply(std::move(*opened));
  if (auto nearby = nearby_.poll()) apply(std::move(*nearby));
  if (auto previews = thumbnails_.poll()) apply(std::move(*previews));
  if (auto read = history_.poll()) apply(std::move(*read));
  if (auto preflight = merge_review_.poll()) apply(std::move(*preflight));
  if (auto shared = sharing_.poll(sheets_.sheet())) apply(std::move(*shared));
  if (auto done = remote_.poll()) apply(std::move(*done));
  if (auto pasted = file_ops_.poll()) apply(std::move(*pasted));
  update_remote_view();
  if (search_.poll()) {
    if (auto stale = search_.take_stale_notice()) apply(Outcome::said(std::move(*stale)));
  }
  if (search_field_.poll()) state_.request_redraw();
}

void FileExplorerWidget::settle_background() {
  navigation_.wait_idle();
  sharing_.wait_idle();
  while (navigation_.opening() || sharing_.busy())
    poll_background();
  nearby_.settle([this](Outcome outcome) { apply(std::move(outcome)); });
  // A finished history read may start the next one (a restore reads the timeline again).
  merge_review_.wait_idle();
  while (auto preflight = merge_review_.poll())
    apply(std::move(*preflight));
  for (bool took = true; took;) {
    history_.wait_idle();
    took = false;
    while (auto read = history_.poll()) {
      apply(std::move(*read));
      took = true;
    }
  }
  remote_.wait_idle();
  while (auto done = remote_.poll())
    apply(std::move(*done));
  file_ops_.wait_idle();
  while (auto pasted = file_ops_.poll())
    apply(std::move(*pasted));
  update_remote_view();
  while (search_.reading()) {
    search_.wait_idle();
    poll_background();
  }
  while (search_field_.querying()) {
    search_field_.wait_idle();
    poll_background();
  }
}

bool FileExplorerWidget::settle_thumbnails(std::chrono::milliseconds limit) {
  const bool idle = thumbnails_.wait_idle(limit);
  poll_background();
  return idle;
}

}  // namespace files::app
