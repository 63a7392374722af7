/*
 * Answers share requests against the items held in the workspace core. A person share or a link
 * appends a grant to the item found by record id, and a revocation flags an existing grant as
 * revoked. `handle` dispatches on the request variant and saves the core's data only when the
 * answer is not a refusal. `admit` turns link text back into a grant id, checks the grant's status
 * through the share projection at the core's current time, counts the redemption, saves, and
 * answers with the folder the link opens. Items and grants are found by linear scans over every
 * item, and Workspace locks the core's mutex around both entry points.
 */
#include "sharing.h"

#include <algorithm>

#include "ids.h"
#include "projections.h"
#include "sys/overloaded.h"
#include "workspace_sim/people.h"

namespace workspace_sim::sharing {
namespace {

namespace msg = collab_messages;
using msg::ShareRefusalCode;
using msg::ShareRefused;
using msg::ShareResponse;

// A link is this prefix followed by the grant id's text form, and `admit` strips exactly this
// prefix.
constexpr std::string_view kLinkPrefix = "vask://shared-file/";
/// As many grants as the share projection of one item carries.
constexpr std::size_t kMaxGrants = 32;
// A person share must name between one and this many device keys.
constexpr std::size_t kMaxDevices = 32;
// A redemption limit, when a link request gives one, must be 1 through this value.
constexpr std::uint32_t kMaxRedemptions = 1000;

std::string link_text(const Uuid& grant_id) {
  return std::string(kLinkPrefix) + grant_id.to_string();
}

// Scans every item for the given record id and returns null when none carries it, which
// `refuse_new_grant` reports as RecordNotFound.
ItemState* record(WorkspaceCore& core, const Uuid& record_id) {
  for (auto& [rel, item] : core.data.items) {
    if (item.record_id == record_id) return &item;
  }
  return nullptr;
}

// A default-constructed value, with a null `grant`, means no grant has that id.
struct FoundGrant {
  std::string rel;
  ItemState* item = nullptr;
  Grant* grant = nullptr;
};

// Searches every grant of every item and returns the first one whose id matches.
FoundGrant grant(WorkspaceCore& core, const Uuid& grant_id) {
  for (auto& [rel, item] : core.data.items) {
    for (auto& g : item.grants) {
      if (g.id == grant_id) return {rel, &item, &g};
    }
  }
  return {};
}

// Any message permission other than Edit becomes View.
collab_types::SharePermission permission_of(msg::SharePermission p) {
  return p == msg::SharePermission::Edit ? collab_types::SharePermission::Edit
                                         : collab_types::SharePermission::View;
}

/// Delivered when every device is a certified device of the recipient known here.
msg::DeliveryState delivery(const msg::SharePersonRequest& request) {
  // Only the first person whose root key equals the recipient is checked. If any requested device
  // is not among that person's devices, for example when {A, B} is requested but only A is known,
  // the answer is Pending. An unknown recipient is also Pending.
  for (const auto& person : people()) {
    if (person.root_key != request.recipient) continue;
    bool all_known =
        std::all_of(request.devices.begin(), request.devices.end(), [&](const auto& key) {
          return std::any_of(person.devices.begin(), person.devices.end(),
                             [&](const SimDevice& d) { return d.key == key; });
        });
    return all_known ? msg::DeliveryState::Delivered : msg::DeliveryState::Pending;
  }
  return msg::DeliveryState::Pending;
}

/// Why a new grant of the item cannot be added, if it cannot.
std::optional<ShareRefusalCode> refuse_new_grant(const ItemState* item) {
  if (!item) return ShareRefusalCode::RecordNotFound;
  // Revocation only flags a grant and never removes it, so revoked grants still count toward this
  // limit.
  if (item->grants.size() >= kMaxGrants) return ShareRefusalCode::LimitReached;
  return std::nullopt;
}

ShareResponse share_with(WorkspaceCore& core, const msg::SharePersonRequest& r) {
  // Refused as invalid when there are no devices, more than kMaxDevices, or an expiry at or before
  // now; an expiry equal to `now()` is refused.
  if (r.devices.empty() || r.devices.size() > kMaxDevices ||
      (r.expiry_ms && *r.expiry_ms <= core.now()))
    return ShareRefused{ShareRefusalCode::InvalidRequest};
  auto* item = record(core, r.record_id);
  if (auto refusal = refuse_new_grant(item)) return ShareRefused{*refusal};
  // A new grant with a fresh random id, bound to the recipient.
  Grant g{random_uuid(), r.recipient, permission_of(r.permission), r.expiry_ms, false, 0, {}};
  item->grants.push_back(g);
  // The answer carries a second fresh random id alongside the grant id, names the local device as
  // the sharer, and gives the delivery state.
  return msg::ShareCreated{g.id,         r.record_id, random_uuid(),        r.recipient,
                           r.permission, r.expiry_ms, local_actor().device, delivery(r)};
}

ShareResponse create_link(WorkspaceCore& core, const msg::ShareLinkRequest& r) {
  // A limit of 0 or above 1000 is invalid, for example 1001; an absent limit passes.
  bool bad_limit =
      r.max_redemptions && (*r.max_redemptions == 0 || *r.max_redemptions > kMaxRedemptions);
  // A link always needs an expiry, and an expiry at or before now is refused.
  if (r.expiry_ms <= core.now() || bad_limit) return ShareRefused{ShareRefusalCode::InvalidRequest};
  auto* item = record(core, r.record_id);
  if (auto refusal = refuse_new_grant(item)) return ShareRefused{*refusal};
  // Link grants have no person, which is how `admit` tells them apart from person shares.
  Grant g{random_uuid(), std::nullopt, permission_of(r.permission), r.expiry_ms, false, 0, {}};
  // The limit is set only when the request gives one; otherwise the field keeps its initializer.
  if (r.max_redemptions) g.max_redemptions = *r.max_redemptions;
  item->grants.push_back(g);
  return msg::ShareLink{link_text(g.id)};
}

ShareResponse revoke(WorkspaceCore& core, const msg::RevokeGrantRequest& r) {
  auto found = grant(core, r.grant_id);
  // An unknown grant id is answered as RecordNotFound.
  if (!found.grant) return ShareRefused{ShareRefusalCode::RecordNotFound};
  // The status is taken before the flag is set, so the answer reports whether the grant was still
  // active when it was revoked.
  bool active =
      projections::grant_status(*found.grant, core.now()) == collab_types::GrantStatus::Active;
  found.grant->revoked = true;
  return msg::GrantRevoked{r.grant_id, active};
}

msg::ReceivedResponse refused(msg::ReceivedRefusalCode code) {
  return msg::ReceivedResponse{.body = msg::ReceivedRefused{code}};
}

// Active admits the link, Revoked becomes LinkRevoked, and Expired and Exhausted both become
// LinkExpired.
std::optional<msg::ReceivedRefusalCode> refusal_of(collab_types::GrantStatus status) {
  switch (status) {
    case collab_types::GrantStatus::Active:
      return std::nullopt;
    case collab_types::GrantStatus::Revoked:
      return msg::ReceivedRefusalCode::LinkRevoked;
    case collab_types::GrantStatus::Expired:
    case collab_types::GrantStatus::Exhausted:
      break;
  }
  // Also reached for a status value that none of the cases names.
  return msg::ReceivedRefusalCode::LinkExpired;
}

}  // namespace

ShareResponse handle(WorkspaceCore& core, const msg::ShareRequest& request) {
  ShareResponse response =
      std::visit(sys::Overloaded{
                     [&](const msg::SharePersonRequest& r) { return share_with(core, r); },
                     [&](const msg::ShareLinkRequest& r) { return create_link(core, r); },
                     [&](const msg::RevokeGrantRequest& r) { return revoke(core, r); },
                 },
                 request);
  // A refusal leaves the data unchanged, so only successful answers, revocations included, are
  // persisted.
  if (!std::holds_alternative<ShareRefused>(response)) core.save_or_log();
  return response;
}

msg::ReceivedResponse admit(WorkspaceCore& core, std::string_view link) {
  // Text without the prefix, an unparsable id, an unknown grant and a person grant all give
  // UnknownLink, so a person share cannot be redeemed as a link.
  if (!link.starts_with(kLinkPrefix)) return refused(msg::ReceivedRefusalCode::UnknownLink);
  auto id = Uuid::parse(link.substr(kLinkPrefix.size()));
  auto found = id ? grant(core, *id) : FoundGrant{};
  if (!found.grant || found.grant->person) return refused(msg::ReceivedRefusalCode::UnknownLink);
  if (auto refusal = refusal_of(projections::grant_status(*found.grant, core.now())))
    return refused(*refusal);
  // The redemption is counted and saved before the answer is built.
  ++found.grant->redemptions;
  core.save_or_log();
  // The program opens a folder: a shared folder itself, a shared file's folder.
  auto folder = found.item->is_dir ? found.rel : parent_of(found.rel).value_or("");
  // An empty folder means the mount point itself.
  auto path = folder.empty() ? core.options.mount_point : core.options.mount_point / folder;
  // The transfer is settled first so that `present` reflects any download that has finished by
  // now.
  core.settle_transfer(*found.item);
  bool present = found.item->is_dir || found.item->residency == Residency::Resident;
  // The root item, whose path is empty, is named after the mount point's last path component.
  std::string name = found.rel.empty() ? core.options.mount_point.filename().string()
                                       : std::string(name_of(found.rel));
  return msg::ReceivedResponse{
      .body = msg::ShareAdmitted{present, {random_uuid(), std::move(name), path.string()}}};
}

}  // namespace workspace_sim::sharing
