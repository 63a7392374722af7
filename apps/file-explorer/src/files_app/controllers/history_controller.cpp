/*
 * Opens and closes the version-history screen for the selected file and runs its restores and
 * conflict resolutions. `open` builds a fresh HistorySession for the target that `source_`
 * follows. `view_` draws the session and turns input into commands pushed onto the queue.
 * `pending_` holds the path of the restore or resolution in flight and refuses another until
 * `poll` delivers its result: resolutions run on `resolutions_`, restores inside the session. A
 * hidden session whose restore is still running is kept, and `release_if_closed` drops it once
 * that restore ends.
 */
#include "files_app/controllers/history_controller.h"

#include "history/conflict_resolution.h"
#include "history/history_texts.h"
#include "i18n/i18n.h"
#include "vask_ui/clock.h"

namespace files::app {

using Kind = collab_types::RestoreOperationV1::Kind;

HistoryController::HistoryController(WindowContext& window)
    : state_(window.state()),
      commands_(window.commands()),
      window_(window),
      source_(window.config().history_transports ? window.config().history_transports
                                                 : history::xattr_transport_factory()),
      actions_(window.completions()) {
  view_.set_names(window.key_names());
}

void HistoryController::sync_target() {
  source_.follow(state_.primary_entry());
}

Outcome HistoryController::open(std::optional<std::string> version) {
  // Re-follows the primary entry on every open, so the screen reads the file selected now.
  sync_target();
  // No target means no file with history is selected.
  if (!source_.target()) return Outcome::failed(i18n::t("files-select-file-with-history"));
  window_.close_sheet();
  // A hidden session whose restore still runs keeps the pending slot until its result; the
  // screen opened now reads through the new target.
  session_ = std::make_unique<history::HistorySession>(*source_.target());
  if (version) session_->prefer(std::move(*version));
  session_->load_first_page();
  shown_ = true;
  view_.set_session(session_.get());
  return Outcome::done();
}

Outcome HistoryController::handle(const command::ShowVersionHistory&) {
  return open(std::nullopt);
}

Outcome HistoryController::handle(const command::RestorePreviousVersion& c) {
  return open(c.version);
}

Outcome HistoryController::handle(const command::CloseVersionHistory&) {
  // Closing a screen that is not shown changes nothing.
  if (!shown_) return Outcome::none();
  shown_ = false;
  view_.set_session(nullptr);
  release_if_closed();
  return Outcome::done();
}

void HistoryController::release_if_closed() {
  // The session is released only when it is hidden and not restoring; otherwise `poll` calls this
  // again after each update.
  if (!shown_ && session_ && !session_->restoring()) session_.reset();
}

Outcome HistoryController::handle(const command::RunHistoryRestore& c) {
  if (!is_open()) return Outcome::none();
  // Allows one change at a time: `pending_` covers both restores and resolutions.
  if (pending_) return Outcome::failed(i18n::t("files-history-change-pending"));
  // Undo and Redo map to their own kinds; any other step is a Restore.
  const Kind kind = c.step == command::HistoryStep::Undo   ? Kind::Undo
                    : c.step == command::HistoryStep::Redo ? Kind::Redo
                                                           : Kind::Restore;
  // If the session refuses to start, `pending_` stays unset and nothing is said.
  if (!session_->start_restore(kind)) return Outcome::none();
  pending_ = session_->target().path;
  return Outcome::said(i18n::t("files-restoring-version"));
}

Outcome HistoryController::finished(const history::RestoreFinished& done) {
  pending_.reset();
  const std::string text = history::restore_outcome_text(done.kind, done.outcome);
  // The file's content and its history projection changed: the folder is listed again.
  state_.recheck(vask_ui::ui_clock::now(), false, false);
  // The same text is shown either way; `restore_failed` only decides whether it is a failure.
  if (history::restore_failed(done.outcome)) return Outcome::failed(text);
  return Outcome::said(text);
}

namespace {

/// What the window says while a resolution runs.
std::string_view progress_id(collab_types::ConflictStrategy strategy) {
  // Merge, and any value outside the listed cases, leaves the switch and gets the merging text.
  switch (strategy) {
    case collab_types::ConflictStrategy::KeepCurrent:
      return "files-keeping-current";
    case collab_types::ConflictStrategy::UseOther:
      return "files-applying-other";
    case collab_types::ConflictStrategy::KeepBoth:
      return "files-strategy-keep-both";
    case collab_types::ConflictStrategy::Merge:
      break;
  }
  return "files-merging-versions";
}

}  // namespace

Outcome HistoryController::handle(const command::ResolveConflict& c) {
  if (pending_) return Outcome::failed(i18n::t("files-history-change-pending"));
  const model::FileEntry* entry = state_.primary_entry();
  // A missing entry, or one without history, fails before `pending_` is set.
  if (entry == nullptr || !entry->history)
    return Outcome::failed(i18n::t("files-select-file-with-history"));
  pending_ = entry->path;
  // Kept for `resolved`, which uses it on success and clears it on failure.
  success_ = i18n::t("files-conflict-resolved-signed");
  if (c.action_handle) {
    const vask_actions::RequestHandle handle{*c.action_handle};
    // The handle is remembered only when `begin` accepts it; otherwise this resolution answers no
    // action.
    if (actions_.begin(handle)) waiting_action_ = handle;
  }
  // The path and control are captured by value, so the worker does not depend on the entry
  // pointer.
  resolutions_.start([path = entry->path,
                      control = collab_types::HistoryControlV1{c.conflict, c.strategy, c.version}] {
    return history::write_resolution(path, control);
  });
  return Outcome::said(i18n::t(progress_id(c.strategy)));
}

void HistoryController::complete_action(const std::optional<std::string>& failure) {
  // Only the request that started this resolution is answered: another pending operation
  // (a one-time link, a nearby send) keeps waiting for its own result.
  if (!waiting_action_) return;
  waiting_action_.reset();
  if (failure) {
    actions_.finish(vask_actions::ActionFailed{*failure, "files.history_failed"});
  } else {
    actions_.finish(vask_actions::ActionCompleted{});
  }
}

Outcome HistoryController::resolved(std::optional<std::string> failure) {
  // Clears `pending_` and closes any sheet before the action is answered, whatever the result.
  pending_.reset();
  window_.close_sheet();
  complete_action(failure);
  if (failure) {
    success_.reset();
    return Outcome::failed(std::move(*failure));
  }
  // The history projection changed with the resolution: the folder is listed again.
  state_.recheck(vask_ui::ui_clock::now(), false, false);
  return Outcome::said(
      std::exchange(success_, std::nullopt).value_or(i18n::t("files-history-change-saved")));
}

std::optional<Outcome> HistoryController::poll() {
  // Resolutions are checked first, and each call returns one result, so a session update waits for
  // the next poll.
  if (auto failure = resolutions_.take()) return resolved(std::move(*failure));
  if (!session_) return std::nullopt;
  auto update = session_->poll();
  if (!update) return std::nullopt;
  // A session update without a restore still returns done.
  std::optional<Outcome> outcome = Outcome::done();
  if (update->restore) outcome = finished(*update->restore);
  // After any session update, a hidden session whose restore has ended is released here.
  release_if_closed();
  return outcome;
}

void HistoryController::wait_idle() const {
  // Waits for the resolution worker first, then the session's own work.
  resolutions_.wait_idle();
  if (session_) session_->wait_idle();
}

void HistoryController::sync(const vask_ui::FrameContext& frame) {
  if (!is_open()) return;
  // The file's conflicts as the folder listing last read them: it is read again after every
  // history change.
  const auto index = state_.index_of(session_->target().path);
  // The target may no longer be listed; the view then gets null history and a null hash.
  const model::FileEntry* entry = index ? &state_.entries()[*index] : nullptr;
  view_.set_file(entry != nullptr ? entry->history.get() : nullptr,
                 entry != nullptr ? entry->content_hash.get() : nullptr);
  view_.sync(frame);
}

void HistoryController::layout(vask_ui::Rect root) {
  if (is_open()) view_.layout(root);
}

void HistoryController::draw(vask_ui::Canvas& canvas) const {
  if (is_open()) view_.draw(canvas);
}

void HistoryController::post_requests() {
  // Takes at most one request per call; every input path calls this after the view has handled the
  // input.
  auto request = view_.take_request();
  if (!request) return;
  switch (*request) {
    case history::ViewRequest::Close:
      commands_->push(command::CloseVersionHistory{});
      break;
    case history::ViewRequest::Restore:
      commands_->push(command::RunHistoryRestore{command::HistoryStep::Restore});
      break;
    case history::ViewRequest::Undo:
      commands_->push(command::RunHistoryRestore{command::HistoryStep::Undo});
      break;
    case history::ViewRequest::Redo:
      commands_->push(command::RunHistoryRestore{command::HistoryStep::Redo});
      break;
  }
}

vask_ui::EventResult HistoryController::route(const vask_ui::Event& event) {
  const auto result = view_.handle_event(event);
  // Requests raised by the event are queued before the result returns, whatever that result is.
  post_requests();
  return result;
}

bool HistoryController::perform_semantic_action(const vask_ui::SemanticAction& action) {
  // When the screen is closed or the view does not take the action, returns false without posting
  // anything.
  if (!is_open() || !view_.perform_semantic_action(action)) return false;
  post_requests();
  return true;
}

bool HistoryController::take_control_invocation(const vask_ui::ControlInvocation& invocation) {
  if (!is_open() || !view_.take_control_invocation(invocation)) return false;
  post_requests();
  return true;
}

}  // namespace files::app
