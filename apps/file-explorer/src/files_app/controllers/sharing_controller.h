#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/sharing_sheet.h"
#include "files_app/window_context.h"
#include "identity/identity_file.h"
#include "sharing/share_request.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/background.h"

/// Sharing the primary entry with people and by link, revoking its grants, and its sharing
/// sheet. A sharing change runs on a worker, one at a time: while one is in flight (the
/// pending-sharing slot) every other is refused. Its result frees the slot, says what happened,
/// copies a new link to the clipboard, shows the entry's new grants at once and completes the
/// "files.share-link" action that may be waiting for it.
namespace files::app {

class SharingController {
 public:
  /// `people` is the window's identity directory; `time_limit` bounds each call to the share
  /// service (a service that never answers ends in "files-share-no-response" then).
  explicit SharingController(WindowContext& window)
      : state_(window.state()),
        window_(window),
        people_(window.identities()),
        roots_(window.config().workspace_roots),
        actions_(window.completions()),
        time_limit_(window.config().share_time_limit) {}

  Outcome handle(const command::ShareWith& c);
  Outcome handle(const command::CopyShareLink& c);
  Outcome handle(const command::RevokeGrant& c);
  Outcome handle(const command::ShowSharing&);

  /// Takes the result of the sharing change in flight, once it came in. When the open sheet is
  /// the sharing sheet of the changed item, the outcome carries it built anew.
  std::optional<Outcome> poll();
  /// Whether a sharing change occupies the slot.
  bool busy() const { return jobs_.busy(); }
  /// Waits for the worker (tests and screenshot mode only).
  void wait_idle() const { jobs_.wait_idle(); }
  /// The share service's socket for `item`; none where sharing is unavailable.
  std::optional<std::filesystem::path> share_control(const std::filesystem::path& item) const;

 private:
  enum class Change { Share, Link, Revoke };
  /// What a change passed its checks with.
  struct Target {
    std::filesystem::path item;
    std::filesystem::path socket;
    collab_types::Uuid record_id;
  };

  /// The checks every change passes first: a free slot, a primary entry, sharing available
  /// there (and a record id, except to revoke). The refusal otherwise.
  std::expected<Target, Outcome> check(Change change) const;
  /// Occupies the slot with `target` and starts the worker.
  Outcome start(const Target& target, sharing::ShareAsk ask, std::string progress);
  /// What the sharing sheet of `entry` may offer.
  SharingOffers offers_for(const model::FileEntry& entry) const;
  /// The notice of a response that came back.
  std::string notice_of(const collab_messages::ShareResponse& response) const;
  /// Shows the grants the workspace now publishes for the entry at `item`.
  void refresh_share(const std::filesystem::path& item);
  void complete_action(const sharing::ShareResult& result);

  ExplorerState& state_;
  WindowContext& window_;
  const identity::IdentityFile& people_;
  std::vector<std::filesystem::path> roots_;
  vask_actions::CompletionSlot& actions_;
  std::chrono::milliseconds time_limit_;
  /// The pending-sharing slot: the worker, and the item its change is for.
  vask_ui::background::BackgroundJobs<sharing::ShareResult> jobs_;
  std::optional<std::filesystem::path> slot_item_;
  /// The "files.share-link" request that the change in flight completes.
  std::optional<vask_actions::RequestHandle> waiting_action_;
};

}  // namespace files::app
