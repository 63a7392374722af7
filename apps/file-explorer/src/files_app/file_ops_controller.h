#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "command/explorer_command.h"
#include "fileops/file_clipboard.h"
#include "fileops/names.h"
#include "fileops/trash_commands.h"
#include "files_app/desktop_clipboard.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"

/// The window's file operations: the file clipboard, paste and drop, the Trash with its undo,
/// and creating folders and files. The engines do the work; this only hands them the selection
/// and the folder on view and reports what they did.
namespace files::app {

class FileOpsController {
 public:
  FileOpsController(ExplorerState& state, command::CommandQueueHandle commands,
                    DesktopClipboard desktop = DesktopClipboard::system())
      : state_(state), commands_(std::move(commands)), desktop_(std::move(desktop)) {}

  Outcome handle(const command::CopySelection&);
  Outcome handle(const command::CutSelection&);
  Outcome handle(const command::Paste&);
  /// Hands the clipboard's files to the remote view as an upload; the clipboard stays as it is
  /// (uploading copies, even what was cut).
  Outcome handle(const command::PasteIntoRemote&);
  Outcome handle(const command::DropItems& c);
  Outcome handle(const command::NewFolder&);
  Outcome handle(const command::NewFromTemplate& c);
  Outcome handle(const command::DeleteSelection&);
  Outcome handle(const command::UndoTrash&);
  Outcome handle(const command::RestoreSelection&);
  Outcome handle(const command::ConfirmEmptyTrash&);
  Outcome handle(const command::PurgePaths& c);
  Outcome handle(const command::EmptyTrash&);

  // The semantic actions' forms, which answer with the failure's text and select what they made.
  std::expected<void, std::string> create_folder(const std::string& name);
  std::expected<void, std::string> create_from_template(const std::filesystem::path& path);
  std::expected<void, std::string> rename(const std::filesystem::path& path,
                                          const std::string& new_name);
  /// Pastes and answers with every failure's reason; the status line stays quiet.
  std::expected<void, std::string> paste_for_action();

  const fileops::FileClipboard& clipboard() const { return clipboard_; }
  /// Uses another desktop clipboard from now on (tests).
  void use_desktop_clipboard(DesktopClipboard desktop) { desktop_ = std::move(desktop); }
  const std::optional<fileops::TrashUndo>& trash_undo() const { return trash_undo_; }
  /// Offers `undo` as the last move to the Trash (screenshots).
  void record_trash_undo(fileops::TrashUndo undo) { trash_undo_ = std::move(undo); }

 private:
  Outcome copy_or_cut(fileops::ClipboardMode mode);
  /// Takes over the files another application put on the desktop's clipboard, when it did;
  /// returns how many of its items were left out.
  std::size_t take_desktop_files();
  /// Pastes the clipboard into the folder on view; a cut clipboard that shrank is offered again.
  std::optional<fileops::PasteReport> paste_here();
  Outcome run_trash(fileops::TrashOutcome outcome);
  /// A new folder or file: listed, selected, its name field open, the creation reported.
  Outcome show_created(const std::expected<fileops::Created, std::string>& created);
  void select_path(const std::filesystem::path& path);

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  DesktopClipboard desktop_;
  fileops::FileClipboard clipboard_;
  std::optional<fileops::TrashUndo> trash_undo_;
};

}  // namespace files::app
