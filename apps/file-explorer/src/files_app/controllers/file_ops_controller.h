#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "command/explorer_command.h"
#include "fileops/file_clipboard.h"
#include "fileops/names.h"
#include "fileops/trash_commands.h"
#include "files_app/desktop_clipboard.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/background.h"

/// The window's file operations: the file clipboard, paste and drop, the Trash with its undo,
/// and creating folders and files. The engines do the work; this only hands them the selection
/// and the folder on view and reports what they did.
namespace files::app {

class FileOpsController {
 public:
  explicit FileOpsController(WindowContext& window,
                             DesktopClipboard desktop = DesktopClipboard::system())
      : state_(window.state()),
        commands_(window.commands()),
        completions_(window.completions()),
        desktop_(std::move(desktop)) {}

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
  /// Pastes and answers with every failure's reason; the status line stays quiet. Nullopt
  /// while another application's clipboard is being read: the action completes afterwards.
  std::optional<std::expected<void, std::string>> paste_for_action(
      vask_actions::RequestHandle handle);

  /// Finishes a Paste that waited for another application's clipboard, once it was read.
  std::optional<Outcome> poll();
  /// Blocks until the clipboard read is done (tests).
  void wait_idle() const { reading_.wait_idle(); }

  const fileops::FileClipboard& clipboard() const { return clipboard_; }
  /// Uses another desktop clipboard from now on (tests).
  void use_desktop_clipboard(DesktopClipboard desktop) { desktop_ = std::move(desktop); }
  const std::optional<fileops::TrashUndo>& trash_undo() const { return trash_undo_; }
  /// Offers `undo` as the last move to the Trash (screenshots).
  void record_trash_undo(fileops::TrashUndo undo) { trash_undo_ = std::move(undo); }

 private:
  Outcome copy_or_cut(fileops::ClipboardMode mode);
  /// A Paste that waits for another application's clipboard: the folder it pastes into, and
  /// the action that asked for it.
  struct WaitingPaste {
    std::filesystem::path folder;
    std::optional<vask_actions::RequestHandle> action;
    /// Pasted into the remote view: the files are sent up, not copied here.
    bool into_remote = false;
  };
  /// Reads another application's clipboard for a Paste into the folder on view: what was read
  /// at once, or nullopt when the read went to a worker (`poll` finishes the Paste).
  std::optional<ForeignClipboard> read_desktop(std::optional<vask_actions::RequestHandle> action,
                                               bool into_remote = false);
  /// Makes the files another application's clipboard named, if it named any, the window's own
  /// clipboard: how many of them were skipped.
  std::size_t adopt_files(ForeignClipboard& read);
  /// Sends the clipboard read for a Paste in the remote view up into the remote folder.
  Outcome upload_read(ForeignClipboard read);
  /// Pastes into `folder` the files another application's clipboard held or, when it named
  /// none, the window's own clipboard: what the status line says, and the action's answer.
  std::pair<Outcome, vask_actions::Completion> paste_read(ForeignClipboard read,
                                                          const std::filesystem::path& folder);
  /// Pastes the clipboard into `folder`; a cut clipboard that shrank is offered again.
  std::optional<fileops::PasteReport> paste_into(const std::filesystem::path& folder);
  Outcome run_trash(fileops::TrashOutcome outcome);
  /// A new folder or file: listed, selected, its name field open, the creation reported.
  Outcome show_created(const std::expected<fileops::Created, std::string>& created);
  void select_path(const std::filesystem::path& path);

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  vask_actions::CompletionSlot& completions_;
  DesktopClipboard desktop_;
  fileops::FileClipboard clipboard_;
  vask_ui::background::BackgroundJobs<ForeignClipboard> reading_;
  std::optional<WaitingPaste> waiting_;
  std::optional<fileops::TrashUndo> trash_undo_;
};

}  // namespace files::app
