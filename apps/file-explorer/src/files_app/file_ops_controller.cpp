/*
 * Carries out the clipboard, paste, drop, create, rename and trash commands against the disk
 * through the fileops library. Each handler calls a fileops function, refreshes state_ when the
 * disk may have changed, and returns an Outcome with a notice, a failure or a sheet. The window's
 * clipboard_ is published to desktop_ on copy and cut, and before any paste a clipboard from
 * another application replaces it. trash_undo_ is passed to every trash operation, so UndoTrash
 * can reverse what they recorded. The *_action methods report errors as std::expected and set the
 * notice themselves instead of returning an Outcome.
 */
#include "files_app/file_ops_controller.h"

#include "fileops/templates.h"
#include "fileops/trash.h"
#include "i18n/i18n.h"

namespace files::app {

namespace cmd = command;

Outcome FileOpsController::copy_or_cut(fileops::ClipboardMode mode) {
  // An empty selection empties the clipboard, so Paste is no longer offered for items the user
  // no longer sees selected.
  std::string status = fileops::put_on_clipboard(clipboard_, state_.selected_paths(), mode);
  desktop_.publish(clipboard_);
  return Outcome::said(std::move(status));
}

// Returns how many foreign items were skipped, and 0 with clipboard_ untouched when no other
// application has offered files.
std::size_t FileOpsController::take_desktop_files() {
  // The window's own clipboard holds unless another application copied files since.
  auto foreign = desktop_.foreign_files();
  if (!foreign) return 0;
  clipboard_ = fileops::FileClipboard{std::move(foreign->paths), foreign->cut};
  return foreign->skipped;
}

std::optional<fileops::PasteReport> FileOpsController::paste_here() {
  auto report = fileops::paste(clipboard_, state_.current_folder());
  // When nothing was pasted, the folder is not refreshed and the clipboard is not republished.
  if (!report) return report;
  // What was cut and moved is gone: other applications must no longer be offered it either.
  if (clipboard_.cut) desktop_.publish(clipboard_);
  state_.refresh();
  return report;
}

Outcome FileOpsController::handle(const cmd::CopySelection&) {
  return copy_or_cut(fileops::ClipboardMode::Copy);
}

Outcome FileOpsController::handle(const cmd::CutSelection&) {
  return copy_or_cut(fileops::ClipboardMode::Cut);
}

Outcome FileOpsController::handle(const cmd::Paste&) {
  const std::size_t skipped = take_desktop_files();
  auto report = paste_here();
  // Even when nothing was pasted, skipped foreign items are still reported, for example 2 skipped
  // items produce a skipped-only notice.
  if (!report)
    return skipped > 0 ? Outcome::said(fileops::with_skipped("", skipped)) : Outcome::none();
  return Outcome::said(fileops::with_skipped(fileops::paste_status(*report), skipped));
}

Outcome FileOpsController::handle(const cmd::PasteIntoRemote&) {
  const std::size_t skipped = take_desktop_files();
  if (clipboard_.empty()) {
    return skipped > 0 ? Outcome::said(fileops::with_skipped("", skipped)) : Outcome::none();
  }
  // The upload is queued rather than run here, so it happens as a later command in the same drain.
  commands_->push(cmd::UploadToRemote{clipboard_.paths});
  return Outcome::none();
}

Outcome FileOpsController::handle(const cmd::DropItems& c) {
  auto report = fileops::drop_move(c.paths, c.destination);
  // The folder is refreshed only when the drop report says the listing changed.
  if (report.refresh()) state_.refresh();
  return Outcome::said(report.status);
}

Outcome FileOpsController::handle(const cmd::NewFolder&) {
  return show_created(fileops::new_folder(state_.current_folder()));
}

Outcome FileOpsController::handle(const cmd::NewFromTemplate& c) {
  return show_created(fileops::new_from_template(c.template_path, state_.current_folder()));
}

// The refresh comes before RenameCreated is queued, so the new item is in the listing when rename
// starts on it.
Outcome FileOpsController::show_created(
    const std::expected<fileops::Created, std::string>& created) {
  if (!created) return Outcome::failed(created.error());
  state_.refresh();
  commands_->push(cmd::RenameCreated{created->path});
  return Outcome::said(created->status);
}

// The refresh happens before returning in every branch; a failure with a status becomes a failure,
// a status alone becomes a notice, and with no status the result is done only if something
// changed.
Outcome FileOpsController::run_trash(fileops::TrashOutcome outcome) {
  if (outcome.refresh) state_.refresh();
  if (outcome.failed && outcome.status) return Outcome::failed(*outcome.status);
  if (outcome.status) return Outcome::said(*outcome.status);
  return outcome.refresh ? Outcome::done() : Outcome::none();
}

Outcome FileOpsController::handle(const cmd::DeleteSelection&) {
  auto paths = state_.selected_paths();
  auto trash = fileops::Trash::home();
  // With nothing selected or no home trash, the command does nothing.
  if (paths.empty() || !trash) return Outcome::none();
  if (fileops::is_trash_folder(*trash, state_.current_folder())) {
    // Items already in the Trash are deleted for good, and only after a confirmation.
    auto confirmation = fileops::permanent_delete_confirmation(paths.size());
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
  auto request = fileops::empty_trash_request(state_.entries().size());
  // The status from the request is always set as the notice, and a confirmation sheet is added
  // only when the request carries one.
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
  // The selection stays as it was when the path is not in the current listing.
  if (auto index = state_.index_of(path)) state_.selection().select_only(*index);
}

std::expected<void, std::string> FileOpsController::create_folder(const std::string& name) {
  auto created = fileops::create_folder(state_.current_folder(), name);
  if (!created) return std::unexpected(std::move(created.error()));
  // Refreshing first lets select_path find the created folder's index in the new listing.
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
  select_path(*renamed);
  state_.set_notice(i18n::t("files-renamed"));
  return {};
}

std::expected<void, std::string> FileOpsController::paste_for_action() {
  (void)take_desktop_files();
  return fileops::paste_action_result(paste_here());
}

}  // namespace files::app
