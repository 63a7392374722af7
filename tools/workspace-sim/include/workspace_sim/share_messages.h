#pragma once

#include <collab_types/keys.h>
#include <collab_types/uuid.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

/// The share service's requests and responses as values. The service (framing and encoding)
/// turns bytes into these and back; the workspace answers them against its own records.
namespace workspace_sim {

enum class Permission : std::uint8_t { View = 0, Edit = 1 };

struct ShareWithPerson {
  collab_types::Uuid record_id;
  collab_types::PublicKey recipient{};
  std::vector<collab_types::PublicKey> devices;
  Permission permission = Permission::View;
  std::optional<std::uint64_t> expires_at_ms;
};
struct CreateLink {
  collab_types::Uuid record_id;
  Permission permission = Permission::View;
  std::uint64_t expires_at_ms = 0;
  std::optional<std::uint32_t> max_redemptions;
};
struct RevokeGrant {
  collab_types::Uuid grant_id;
};
using ShareRequest = std::variant<ShareWithPerson, CreateLink, RevokeGrant>;

enum class DeliveryState : std::uint8_t { Pending = 0, Delivered = 1 };

struct ShareCreated {
  collab_types::Uuid grant_id;
  collab_types::Uuid record_id;
  collab_types::Uuid delivery_id;
  collab_types::PublicKey recipient{};
  Permission permission = Permission::View;
  std::optional<std::uint64_t> expires_at_ms;
  collab_types::PublicKey sharing_device{};  ///< the device that made the grant
  DeliveryState delivery = DeliveryState::Pending;
};
struct LinkCreated {
  std::string link;
};
struct Revoked {
  collab_types::Uuid grant_id;
  bool was_active = false;
};
enum class RefusalCode : std::uint8_t {
  UnsupportedVersion = 0,
  InvalidRequest = 1,
  RecordNotFound = 2,
  LimitReached = 3,
  FrameTooLarge = 4,
  Internal = 5
};
struct Refused {
  RefusalCode code = RefusalCode::Internal;
};
using ShareResponse = std::variant<ShareCreated, LinkCreated, Revoked, Refused>;

/// The received-file service's answer to a shared-file link: admitted (with the local path of
/// the item when it is in this workspace, and whether its content is here) or refused with
/// an error code.
struct LinkAdmission {
  bool present = false;
  std::optional<std::string> local_path;
};
struct LinkRefusal {
  std::uint32_t code = 0;
};
using LinkAnswer = std::variant<LinkAdmission, LinkRefusal>;

/// Refusal codes of link admission.
inline constexpr std::uint32_t kLinkUnknown = 1;   ///< not a link of this workspace
inline constexpr std::uint32_t kLinkInactive = 2;  ///< revoked, expired or used up
inline constexpr std::uint32_t kLinkItemGone = 3;  ///< the shared item no longer exists

}  // namespace workspace_sim
