#pragma once

/// The nearby runtime: the desktop's collaboration runtime that moves one file or folder to
/// another certified device of the user, and the records and messages a client exchanges
/// with it.
///
/// Transport: a stream socket (the runtime hands it down as the "nearby" service descriptor, or
/// listens at a socket path). The client sends any number of request frames (wire_frame) on one
/// connection; the runtime answers each with one response frame, in order, carrying the
/// request's id. Everything is in the compact encoding.
///
/// Request:  sender application id (string), request id (u64), variant index, then
///   0 status:  nothing
///   1 send:    target device id (16-byte identifier), item path (byte string)
///   2 decide:  transfer id, decision (variant index: 0 accept, 1 decline), destination folder
///              (byte string; empty when declining), remember-destination flag
///   3 retry:   transfer id
///   4 cancel:  transfer id
/// Response: request id (u64), variant index, then
///   0 status:   devices (sequence of NearbyDevice), transfers (sequence of
///               NearbyTransferStatus)
///   1 queued:   transfer id (a send or a retry was accepted)
///   2 done:     transfer id (a decision or a cancel was carried out)
///   3 refused:  error text ("nearby transfer is not retryable", …)
/// NearbyDevice: id, name (string), online flag.
/// NearbyTransferStatus: transfer id, peer device id, direction (variant index: 0 outgoing,
///   1 incoming), state (variant index, NearbyTransferState order), item name (string), size in
///   bytes (u64), bytes transferred (u64), approved destinations (sequence of
///   NearbyDestination; only offers carry them), retryable flag, error (optional string).
/// NearbyDestination: id, label (string), folder (byte string).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "collab_types/uuid.h"
#include "wire_frame/compact.h"

namespace runtime_collab {

using collab_types::Uuid;

struct NearbyDevice {
  Uuid id;
  std::string name;
  bool online = false;
  friend bool operator==(const NearbyDevice&, const NearbyDevice&) = default;
};

enum class NearbyDirection { Outgoing = 0, Incoming = 1 };

/// The values are part of the layout, and clients rely on them: 0 and 1 wait for a receiver's
/// decision, 2 and 3 can be cancelled, 5 can be retried when the runtime says so.
enum class NearbyTransferState {
  /// An incoming transfer waiting for this user's decision.
  Offered = 0,
  /// An outgoing transfer waiting for the user of the receiving device.
  AwaitingReceiver = 1,
  Queued = 2,
  InProgress = 3,
  Completed = 4,
  Failed = 5,
  Cancelled = 6,
  Declined = 7,
};

/// A folder an incoming offer may be saved into, as the runtime approved it.
struct NearbyDestination {
  Uuid id;
  /// What people call it ("Documents").
  std::string label;
  /// The folder (a byte path).
  std::string folder;
  friend bool operator==(const NearbyDestination&, const NearbyDestination&) = default;
};

struct NearbyTransferStatus {
  Uuid transfer_id;
  Uuid peer_device;
  NearbyDirection direction = NearbyDirection::Outgoing;
  NearbyTransferState state = NearbyTransferState::Queued;
  std::string item_name;
  std::uint64_t size_bytes = 0;
  std::uint64_t transferred_bytes = 0;
  /// Where an offer may be saved; empty for everything else.
  std::vector<NearbyDestination> approved_destinations;
  /// Whether a failed transfer may be retried (its source is still available).
  bool retryable = false;
  std::optional<std::string> error;
  friend bool operator==(const NearbyTransferStatus&, const NearbyTransferStatus&) = default;
};

struct NearbyStatus {
  std::vector<NearbyDevice> devices;
  std::vector<NearbyTransferStatus> transfers;
  friend bool operator==(const NearbyStatus&, const NearbyStatus&) = default;
};

enum class NearbyDecision { Accept = 0, Decline = 1 };

struct StatusRequest {
  friend bool operator==(const StatusRequest&, const StatusRequest&) = default;
};
struct SendRequest {
  Uuid target_device;
  std::string item_path;
  friend bool operator==(const SendRequest&, const SendRequest&) = default;
};
struct DecideRequest {
  Uuid transfer_id;
  NearbyDecision decision = NearbyDecision::Decline;
  std::string destination;
  bool remember_destination = false;
  friend bool operator==(const DecideRequest&, const DecideRequest&) = default;
};
struct RetryRequest {
  Uuid transfer_id;
  friend bool operator==(const RetryRequest&, const RetryRequest&) = default;
};
struct CancelRequest {
  Uuid transfer_id;
  friend bool operator==(const CancelRequest&, const CancelRequest&) = default;
};

struct NearbyRequest {
  std::string sender_app_id;
  std::uint64_t request_id = 0;
  std::variant<StatusRequest, SendRequest, DecideRequest, RetryRequest, CancelRequest> body;
  friend bool operator==(const NearbyRequest&, const NearbyRequest&) = default;
};

struct TransferQueued {
  Uuid transfer_id;
  friend bool operator==(const TransferQueued&, const TransferQueued&) = default;
};
struct TransferDone {
  Uuid transfer_id;
  friend bool operator==(const TransferDone&, const TransferDone&) = default;
};
struct NearbyRefused {
  std::string error;
  friend bool operator==(const NearbyRefused&, const NearbyRefused&) = default;
};

struct NearbyResponse {
  std::uint64_t request_id = 0;
  std::variant<NearbyStatus, TransferQueued, TransferDone, NearbyRefused> body;
  friend bool operator==(const NearbyResponse&, const NearbyResponse&) = default;
};

std::vector<std::uint8_t> encode_nearby_request(const NearbyRequest& request);
std::expected<NearbyRequest, wire_frame::DecodeError> decode_nearby_request(
    std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> encode_nearby_response(const NearbyResponse& response);
std::expected<NearbyResponse, wire_frame::DecodeError> decode_nearby_response(
    std::span<const std::uint8_t> payload);

}  // namespace runtime_collab
