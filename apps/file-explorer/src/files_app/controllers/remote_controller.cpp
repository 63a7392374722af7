/*
 * Runs the remote folder view and its operations. A click's words or an upload pass remote_guard
 * against the current facts(); start then hands the request to the single background worker, along
 * with a fresh cancel flag and, for uploads, a progress record it shares with the worker. poll
 * takes the worker's result once, and finished turns it into an outcome, updates the listing and
 * phase, and completes an automation action that owns the operation. revision_ goes up whenever
 * what view() returns may have changed, so a caller can redraw by comparing it. guarded and the
 * upload handler refuse a new operation while one runs or an action completion is pending.
 */
#include "files_app/controllers/remote_controller.h"

#include "fileops/uri_list.h"
#include "files_app/action_dispatch.h"
#include "i18n/i18n.h"
#include "sys/overloaded.h"
#include "sys/utf8.h"
#include "vask_actions/payload.h"

namespace files::app {

namespace va = vask_actions;
using remote::RemoteOperation;

namespace {

constexpr std::string_view kRunning = "Running remote file operation…";
constexpr std::string_view kSignIn =
    "Open Settings → External Accounts and choose Sign in again. Credentials stay in the system "
    "vault and are never shown to Files.";

/// Downloads go to the user's Downloads folder, else to one in the home folder.
remote::RemoteContext remote_context_of(const WindowConfig& config) {
  remote::RemoteContext context = config.remote;
  // A downloads folder set in the configuration wins; when neither a Downloads directory nor a
  // home is known, downloads stays empty.
  if (!context.downloads.empty()) return context;
  if (auto downloads = config.user_dirs.get(vask_ui::sysdirs::UserDirKind::Downloads)) {
    context.downloads = *downloads;
  } else if (auto home = config.user_home ? config.user_home : config.user_dirs.home()) {
    context.downloads = *home / "Downloads";
  }
  return context;
}

}  // namespace

RemoteController::RemoteController(WindowContext& window)
    : state_(window.state()),
      completions_(window.completions()),
      context_(remote_context_of(window.config())) {
  // Accounts are read at once, so the first command's guard already sees them.
  reload_accounts();
}

void RemoteController::reload_accounts() {
  // Once use_accounts has replaced the view, the store is never read again.
  if (accounts_given_) return;
  auto accounts = remote::load_account_view(context_);
  // An unchanged account list leaves revision_ alone, so nothing redraws.
  if (accounts == accounts_) return;
  accounts_ = std::move(accounts);
  ++revision_;
}

void RemoteController::use_accounts(std::vector<remote::RemoteAccount> accounts) {
  accounts_ = std::move(accounts);
  accounts_given_ = true;
  ++revision_;
}

RemoteFacts RemoteController::facts() const {
  // The running account is reported only while busy; running_account_ keeps its old value after
  // the worker finishes.
  return RemoteFacts{accounts_, listing_, jobs_.busy(), jobs_.busy() ? running_account_ : ""};
}

void RemoteController::leave() {
  if (!showing_) return;
  showing_ = false;
  ++revision_;
}

RemoteView RemoteController::view() const {
  RemoteView view{.account_id = shown_account_,
                  .folder = shown_folder_,
                  .phase = phase_,
                  .error = view_error_,
                  .busy = jobs_.busy(),
                  .cancelling = jobs_.busy() && cancel_ && cancel_->load()};
  // When the shown account has disappeared, the label stays unset.
  if (const remote::RemoteAccount* account = remote::find_account(accounts_, shown_account_))
    view.account_label = account->label;
  // Entries are shown only in the Listed phase; Loading and Failed show none, even if an older
  // listing exists.
  if (phase_ == RemoteView::Phase::Listed && listing_) view.entries = listing_->entries;
  if (upload_ && jobs_.busy()) view.progress = remote::upload_progress_text(*upload_);
  return view;
}

std::optional<path_bar::RemoteTrail> RemoteController::trail() const {
  if (!showing_) return std::nullopt;
  path_bar::RemoteTrail trail{.account_id = shown_account_, .folder = shown_folder_};
  const remote::RemoteAccount* account = remote::find_account(accounts_, shown_account_);
  // A vanished account still shows its id in the path bar.
  trail.account_label = account != nullptr ? account->label : shown_account_;
  return trail;
}

Outcome RemoteController::guarded(const std::vector<std::string>& words) {
  // A click waits for nothing either: what runs in the background is refused, not queued.
  if (completions_.pending()) return Outcome::failed(std::string(dispatch::kStillRunning));
  // Refused rather than queued, since one worker runs one operation at a time.
  if (jobs_.busy()) return Outcome::failed(std::string(kRemoteRunning));
  // The guard turns the words into a request or an error text, with the same checks an automation
  // action gets.
  auto request = remote_guard(facts(), words);
  if (!request) return Outcome::failed(request.error());
  return start(std::move(*request));
}

Outcome RemoteController::handle(const command::BrowseRemote& c) {
  return guarded({"browse", c.account_id, c.path});
}

Outcome RemoteController::handle(const command::CreateRemoteFolder& c) {
  // Create, rename, delete and download act on the shown account, not on an account named by the
  // command.
  return guarded({"create-folder", shown_account_, c.name});
}

Outcome RemoteController::handle(const command::RenameRemoteEntry& c) {
  return guarded({"rename", shown_account_, c.path, c.new_name});
}

Outcome RemoteController::handle(const command::ConfirmRemoteDelete& c) {
  // The entry points into the facts: they must outlive it.
  const RemoteFacts known = facts();
  // The entry is null when the path is not in the current listing, for example after a refresh
  // removed it.
  const remote::RemoteEntry* entry = known.entry(shown_account_, c.path);
  if (entry == nullptr) return Outcome::failed(std::string(kRemoteFileGone));
  return Outcome::show(
      Sheet{.title = "Delete “" + sys::visible_text(entry->name) + "” from the server?",
            .summary = sys::visible_text(entry->path),
            .details = {},
            .action = RemoteDeleteAction{c.path}});
}

Outcome RemoteController::handle(const command::DeleteRemoteEntry& c) {
  return guarded({"delete", shown_account_, c.path});
}

Outcome RemoteController::handle(const command::DownloadRemoteEntry& c) {
  return guarded({"download", shown_account_, c.path});
}

Outcome RemoteController::handle(const command::ShowRemoteAccount& c) {
  const remote::RemoteAccount* account = remote::find_account(accounts_, c.account_id);
  if (account == nullptr) return Outcome::failed(std::string(kRemoteAccountGone));
  return Outcome::show(remote_account_sheet(*account, c.sign_in));
}

Outcome RemoteController::handle(const command::UploadToRemote& c) {
  if (!showing_ || phase_ != RemoteView::Phase::Listed) {
    return Outcome::failed(i18n::t("files-remote-upload-needs-folder"));
  }
  // An empty drop returns before the busy checks, so it produces no error.
  if (c.paths.empty()) return Outcome::none();
  if (completions_.pending()) return Outcome::failed(std::string(dispatch::kStillRunning));
  if (jobs_.busy()) return Outcome::failed(std::string(kRemoteRunning));
  // The account passes the same checks as any other operation on it.
  auto request = remote_guard(facts(), {"browse", shown_account_, shown_folder_});
  if (!request) return Outcome::failed(request.error());
  // The guarded browse request already carries the shown account and folder; only the operation
  // and the files change.
  request->operation = RemoteOperation::Upload;
  request->local_files = c.paths;
  return start(std::move(*request));
}

Outcome RemoteController::handle(const command::CancelRemoteOperation&) {
  // Nothing to stop, or already stopping: Escape in an idle view does nothing.
  if (!jobs_.busy() || !cancel_ || cancel_->exchange(true)) return Outcome::none();
  ++revision_;
  return Outcome::said(i18n::t("files-remote-cancelling"));
}

Outcome RemoteController::start(remote::RemoteDavRequest request,
                                std::optional<va::RequestHandle> action) {
  // A browse on the account already shown keeps the current phase and folder until the listing
  // arrives.
  if (request.operation == RemoteOperation::Browse &&
      (!showing_ || shown_account_ != request.account_id)) {
    // A new account opens at once, waiting for its first listing.
    showing_ = true;
    shown_account_ = request.account_id;
    shown_folder_ = request.path;
    phase_ = RemoteView::Phase::Loading;
    view_error_.clear();
  }
  // Each start replaces the owning action and drops the previous upload's progress, so stale
  // progress text never shows.
  action_ = action;
  upload_.reset();
  upload_text_.clear();
  if (request.operation == RemoteOperation::Upload) {
    upload_ = std::make_shared<remote::UploadProgress>();
    // The worker reports progress through this callback, which wakes the background poll so the
    // view can update mid-upload.
    upload_->moved = [] { vask_ui::background::wake(); };
  }
  running_account_ = request.account_id;
  // A fresh flag for each operation keeps an earlier cancel from stopping the next one.
  cancel_ = std::make_shared<vask_net::http::CancelFlag>(false);
  // The worker holds its own copies of the context and shared pointers, so they outlive any later
  // replacement of upload_ or cancel_.
  jobs_.start([request = std::move(request), context = context_, progress = upload_,
               cancel = cancel_]() mutable {
    return remote::run_remote_operation(std::move(request), context, progress.get(), cancel.get());
  });
  ++revision_;
  return Outcome::said(std::string(kRunning));
}

std::optional<Outcome> RemoteController::poll() {
  auto result = jobs_.take();
  if (!result) {
    // While the upload runs, revision_ rises only when the progress text differs from the last one
    // shown.
    if (upload_ && remote::upload_progress_text(*upload_) != upload_text_) {
      upload_text_ = remote::upload_progress_text(*upload_);
      ++revision_;
    }
    return std::nullopt;
  }
  ++revision_;
  return finished(std::move(*result));
}

void RemoteController::show_listing(const remote::RemoteDavRequest& request,
                                    std::vector<remote::RemoteEntry> entries) {
  // listing_ is updated even for another account, because facts() reads it; the view moves only
  // when the account still matches.
  listing_ = RemoteLocation{request.account_id, request.path, std::move(entries)};
  if (shown_account_ != request.account_id) return;
  shown_folder_ = request.path;
  phase_ = RemoteView::Phase::Listed;
}

Outcome RemoteController::finished(remote::RemoteResult result) {
  const remote::RemoteDavRequest& request = result.request;
  Outcome outcome;
  va::Completion completion = va::ActionCompleted{};
  if (!result.outcome) {
    // The view stays as it was; only a first listing that never came says why in the view.
    const std::string text = result.outcome.error().text();
    if (request.operation == RemoteOperation::Browse && phase_ == RemoteView::Phase::Loading &&
        shown_account_ == request.account_id) {
      phase_ = RemoteView::Phase::Failed;
      view_error_ = text;
    }
    outcome = Outcome::failed(text);
    // An owning action fails with this code and the error text.
    completion = va::ActionFailed{text, "files.remote_dav_failed"};
  } else {
    outcome = std::visit(
        sys::Overloaded{
            [&](remote::RemoteListing& listing) {
              show_listing(request, std::move(listing.entries));
              state_.clear_notice();
              return Outcome::done();
            },
            [&](remote::RemoteChanged& changed) {
              // Create-folder and upload name the folder itself; rename and delete name an entry,
              // so the folder holding it (its parent_path) is shown again.
              if (changed.refreshed) {
                show_listing({.account_id = request.account_id,
                              .path = request.operation == RemoteOperation::CreateFolder ||
                                              request.operation == RemoteOperation::Upload
                                          ? request.path
                                          : remote::parent_path(request.path)},
                             std::move(*changed.refreshed));
              }
              return Outcome::said(changed.text);
            },
            [&](remote::RemoteDownloaded& saved) {
              // The action's completion carries the local path the file was saved to.
              completion =
                  va::ActionCompleted{va::Payload::string(saved.local_path.string()).text()};
              return Outcome::said("Downloaded to " + sys::visible_text(saved.local_path.string()));
            },
        },
        *result.outcome);
  }
  // Only an operation started for an action completes one; the result of finish is ignored.
  if (action_) {
    (void)completions_.finish(std::move(completion));
    action_.reset();
  }
  return outcome;
}

std::vector<std::filesystem::path> remote_drop_files(const vask_ui::dnd::ExternalDrag& drag,
                                                     vask_ui::Rect view) {
  // A drag outside the view's rectangle yields no files and so no upload.
  if (!view.contains(drag.position)) return {};
  fileops::ForeignFiles files = fileops::parse_uri_list(drag.uri_list);
  // The paths returned are those the uri list names that remain after drop_missing.
  fileops::drop_missing(files);
  return std::move(files.paths);
}

Sheet remote_account_sheet(const remote::RemoteAccount& account, bool sign_in) {
  Sheet sheet{.title = "Remote account details", .summary = account.label};
  sheet.details.push_back(
      "Provider: " + std::string(account.provider ? remote::provider_display_name(*account.provider)
                                                  : "not supported"));
  sheet.details.push_back("Server: " + account.server_url.value_or("not set"));
  if (account.username) sheet.details.push_back("User name: " + *account.username);
  if (auto label = remote::state_label(account.state))
    sheet.details.push_back("Status: " + std::string(*label));
  if (auto description = remote::state_description(account.state))
    sheet.details.emplace_back(*description);
  // The sign-in hint is added when the caller asks for it or when the account needs sign-in.
  if (sign_in || account.state == remote::AccountState::NeedsSignIn)
    sheet.details.emplace_back(kSignIn);
  return sheet;
}

}  // namespace files::app
