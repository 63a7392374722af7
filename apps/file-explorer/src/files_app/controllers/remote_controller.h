#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/remote_guard.h"
#include "files_app/window_context.h"
#include "path_bar/crumbs.h"
#include "remote/operations.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/background.h"
#include "vask_ui/dnd.h"
#include "views/remote_view/remote_folder_view.h"

/// Remote accounts in the window: the account view, the remote folder view's state, the guard
/// and the one remote worker. Every remote operation runs there, one at a time; its result comes
/// back on the background poll.
namespace files::app {

using views::RemoteView;

class RemoteController {
 public:
  /// Works with the accounts, bounds and folders of the window's configuration; downloads go to
  /// the user's Downloads folder when it names none.
  explicit RemoteController(WindowContext& window);

  Outcome handle(const command::BrowseRemote& c);
  Outcome handle(const command::CreateRemoteFolder& c);
  Outcome handle(const command::RenameRemoteEntry& c);
  Outcome handle(const command::ConfirmRemoteDelete& c);
  Outcome handle(const command::DeleteRemoteEntry& c);
  Outcome handle(const command::DownloadRemoteEntry& c);
  Outcome handle(const command::ShowRemoteAccount& c);
  /// Uploads into the folder on view, once it is listed; the view shows how far it has come.
  Outcome handle(const command::UploadToRemote& c);
  /// Stops the running operation: its worker notices within about a second and reports it as
  /// cancelled. Nothing happens when none runs (an automation client hears it did not apply).
  Outcome handle(const command::CancelRemoteOperation& c);

  /// Starts an operation the guard let through; with `action`, the operation belongs to that
  /// action request and completes it when the worker reports.
  Outcome start(remote::RemoteDavRequest request,
                std::optional<vask_actions::RequestHandle> action = std::nullopt);
  /// The worker's result, once, as an outcome for the window to show. While an upload runs, a
  /// poll also notices its progress (the view changes).
  std::optional<Outcome> poll();
  /// Waits for the worker (tests and screenshots only).
  void wait_idle() const { jobs_.wait_idle(); }

  /// Reads the account view from the desktop's store again.
  void reload_accounts();
  /// Replaces the account view for good: the store is not read again (screenshot scenarios).
  void use_accounts(std::vector<remote::RemoteAccount> accounts);
  /// What the guard and the catalog read.
  RemoteFacts facts() const;
  const std::vector<remote::RemoteAccount>& accounts() const { return accounts_; }

  /// Whether the window shows the remote folder view instead of the local folder.
  bool showing() const { return showing_; }
  const std::string& shown_account() const { return shown_account_; }
  /// Back to the local folder (the window opened one).
  void leave();
  RemoteView view() const;
  /// What the path bar shows while the remote view is on: the account and the folder.
  std::optional<path_bar::RemoteTrail> trail() const;
  /// Changes whenever what view() returns may have changed.
  std::uint64_t revision() const { return revision_; }

 private:
  /// Runs a click's request through the same guard as an action's.
  Outcome guarded(const std::vector<std::string>& words);
  Outcome finished(remote::RemoteResult result);
  void show_listing(const remote::RemoteDavRequest& request,
                    std::vector<remote::RemoteEntry> entries);

  ExplorerState& state_;
  vask_actions::CompletionSlot& completions_;
  remote::RemoteContext context_;
  vask_ui::background::BackgroundJobs<remote::RemoteResult> jobs_;
  std::optional<vask_actions::RequestHandle> action_;
  /// The running upload's progress, shared with its worker; the text last shown of it.
  std::shared_ptr<remote::UploadProgress> upload_;
  std::string upload_text_;
  /// The running operation's account and cancel flag, shared with its worker.
  std::string running_account_;
  std::shared_ptr<vask_net::http::CancelFlag> cancel_;

  std::vector<remote::RemoteAccount> accounts_;
  bool accounts_given_ = false;
  std::optional<RemoteLocation> listing_;
  bool showing_ = false;
  std::string shown_account_;
  std::string shown_folder_;
  RemoteView::Phase phase_ = RemoteView::Phase::Loading;
  std::string view_error_;
  std::uint64_t revision_ = 0;
};

/// The local files of a drag from another application over the remote view (`view`), which
/// dropping there uploads; empty when the drag is elsewhere or names none.
std::vector<std::filesystem::path> remote_drop_files(const vask_ui::dnd::ExternalDrag& drag,
                                                     vask_ui::Rect view);

/// The account details sheet: "Remote account details" with the account's name, provider,
/// server, user name and status, and how to sign in again when it needs that (or `sign_in`).
Sheet remote_account_sheet(const remote::RemoteAccount& account, bool sign_in);

}  // namespace files::app
