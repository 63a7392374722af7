#include "sharing.h"

#include <algorithm>

#include "ids.h"
#include "projections.h"
#include "workspace_sim/people.h"

namespace workspace_sim::sharing {
namespace {

constexpr std::string_view kLinkPrefix = "vask://shared-file/";
constexpr std::size_t kMaxGrants = 32;
constexpr std::size_t kMaxDevices = 32;

struct Found {
  std::string rel;
  ItemState* item = nullptr;
};

Found record(WorkspaceCore& core, const Uuid& record_id) {
  for (auto& [rel, item] : core.data.items) {
    if (item.record_id == record_id) return {rel, &item};
  }
  return {};
}

std::pair<ItemState*, Grant*> grant(WorkspaceCore& core, const Uuid& grant_id) {
  for (auto& [rel, item] : core.data.items) {
    for (auto& g : item.grants) {
      if (g.id == grant_id) return {&item, &g};
    }
  }
  return {nullptr, nullptr};
}

collab_types::SharePermission permission_of(Permission p) {
  return p == Permission::Edit ? collab_types::SharePermission::Edit
                               : collab_types::SharePermission::View;
}

/// Delivered when every device is a certified device of the recipient known here.
DeliveryState delivery(const ShareWithPerson& request) {
  for (const auto& person : people()) {
    if (person.root_key != request.recipient) continue;
    bool all_known =
        std::all_of(request.devices.begin(), request.devices.end(), [&](const auto& key) {
          return std::any_of(person.devices.begin(), person.devices.end(),
                             [&](const SimDevice& d) { return d.key == key; });
        });
    return all_known ? DeliveryState::Delivered : DeliveryState::Pending;
  }
  return DeliveryState::Pending;
}

ShareResponse share_with(WorkspaceCore& core, const ShareWithPerson& r) {
  auto found = record(core, r.record_id);
  if (!found.item) return Refused{RefusalCode::RecordNotFound};
  if (r.devices.empty() || r.devices.size() > kMaxDevices)
    return Refused{RefusalCode::InvalidRequest};
  if (found.item->grants.size() >= kMaxGrants) return Refused{RefusalCode::LimitReached};
  Grant g{random_uuid(), r.recipient, permission_of(r.permission), r.expires_at_ms, false, 0, {}};
  found.item->grants.push_back(g);
  return ShareCreated{g.id,         r.record_id,     random_uuid(),        r.recipient,
                      r.permission, r.expires_at_ms, local_actor().device, delivery(r)};
}

ShareResponse create_link(WorkspaceCore& core, const CreateLink& r) {
  auto found = record(core, r.record_id);
  if (!found.item) return Refused{RefusalCode::RecordNotFound};
  if (r.expires_at_ms <= core.now() || (r.max_redemptions && *r.max_redemptions == 0))
    return Refused{RefusalCode::InvalidRequest};
  if (found.item->grants.size() >= kMaxGrants) return Refused{RefusalCode::LimitReached};
  Grant g{random_uuid(), std::nullopt, permission_of(r.permission), r.expires_at_ms, false, 0, {}};
  if (r.max_redemptions) g.max_redemptions = *r.max_redemptions;
  found.item->grants.push_back(g);
  return LinkCreated{link_text(g.id)};
}

ShareResponse revoke(WorkspaceCore& core, const RevokeGrant& r) {
  auto [item, g] = grant(core, r.grant_id);
  if (!g) return Refused{RefusalCode::RecordNotFound};
  bool active = projections::grant_status(*g, core.now()) == collab_types::GrantStatus::Active;
  g->revoked = true;
  return Revoked{r.grant_id, active};
}

}  // namespace

std::string link_text(const Uuid& grant_id) {
  return std::string(kLinkPrefix) + grant_id.to_string();
}

ShareResponse handle(WorkspaceCore& core, const ShareRequest& request) {
  ShareResponse response = std::visit(
      [&](const auto& r) -> ShareResponse {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, ShareWithPerson>) return share_with(core, r);
        if constexpr (std::is_same_v<T, CreateLink>) return create_link(core, r);
        if constexpr (std::is_same_v<T, RevokeGrant>) return revoke(core, r);
      },
      request);
  if (!std::holds_alternative<Refused>(response)) core.save_or_log();
  return response;
}

LinkAnswer admit(WorkspaceCore& core, std::string_view link) {
  if (!link.starts_with(kLinkPrefix)) return LinkRefusal{kLinkUnknown};
  auto id = Uuid::parse(link.substr(kLinkPrefix.size()));
  auto [item, g] = id ? grant(core, *id) : std::pair<ItemState*, Grant*>{};
  if (!g || g->person) return LinkRefusal{kLinkUnknown};
  if (projections::grant_status(*g, core.now()) != collab_types::GrantStatus::Active)
    return LinkRefusal{kLinkInactive};
  for (const auto& [rel, candidate] : core.data.items) {
    if (&candidate != item) continue;
    ++g->redemptions;
    core.save_or_log();
    auto path = rel.empty() ? core.options.mount_point : core.options.mount_point / rel;
    return LinkAdmission{candidate.residency == Residency::Resident, path.string()};
  }
  return LinkRefusal{kLinkItemGone};
}

}  // namespace workspace_sim::sharing
