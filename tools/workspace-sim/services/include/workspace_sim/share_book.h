#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "collab_messages/share_messages.h"

namespace workspace_sim {

/// The share service's grants, kept in memory: a handler for ShareService.
///   - share with a person: 1 to 32 devices and an expiry in the future (or none), else
///     InvalidRequest; delivered at once when every delivery device is online, else pending;
///   - a link: an expiry in the future and a maximum of 1 to 1,000 redemptions (or none),
///     else InvalidRequest; the link is "vask://share/" and the grant id in 32 hex digits;
///   - revoke: an unknown grant is RecordNotFound; a second revoke reports it inactive;
///   - a record outside `set_known_records` is RecordNotFound; a record with 64 grants is
///     LimitReached.
/// Thread-safe; `on_change` is called after a grant of a record was added or revoked.
class ShareBook {
 public:
  using NowMs = std::function<std::uint64_t()>;
  static constexpr std::size_t kMaxGrantsPerRecord = 64;

  struct Grant {
    collab_types::Uuid grant_id;
    collab_types::Uuid record_id;
    bool is_link = false;
    collab_types::PublicKey recipient{};
    collab_messages::SharePermission permission = collab_messages::SharePermission::View;
    std::optional<std::uint64_t> expiry_ms;
    std::optional<std::uint32_t> max_redemptions;
    bool active = true;
    std::string link;
  };

  explicit ShareBook(collab_types::PublicKey service_key, NowMs now_ms = system_now_ms);

  collab_messages::ShareResponse handle(const collab_messages::ShareRequest& request);

  /// Refuses every request with `code` until called with nullopt.
  void refuse_all(std::optional<collab_messages::ShareRefusalCode> code);
  /// Only these records may be shared (none set: every record).
  void set_known_records(std::set<collab_types::Uuid> records);
  void set_online_devices(std::set<collab_types::PublicKey> devices);
  void on_change(std::function<void(const collab_types::Uuid& record_id)> callback);
  std::vector<Grant> grants() const;

  static std::uint64_t system_now_ms();

 private:
  collab_messages::ShareResponse share_with_person(const collab_messages::SharePersonRequest& r);
  collab_messages::ShareResponse create_link(const collab_messages::ShareLinkRequest& r);
  collab_messages::ShareResponse revoke(const collab_messages::RevokeGrantRequest& r);
  /// Why a new grant of `record` cannot be added, if it cannot.
  std::optional<collab_messages::ShareRefusalCode> refuse_new_grant(
      const collab_types::Uuid& record) const;

  collab_types::PublicKey service_key_;
  NowMs now_ms_;
  mutable std::mutex mutex_;
  std::vector<Grant> grants_;
  std::optional<collab_messages::ShareRefusalCode> refuse_all_;
  std::set<collab_types::Uuid> known_records_;
  std::set<collab_types::PublicKey> online_devices_;
  std::function<void(const collab_types::Uuid&)> on_change_;
  /// The record the request being handled changed, if any.
  std::optional<collab_types::Uuid> changed_;
  std::uint64_t ids_made_ = 0;
};

}  // namespace workspace_sim
