#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime_collab/nearby.h"

/// The window's side of nearby send: which requests it has made of the collaboration runtime,
/// when it asks for the runtime's status again, and what each answer means to the person at the
/// window. No I/O here: requests wait in an outbox for the connection, and answers are handed
/// in one at a time, so every rule can be checked without a runtime.
namespace files::nearby {

using collab_types::Uuid;
using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

/// Who asks: the runtime names the sending application in every request.
inline constexpr std::string_view kSenderAppId = "so.vask.file-explorer";
/// How often the runtime's status is asked for.
inline constexpr std::chrono::seconds kPollInterval{2};
/// How long a request may go unanswered before the runtime counts as gone. It answers in
/// order on one connection, so one request left unanswered holds back every later one.
inline constexpr std::chrono::seconds kAnswerLimit{10};
/// The status line of an answer that fits no request.
inline constexpr std::string_view kUnexpectedResponse =
    "Nearby Send returned an unexpected response";
inline constexpr std::string_view kQueued = "Nearby Send queued securely";

/// What a request was made for; its answer is read in that light.
enum class Purpose : std::uint8_t { StatusPoll, DeviceList, Send, Accept, Decline, Retry, Cancel };

// What answers bring, in the order the window applies them.
/// The online devices, for the device chooser that asked.
struct DevicesReady {
  std::vector<runtime_collab::NearbyDevice> online;
};
/// An incoming transfer now waits for this user's decision.
struct Offer {
  runtime_collab::NearbyTransferStatus transfer;
  std::string device;
};
/// A transfer failed.
struct Failed {
  runtime_collab::NearbyTransferStatus transfer;
  std::string device;
};
/// A line for the status pill.
struct StatusText {
  std::string text;
};
/// A transfer completed.
struct Finished {
  runtime_collab::NearbyTransferStatus transfer;
  std::string device;
};
using NearbyEvent = std::variant<DevicesReady, Offer, Failed, StatusText, Finished>;

/// "Nearby Send: " followed by the runtime's (or the connection's) reason.
std::string refusal_text(std::string_view reason);
/// Whether the transfer waits for this user's decision: incoming, offered or awaiting a receiver.
bool awaits_decision(const runtime_collab::NearbyTransferStatus& transfer);
/// Whether it can be cancelled: queued or in progress.
bool cancellable(const runtime_collab::NearbyTransferStatus& transfer);
/// Whether the runtime lets it be retried: failed and marked retryable.
bool retryable(const runtime_collab::NearbyTransferStatus& transfer);

class NearbySendClient {
 public:
  /// Queues a status request when the next poll time has come and no status request is still
  /// unanswered; the next poll time is then two seconds from `now`.
  void poll(TimePoint now);
  /// Asks for the device list on behalf of the device chooser.
  void request_devices();
  void send_to(const Uuid& device, std::string item_path);
  void decide(const Uuid& transfer, runtime_collab::NearbyDecision decision,
              std::string destination, bool remember);
  void retry(const Uuid& transfer);
  void cancel(const Uuid& transfer);

  /// What one answer means, in application order. The answer's request is forgotten.
  std::vector<NearbyEvent> handle_response(const runtime_collab::NearbyResponse& response);
  /// The connection is gone: every unanswered request is forgotten, and so is the runtime's
  /// last status (nothing it listed can be acted on any more). `reason` is said once.
  std::vector<NearbyEvent> connection_lost(std::string_view reason);

  /// The requests queued since the last call, for the connection to send at `now`.
  std::vector<runtime_collab::NearbyRequest> take_outbox(TimePoint now);
  /// When the oldest request sent and not answered runs out of time; nullopt while every sent
  /// request is answered.
  std::optional<TimePoint> answer_deadline() const;
  /// When the window must next call `poll` or check `answer_deadline`: the next poll time, but
  /// while a status request is unanswered only the time its answer runs out (its arrival comes
  /// through the connection), so a poll time that has passed never keeps the window awake.
  std::optional<TimePoint> next_wake() const;

  /// The runtime's last status.
  const runtime_collab::NearbyStatus& status() const { return status_; }
  /// What the unanswered request `id` was for.
  std::optional<Purpose> purpose_of(std::uint64_t id) const;
  std::size_t unanswered() const { return pending_.size(); }
  TimePoint next_poll_time() const { return next_poll_; }
  /// The id the next request will carry.
  std::uint64_t next_request_id() const { return next_id_; }
  /// The name of a device as the last status has it, else its fingerprint (the hex of its
  /// first six bytes).
  std::string device_name(const Uuid& device) const;

 private:
  void queue(Purpose purpose, decltype(runtime_collab::NearbyRequest::body) body);
  bool status_outstanding() const;
  std::vector<NearbyEvent> take_status(Purpose purpose, runtime_collab::NearbyStatus status);
  std::optional<StatusText> answer_text(Purpose purpose,
                                        const decltype(runtime_collab::NearbyResponse::body)& body);

  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, Purpose> pending_;
  /// When each unanswered request was handed to the connection.
  std::map<std::uint64_t, TimePoint> sent_at_;
  TimePoint next_poll_{};
  runtime_collab::NearbyStatus status_;
  std::vector<runtime_collab::NearbyRequest> outbox_;
};

}  // namespace files::nearby
