#pragma once

/// The received-file service's messages: one frame each way (wire_frame), compact encoding.
///
/// Request:  protocol version (u16, 1), variant index, then
///             0 admit a shared-file link: the link (string)
///             1 retry an admission: the admission id (16-byte identifier)
/// Response: protocol version (u16), variant index, then
///             0 admitted: flag (the item is already present as a local file), the admission
///               record: admission id, item name (string), local path (optional byte string:
///               where the item is or will be available)
///             1 retry queued: the admission id
///             2 refused: refusal code (variant index 0 to 5)

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collab_types/uuid.h"
#include "wire_frame/compact.h"

namespace collab_messages {

inline constexpr std::uint16_t kReceivedProtocolVersion = 1;

struct AdmitLinkRequest {
  std::string link;
  friend bool operator==(const AdmitLinkRequest&, const AdmitLinkRequest&) = default;
};

struct RetryAdmissionRequest {
  collab_types::Uuid admission_id;
  friend bool operator==(const RetryAdmissionRequest&, const RetryAdmissionRequest&) = default;
};

struct ReceivedRequest {
  std::uint16_t version = kReceivedProtocolVersion;
  std::variant<AdmitLinkRequest, RetryAdmissionRequest> body;
  friend bool operator==(const ReceivedRequest&, const ReceivedRequest&) = default;
};

struct AdmissionRecord {
  collab_types::Uuid admission_id;
  std::string item_name;
  /// A byte path.
  std::optional<std::string> local_path;
  friend bool operator==(const AdmissionRecord&, const AdmissionRecord&) = default;
};

struct ShareAdmitted {
  /// The shared item is already present as a local file (its mount is ready).
  bool present = false;
  AdmissionRecord record;
  friend bool operator==(const ShareAdmitted&, const ShareAdmitted&) = default;
};

struct RetryQueued {
  collab_types::Uuid admission_id;
  friend bool operator==(const RetryQueued&, const RetryQueued&) = default;
};

enum class ReceivedRefusalCode {
  InvalidRequest = 0,
  UnknownLink = 1,
  LinkExpired = 2,
  LinkRevoked = 3,
  UnsupportedVersion = 4,
  Internal = 5,
};

struct ReceivedRefused {
  ReceivedRefusalCode code = ReceivedRefusalCode::Internal;
  friend bool operator==(const ReceivedRefused&, const ReceivedRefused&) = default;
};

struct ReceivedResponse {
  std::uint16_t version = kReceivedProtocolVersion;
  std::variant<ShareAdmitted, RetryQueued, ReceivedRefused> body;
  friend bool operator==(const ReceivedResponse&, const ReceivedResponse&) = default;
};

/// "InvalidRequest", "UnknownLink", "LinkExpired", "LinkRevoked", "UnsupportedVersion",
/// "Internal".
std::string_view refusal_code_text(ReceivedRefusalCode code);

std::vector<std::uint8_t> encode_received_request(const ReceivedRequest& request);
std::expected<ReceivedRequest, wire_frame::DecodeError> decode_received_request(
    std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> encode_received_response(const ReceivedResponse& response);
std::expected<ReceivedResponse, wire_frame::DecodeError> decode_received_response(
    std::span<const std::uint8_t> payload);

}  // namespace collab_messages
