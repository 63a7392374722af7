#pragma once

#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "nearby_send/nearby_connection.h"
#include "nearby_send/nearby_send_client.h"
#include "vask_actions/completion_slot.h"

/// Nearby send in the window: "Send to Nearby Device…" and its device chooser, incoming offers
/// (a notice with Accept and Decline, and the offer sheet with its destinations when asked for),
/// the failure sheet with retry, cancelling, and the runtime's status lines. It owns the client and
/// the connection to the runtime; the socket is never waited on: requests go out as far as it takes
/// them, answers are read when the host reports it readable
/// (`watched`, then `poll`).
namespace files::app {

class NearbyController {
 public:
  /// Talks to the nearby runtime the window's configuration names (through a duplicate of its
  /// descriptor); without one nearby send finds no devices. The chooser opens where the pointer
  /// was last seen.
  explicit NearbyController(WindowContext& window);

  Outcome handle(const command::SendNearby&);
  Outcome handle(const command::SendNearbyTo& c);
  Outcome handle(const command::ShowNearbyOffer& c);
  Outcome handle(const command::ChooseNearbyDestination& c);
  Outcome handle(const command::AcceptNearbyTransfer& c);
  Outcome handle(const command::DeclineNearbyTransfer& c);
  Outcome handle(const command::RetryNearbyTransfer& c);
  Outcome handle(const command::CancelNearbyTransfer& c);

  /// An automation action's send: the action stays pending until the runtime answers it.
  std::expected<void, std::string> send_for_action(const std::filesystem::path& path,
                                                   const collab_types::Uuid& device,
                                                   vask_actions::RequestHandle handle);

  /// From the window's sync: the status poll when due, a runtime that stopped answering, the
  /// next failure sheet waiting for the one on screen to close, and an offer's notice that
  /// another notice replaced, once that one has had its time.
  std::optional<Outcome> sync(TimePoint now);
  /// From the background poll: what the answers that arrived mean.
  std::optional<Outcome> poll();
  /// The next status poll, or the time a silent runtime runs out.
  std::optional<TimePoint> next_deadline() const;
  std::vector<vask_ui::WatchedDescriptor> watched() const;
  /// The runtime's last status, for the catalog.
  const runtime_collab::NearbyStatus& status() const { return client_.status(); }
  const nearby::NearbySendClient& client() const { return client_; }
  /// Waits until every request sent is answered, showing each answer through `show` (tests
  /// and screenshots only; the window never waits).
  void settle(const std::function<void(Outcome)>& show);

 private:
  /// Hands what the client queued to the connection; true while connected.
  bool send(TimePoint now);
  /// Says why the connection ended; every unanswered request (and a waiting action) fails.
  Outcome lost(std::string reason);
  void apply(const nearby::NearbyEvent& event, Outcome& outcome);
  void show_devices(const nearby::DevicesReady& ready, Outcome& outcome);
  /// The next waiting failure sheet that still applies, when no sheet is open.
  std::optional<Sheet> next_sheet();
  /// The notice of the oldest offer still waiting for a decision, when the notice carries no
  /// other buttons.
  std::optional<Outcome> offer_notice() const;
  /// Whether the notice's buttons answer the offer `transfer`.
  bool on_notice(const collab_types::Uuid& transfer) const;
  /// A decision on `transfer` went out: its sheet closes and its notice loses the buttons.
  void decided(const collab_types::Uuid& transfer);
  /// Forgets the offers that no longer wait for a decision; their notice loses the buttons.
  void forget_settled_offers();
  /// Notes when the notice changed, for an offer that waits to come back to it.
  void watch_notice(TimePoint now);
  void complete_action(const runtime_collab::NearbyResponse& response);
  vask_ui::Point menu_position() const;

  ExplorerState& state_;
  WindowContext& window_;
  vask_actions::CompletionSlot& actions_;
  nearby::NearbySendClient client_;
  std::optional<nearby::NearbyConnection> connection_;
  /// Why there is no connection.
  std::string unavailable_;
  /// Why the connection broke while requests were handed to it; said at the next sync or poll.
  std::optional<std::string> broken_;
  /// The entry to send once the device list arrives.
  std::optional<std::filesystem::path> chooser_entry_;
  /// The request of an automation action's send, whose answer completes it.
  std::optional<std::uint64_t> action_request_;
  /// Failed transfers whose sheet waits for the one on screen to close.
  std::deque<collab_types::Uuid> waiting_failures_;
  /// Incoming offers waiting for a decision, oldest first.
  std::deque<collab_types::Uuid> offers_;
  /// The offer whose sheet was opened, and the sheet count it opened as.
  std::optional<std::pair<collab_types::Uuid, std::uint64_t>> offer_sheet_;
  /// The notice as the last sync saw it, and when it first saw it.
  std::optional<std::string> seen_notice_;
  TimePoint notice_since_{};
};

}  // namespace files::app
