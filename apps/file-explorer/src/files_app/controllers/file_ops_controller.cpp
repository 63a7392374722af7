/*
 * Carries out the window's clipboard, paste, drop, creation and Trash commands by calling the
 * fileops engines with the selection and the folder on view, then turning their reports into
 * Outcomes. A Paste first reads the desktop clipboard through `desktop_`. An answer that is ready
 * at once is pasted immediately; otherwise the read runs on `reading_`, and `waiting_` holds the
 * destination folder, the requesting action and the remote flag until `poll` takes the result.
 * While `reading_` is busy, a second Paste only says that the read is still going on. The Trash
 * commands share `trash_undo_`, which holds the last move that can be undone.
 */
#include "files_app/controllers/file_ops_controller.h"

#include "fileops/templates.h"
#include "fileops/trash.h"
#include "files_app/action_dispatch.h"
#include "i18n/i18n.h"

namespace files::app {

namespace cmd = command;
namespace va = vask_actions;

namespace {

// The action's answer when the clipboard's owner never handed it over.
constexpr std::string_view kNoAnswer = "the application holding the clipboard did not answer";

// With no report, a nonzero skipped count is still reported; with no report and nothing skipped,
// the status line says nothing.
Outcome paste_outcome(const std::optional<fileops::PasteReport>& report, std::size_t skipped) {
  if (!report)
    return skipped > 0 ? Outcome::said(fileops::with_skipped("", skipped)) : Outcome::none();
  return Outcome::said(fileops::with_skipped(fileops::paste_status(*report), skipped));
}

}  // namespace

Outcome FileOpsController::copy_or_cut(fileops::ClipboardMode mode) {
  // An empty selection empties the clipboard, so Paste is no longer offered for items the user
  // no longer sees selected.
  std::string status = fileops::put_on_clipboard(clipboard_, state_.selected_paths(), mode);
  // The new clipboard is published to the desktop on every copy or cut, so other applications are
  // offered the same files.
  desktop_.publish(clipboard_);
  return Outcome::said(std::move(status));
}

std::optional<fileops::PasteReport> FileOpsController::paste_into(
    const std::filesystem::path& folder) {
  auto report = fileops::paste(clipboard_, folder);
  // With no report, nothing is published and the folder is not refreshed.
  if (!report) return report;
  // What was cut and moved is gone: other applications must no longer be offered it either.
  if (clipboard_.cut) desktop_.publish(clipboard_);
  state_.refresh();
  return report;
}

std::optional<ForeignClipboard> FileOpsController::read_desktop(
    std::optional<va::RequestHandle> action, bool into_remote) {
  // `read_foreign` gives either a ForeignClipboard ready now or, as its second alternative, the
  // work that `reading_` runs on a worker.
  ForeignRead read = desktop_.read_foreign();
  if (auto* now = std::get_if<ForeignClipboard>(&read)) return std::move(*now);
  // The action answers once the read is done; meanwhile the action entry takes no other.
  if (action) (void)completions_.begin(*action);
  // Stores the folder on view at the time of the request, so a read that finishes after the user
  // has moved elsewhere still pastes where it was asked.
  waiting_ = WaitingPaste{state_.current_folder(), action, into_remote};
  // `poll` dereferences `waiting_` whenever `reading_` yields a result; it relies on `waiting_`
  // being set here before the read starts.
  reading_.start(std::get<1>(std::move(read)));
  return std::nullopt;
}

std::size_t FileOpsController::adopt_files(ForeignClipboard& read) {
  // The window's own clipboard holds unless another application copied files since.
  if (!read.files) return 0;
  // Replaces the window's clipboard wholesale with the read paths and cut flag.
  clipboard_ = fileops::FileClipboard{std::move(read.files->paths), read.files->cut};
  return read.files->skipped;
}

Outcome FileOpsController::upload_read(ForeignClipboard read) {
  // An owner that never answered fails before anything is adopted, so the window's clipboard stays
  // as it was.
  if (read.no_answer) return Outcome::failed(i18n::t("files-clipboard-no-answer"));
  const std::size_t skipped = adopt_files(read);
  if (clipboard_.empty()) {
    return skipped > 0 ? Outcome::said(fileops::with_skipped("", skipped)) : Outcome::none();
  }
  // The command carries a copy of the paths; the clipboard keeps its contents and cut flag.
  commands_->push(cmd::UploadToRemote{clipboard_.paths});
  return Outcome::none();
}

std::pair<Outcome, va::Completion> FileOpsController::paste_read(
    ForeignClipboard read, const std::filesystem::path& folder) {
  // A failure goes to two places: the status line gets the translated text, and the action gets
  // the fixed `kNoAnswer` text.
  if (read.no_answer) {
    return {Outcome::failed(i18n::t("files-clipboard-no-answer")),
            va::ActionFailed{std::string(kNoAnswer), ""}};
  }
  const std::size_t skipped = adopt_files(read);
  const auto report = paste_into(folder);
  // The report's error, if there is one, becomes the ActionFailed text; otherwise the action
  // completes.
  auto answer = fileops::paste_action_result(report);
  return {paste_outcome(report, skipped),
          answer ? va::Completion{va::ActionCompleted{}}
                 : va::Completion{va::ActionFailed{std::move(answer.error()), ""}}};
}

Outcome FileOpsController::handle(const cmd::CopySelection&) {
  return copy_or_cut(fileops::ClipboardMode::Copy);
}

Outcome FileOpsController::handle(const cmd::CutSelection&) {
  return copy_or_cut(fileops::ClipboardMode::Cut);
}

Outcome FileOpsController::handle(const cmd::Paste&) {
  // The application holding the clipboard is asked on a worker: the window goes on drawing
  // while it answers, and a second Paste meanwhile only says what is going on.
  if (reading_.busy()) return Outcome::said(i18n::t("files-clipboard-reading"));
  // Nullopt means the read went to a worker, and `poll` finishes the Paste later.
  auto read = read_desktop(std::nullopt);
  if (!read) return Outcome::said(i18n::t("files-clipboard-reading"));
  // Only the status-line outcome is kept: no action asked for this Paste, so its completion is
  // dropped.
  return paste_read(std::move(*read), state_.current_folder()).first;
}

// Returns at most one finished read per call. A remote paste is sent up; a paste asked for by an
// action answers through `completions_` and returns done; a plain Paste returns its status.
std::optional<Outcome> FileOpsController::poll() {
  std::optional<ForeignClipboard> read = reading_.take();
  if (!read) return std::nullopt;
  const WaitingPaste paste = std::move(*waiting_);
  waiting_.reset();
  if (paste.into_remote) return upload_read(std::move(*read));
  auto [outcome, completion] = paste_read(std::move(*read), paste.folder);
  if (!paste.action) return outcome;
  // An action's paste answers its client, not on the status line.
  (void)completions_.finish(std::move(completion));
  return Outcome::done();
}

Outcome FileOpsController::handle(const cmd::PasteIntoRemote&) {
  // Read like a Paste into a local folder, then sent up instead of copied.
  if (reading_.busy()) return Outcome::said(i18n::t("files-clipboard-reading"));
  // Passing `into_remote` makes `poll` send a deferred result to `upload_read` too.
  auto read = read_desktop(std::nullopt, /*into_remote=*/true);
  if (!read) return Outcome::said(i18n::t("files-clipboard-reading"));
  return upload_read(std::move(*read));
}

Outcome FileOpsController::handle(const cmd::DropItems& c) {
  // DropItems always moves, as the window's own items do inside it.
  auto report = fileops::drop_move(c.paths, c.destination);
  if (report.refresh()) state_.refresh();
  return Outcome::said(report.status);
}

Outcome FileOpsController::handle(const cmd::NewFolder&) {
  return show_created(fileops::new_folder(state_.current_folder()));
}

Outcome FileOpsController::handle(const cmd::NewFromTemplate& c) {
  return show_created(fileops::new_from_template(c.template_path, state_.current_folder()));
}

Outcome FileOpsController::show_created(
    const std::expected<fileops::Created, std::string>& created) {
  // On failure, the engine's text is returned and no rename is queued.
  if (!created) return Outcome::failed(created.error());
  state_.refresh();
  // The listing is refreshed before RenameCreated is queued for the new path, so the name field
  // opens on an item already listed.
  commands_->push(cmd::RenameCreated{created->path});
  return Outcome::said(created->status);
}

Outcome FileOpsController::run_trash(fileops::TrashOutcome outcome) {
  // Refreshes first, whatever the status. A failure with text fails, other text is said, and with
  // no text a refresh gives done while no refresh gives none.
  if (outcome.refresh) state_.refresh();
  if (outcome.failed && outcome.status) return Outcome::failed(*outcome.status);
  if (outcome.status) return Outcome::said(*outcome.status);
  return outcome.refresh ? Outcome::done() : Outcome::none();
}

Outcome FileOpsController::handle(const cmd::DeleteSelection&) {
  auto paths = state_.selected_paths();
  auto trash = fileops::Trash::home();
  // An empty selection or a missing home Trash does nothing, silently.
  if (paths.empty() || !trash) return Outcome::none();
  if (fileops::is_trash_folder(*trash, state_.current_folder())) {
    // Items already in the Trash are deleted for good, and only after a confirmation.
    auto confirmation = fileops::permanent_delete_confirmation(paths.size());
    // The paths move into the PermanentDeleteAction carried by the sheet; nothing is deleted here.
    return Outcome::show(Sheet{confirmation.title, confirmation.summary, confirmation.details,
                               PermanentDeleteAction{std::move(paths)}});
  }
  return run_trash(fileops::move_to_trash(*trash, paths, trash_undo_));
}

Outcome FileOpsController::handle(const cmd::UndoTrash&) {
  auto trash = fileops::Trash::home();
  return trash ? run_trash(fileops::undo_trash(*trash, trash_undo_)) : Outcome::none();
}

Outcome FileOpsController::handle(const cmd::RestoreSelection&) {
  auto trash = fileops::Trash::home();
  if (!trash) return Outcome::none();
  return run_trash(fileops::restore_selection(*trash, state_.selected_paths(), trash_undo_));
}

Outcome FileOpsController::handle(const cmd::ConfirmEmptyTrash&) {
  // The request is sized by the number of entries listed in the folder on view.
  auto request = fileops::empty_trash_request(state_.entries().size());
  // Starts from done so the notice and, when a confirmation is needed, the sheet can be shown
  // together.
  Outcome outcome = Outcome::done();
  outcome.notice = request.status;
  if (request.confirmation) {
    outcome.sheet = Sheet{request.confirmation->title, request.confirmation->summary,
                          request.confirmation->details, EmptyTrashAction{}};
  }
  return outcome;
}

Outcome FileOpsController::handle(const cmd::PurgePaths& c) {
  auto trash = fileops::Trash::home();
  return trash ? run_trash(fileops::purge_paths(*trash, c.paths, trash_undo_)) : Outcome::none();
}

Outcome FileOpsController::handle(const cmd::EmptyTrash&) {
  auto trash = fileops::Trash::home();
  return trash ? run_trash(fileops::empty_trash(*trash, trash_undo_)) : Outcome::none();
}

void FileOpsController::select_path(const std::filesystem::path& path) {
  // A path missing from the listing leaves the selection unchanged.
  if (auto index = state_.index_of(path)) state_.selection().select_only(*index);
}

std::expected<void, std::string> FileOpsController::create_folder(const std::string& name) {
  auto created = fileops::create_folder(state_.current_folder(), name);
  if (!created) return std::unexpected(std::move(created.error()));
  // The refresh comes before `select_path`, so the new folder can be found by `index_of`; success
  // is reported as a notice, not as an Outcome.
  state_.refresh();
  select_path(*created);
  state_.set_notice(i18n::t("files-created-folder"));
  return {};
}

std::expected<void, std::string> FileOpsController::create_from_template(
    const std::filesystem::path& path) {
  auto created = fileops::new_from_template_action(path, state_.current_folder());
  if (!created) return std::unexpected(std::move(created.error()));
  state_.refresh();
  select_path(*created);
  state_.set_notice(i18n::t("files-created-file"));
  return {};
}

std::expected<void, std::string> FileOpsController::rename(const std::filesystem::path& path,
                                                           const std::string& new_name) {
  auto renamed = fileops::rename_action(path, new_name);
  if (!renamed) return std::unexpected(std::move(renamed.error()));
  state_.refresh();
  // Selects the path that `rename_action` returns, which is the item under its new name.
  select_path(*renamed);
  state_.set_notice(i18n::t("files-renamed"));
  return {};
}

std::optional<std::expected<void, std::string>> FileOpsController::paste_for_action(
    va::RequestHandle handle) {
  // With a read already running, the action is answered at once with `kStillRunning` instead of
  // waiting.
  if (reading_.busy()) return std::unexpected(std::string(dispatch::kStillRunning));
  auto read = read_desktop(handle);
  // A deferred read began the handle in `read_desktop`, so `poll` answers the action later.
  if (!read) return std::nullopt;
  // Only the completion is used; the status outcome is dropped, so the status line stays quiet.
  va::Completion answer = paste_read(std::move(*read), state_.current_folder()).second;
  if (auto* failed = std::get_if<va::ActionFailed>(&answer)) {
    return std::unexpected(std::move(failed->text));
  }
  return std::expected<void, std::string>{};
}

}  // namespace files::app
