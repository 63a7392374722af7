#pragma once

/// The share service's messages: one request and one response per connection, each in one frame
/// (wire_frame) in the compact encoding. Identifiers (record and grant ids) travel as a byte
/// string of length 16; keys as 32 bytes without a length.
///
/// Requests (variant index first):
///   0 share with a person: record id, recipient key, delivery device keys (sequence),
///     permission (one byte: 0 view, 1 edit), expiry (optional u64 ms since the epoch)
///   1 create a link: record id, permission (one byte), expiry (u64 ms, required),
///     maximum redemptions (optional u32; absent: unlimited)
///   2 revoke a grant: grant id
/// Responses (variant index first):
///   0 share created: grant id, record id, delivery id, recipient key, permission (variant
///     index), expiry (optional u64), granting device key, delivery state (0 pending,
///     1 delivered)
///   1 link: the link text
///   2 revoked: grant id, flag (1: an active grant was revoked now, 0: it was inactive already)
///   3 refused: refusal code (variant index 0 to 5)

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collab_types/keys.h"
#include "collab_types/uuid.h"
#include "wire_frame/compact.h"

namespace collab_messages {

using collab_types::PublicKey;
using collab_types::Uuid;

enum class SharePermission : std::uint8_t { View = 0, Edit = 1 };

struct SharePersonRequest {
  Uuid record_id;
  PublicKey recipient{};
  std::vector<PublicKey> devices;
  SharePermission permission = SharePermission::View;
  std::optional<std::uint64_t> expiry_ms;
  friend bool operator==(const SharePersonRequest&, const SharePersonRequest&) = default;
};

struct ShareLinkRequest {
  Uuid record_id;
  SharePermission permission = SharePermission::View;
  std::uint64_t expiry_ms = 0;
  std::optional<std::uint32_t> max_redemptions;
  friend bool operator==(const ShareLinkRequest&, const ShareLinkRequest&) = default;
};

struct RevokeGrantRequest {
  Uuid grant_id;
  friend bool operator==(const RevokeGrantRequest&, const RevokeGrantRequest&) = default;
};

using ShareRequest = std::variant<SharePersonRequest, ShareLinkRequest, RevokeGrantRequest>;

enum class DeliveryState { Pending = 0, Delivered = 1 };

struct ShareCreated {
  Uuid grant_id;
  Uuid record_id;
  Uuid delivery_id;
  PublicKey recipient{};
  SharePermission permission = SharePermission::View;
  std::optional<std::uint64_t> expiry_ms;
  PublicKey granted_by{};
  DeliveryState delivery = DeliveryState::Pending;
  friend bool operator==(const ShareCreated&, const ShareCreated&) = default;
};

struct ShareLink {
  std::string link;
  friend bool operator==(const ShareLink&, const ShareLink&) = default;
};

struct GrantRevoked {
  Uuid grant_id;
  /// True when an active grant was revoked by this request; false when it was inactive already.
  bool was_active = false;
  friend bool operator==(const GrantRevoked&, const GrantRevoked&) = default;
};

enum class ShareRefusalCode {
  UnsupportedVersion = 0,
  InvalidRequest = 1,
  RecordNotFound = 2,
  LimitReached = 3,
  FrameTooLarge = 4,
  Internal = 5,
};

struct ShareRefused {
  ShareRefusalCode code = ShareRefusalCode::Internal;
  friend bool operator==(const ShareRefused&, const ShareRefused&) = default;
};

using ShareResponse = std::variant<ShareCreated, ShareLink, GrantRevoked, ShareRefused>;

/// "UnsupportedVersion", "InvalidRequest", "RecordNotFound", "LimitReached", "FrameTooLarge",
/// "Internal".
std::string_view refusal_code_text(ShareRefusalCode code);

std::vector<std::uint8_t> encode_share_request(const ShareRequest& request);
std::expected<ShareRequest, wire_frame::DecodeError> decode_share_request(
    std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> encode_share_response(const ShareResponse& response);
std::expected<ShareResponse, wire_frame::DecodeError> decode_share_response(
    std::span<const std::uint8_t> payload);

/// Identifiers as the messages carry them: a byte string of length 16.
void put_uuid(wire_frame::Encoder& out, const Uuid& id);
Uuid get_uuid(wire_frame::Decoder& in);

}  // namespace collab_messages
