#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "collab_types/file_conflict.h"
#include "files_app/action_catalog.h"
#include "vask_actions/outcome.h"
#include "vask_ui/widget.h"

/// The dispatcher's acceptance: which action ids the window takes with which operation kinds,
/// how their payloads must look, and every refusal that happens before the window changes
/// anything. What an accepted action then does is the window's business (action_entry.cpp).
namespace files::app::dispatch {

/// The window does not know the action (or not with this kind); not a failure.
struct NotHandled {
  friend bool operator==(const NotHandled&, const NotHandled&) = default;
};
/// Refused before anything changed; `text` is what the client is told, `notice` what the
/// window shows the person at it too (when a click on the same thing would have said so).
struct Refused {
  std::string text;
  std::optional<std::string> notice;
  friend bool operator==(const Refused&, const Refused&) = default;
};

// Accepted actions, with everything their execution needs already resolved.
struct RefreshFolder {
  friend bool operator==(const RefreshFolder&, const RefreshFolder&) = default;
};
struct InvokeControl {
  vask_ui::ControlInvocation invocation;
};
struct FolderCommand {
  std::string word;
  friend bool operator==(const FolderCommand&, const FolderCommand&) = default;
};
struct EntryCommand {
  std::string word;
  /// Index into the current entries.
  std::size_t entry = 0;
  friend bool operator==(const EntryCommand&, const EntryCommand&) = default;
};
struct OpenLocation {
  std::filesystem::path path;
  friend bool operator==(const OpenLocation&, const OpenLocation&) = default;
};
struct CreateFolder {
  std::string name;
  friend bool operator==(const CreateFolder&, const CreateFolder&) = default;
};
struct CreateFromTemplate {
  std::filesystem::path template_path;
  friend bool operator==(const CreateFromTemplate&, const CreateFromTemplate&) = default;
};
struct PasteClipboard {
  friend bool operator==(const PasteClipboard&, const PasteClipboard&) = default;
};
struct RenameEntry {
  std::size_t entry = 0;
  std::string new_name;
  friend bool operator==(const RenameEntry&, const RenameEntry&) = default;
};

/// Send an entry to a nearby device that is online.
struct NearbySend {
  std::size_t entry = 0;
  collab_types::Uuid device;
  friend bool operator==(const NearbySend&, const NearbySend&) = default;
};
/// Accept an offer into an approved folder, or decline it.
struct NearbyDecide {
  collab_types::Uuid transfer;
  bool accept = false;
  std::filesystem::path destination;
  bool remember = false;
  friend bool operator==(const NearbyDecide&, const NearbyDecide&) = default;
};
struct NearbyRetry {
  collab_types::Uuid transfer;
  friend bool operator==(const NearbyRetry&, const NearbyRetry&) = default;
};
struct NearbyCancel {
  collab_types::Uuid transfer;
  friend bool operator==(const NearbyCancel&, const NearbyCancel&) = default;
};

/// A one-time link for the entry, completed when the link is ready.
struct ShareLinkFor {
  std::size_t entry = 0;
  friend bool operator==(const ShareLinkFor&, const ShareLinkFor&) = default;
};

/// A remote file operation that passed the guard; it runs on the remote worker.
struct RemoteDav {
  remote::RemoteDavRequest request;
  friend bool operator==(const RemoteDav&, const RemoteDav&) = default;
};
/// The account details sheet, with how to sign in again when `sign_in`.
struct RemoteAccountPanel {
  std::string account_id;
  bool sign_in = false;
  friend bool operator==(const RemoteAccountPanel&, const RemoteAccountPanel&) = default;
};
/// Stops the running remote operation. The action entry takes it even while that operation
/// keeps it busy: it is what the operation may be waiting for.
struct RemoteCancel {
  friend bool operator==(const RemoteCancel&, const RemoteCancel&) = default;
};
/// A conflict resolution the entry offers; it runs on the history worker.
struct ResolveConflictOf {
  std::size_t entry = 0;
  collab_types::Uuid conflict;
  collab_types::ConflictStrategy strategy = collab_types::ConflictStrategy::KeepCurrent;
  collab_types::Uuid version;
  friend bool operator==(const ResolveConflictOf&, const ResolveConflictOf&) = default;
};
struct RevealRecord {
  collab_types::Uuid record_id;
  friend bool operator==(const RevealRecord&, const RevealRecord&) = default;
};

using Decision =
    std::variant<NotHandled, Refused, RefreshFolder, InvokeControl, FolderCommand, EntryCommand,
                 OpenLocation, CreateFolder, CreateFromTemplate, PasteClipboard, RenameEntry,
                 NearbySend, NearbyDecide, NearbyRetry, NearbyCancel, ShareLinkFor, RemoteDav,
                 RemoteAccountPanel, RemoteCancel, RevealRecord, ResolveConflictOf>;

/// Decides what to do with one action, reading only `facts`.
Decision accept(const vask_actions::ActionRequest& request, const Facts& facts);
/// The same for "files.nearby-send", "files.nearby-decide", "files.nearby-retry" and
/// "files.nearby-cancel" (effect actions only).
Decision accept_nearby(const vask_actions::ActionRequest& request, const Facts& facts);

// Fixed answers shared by the dispatcher and the window.
inline constexpr std::string_view kInvalidKind = "file command has an invalid operation kind";
inline constexpr std::string_view kEntryNotVisible = "file entry is no longer visible";
inline constexpr std::string_view kNotApplied = "file operation could not be applied";
inline constexpr std::string_view kStillRunning = "another file operation is still running";
inline constexpr std::string_view kRemoteNeedsEffect =
    "remote file operations must be effect actions";
inline constexpr std::string_view kRemoteCancelAction = "files.remote-cancel";

}  // namespace files::app::dispatch
