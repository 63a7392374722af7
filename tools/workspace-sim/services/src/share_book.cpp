/*
 * Keeps an in-memory list of share grants and answers share requests against it. handle takes the
 * mutex, sends the request variant to share_with_person, create_link or revoke, and then takes the
 * changed record id and the change callback out while still holding the lock. It calls the
 * callback only after the lock is released. In this file the three request handlers are called
 * only from handle, so they run under the lock and set changed_ when they add a grant or newly
 * deactivate one. The setters take the same mutex. Expiry checks use the injected now_ms clock;
 * system_now_ms gives a wall-clock version of it.
 */
#include "workspace_sim/share_book.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "sys/overloaded.h"
#include "workspace_sim/ids.h"

namespace workspace_sim {
namespace {

using collab_messages::ShareRefusalCode;
using collab_messages::ShareRefused;
using collab_messages::ShareResponse;

// A person share that names no devices, or more than 32, is refused as InvalidRequest.
constexpr std::size_t kMaxDevices = 32;
// When a link gives a redemption limit, it must be between 1 and 1000 inclusive.
constexpr std::uint32_t kMaxRedemptions = 1000;

}  // namespace

// The service key is copied into every ShareCreated answer. now_ms is the only time source for the
// expiry checks.
ShareBook::ShareBook(collab_types::PublicKey service_key, NowMs now_ms)
    : service_key_(service_key), now_ms_(std::move(now_ms)) {}

// Gives milliseconds since the system clock's epoch, in the same unit the expiry fields are
// compared in.
std::uint64_t ShareBook::system_now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

ShareResponse ShareBook::handle(const collab_messages::ShareRequest& request) {
  ShareResponse response;
  // Both values are filled under the lock so they can still be used after the lock is released.
  std::optional<collab_types::Uuid> changed;
  std::function<void(const collab_types::Uuid&)> notify;
  {
    std::lock_guard lock(mutex_);
    // A forced refusal returns before any handler runs, so no grant is stored and no change is
    // reported.
    if (refuse_all_) return ShareRefused{*refuse_all_};
    response = std::visit(
        sys::Overloaded{
            [&](const collab_messages::SharePersonRequest& r) { return share_with_person(r); },
            [&](const collab_messages::ShareLinkRequest& r) { return create_link(r); },
            [&](const collab_messages::RevokeGrantRequest& r) { return revoke(r); },
        },
        request);
    // The exchange clears changed_, so each change is reported once. A request that changed
    // nothing leaves it empty and no callback fires.
    changed = std::exchange(changed_, std::nullopt);
    // The callback is copied under the lock, so a concurrent on_change cannot replace it while it
    // is being called.
    notify = on_change_;
  }
  // Outside the lock: the callback may read the grants.
  if (changed && notify) notify(*changed);
  return response;
}

// When known_records_ is empty, any record id is accepted. The count uses every grant, revoked
// ones included, because active is not checked.
std::optional<ShareRefusalCode> ShareBook::refuse_new_grant(
    const collab_types::Uuid& record) const {
  if (!known_records_.empty() && !known_records_.contains(record)) {
    return ShareRefusalCode::RecordNotFound;
  }
  const auto count = std::count_if(grants_.begin(), grants_.end(),
                                   [&](const Grant& g) { return g.record_id == record; });
  if (static_cast<std::size_t>(count) >= kMaxGrantsPerRecord) return ShareRefusalCode::LimitReached;
  return std::nullopt;
}

ShareResponse ShareBook::share_with_person(const collab_messages::SharePersonRequest& r) {
  // A given expiry must be strictly later than now; an expiry equal to now is refused.
  if (r.devices.empty() || r.devices.size() > kMaxDevices ||
      (r.expiry_ms && *r.expiry_ms <= now_ms_())) {
    return ShareRefused{ShareRefusalCode::InvalidRequest};
  }
  if (auto refusal = refuse_new_grant(r.record_id)) return ShareRefused{*refusal};
  // ids_made_ is incremented first, so the first grant gets counter value 1. The delivery id below
  // reuses that same value with different leading arguments.
  Grant g{.grant_id = counter_uuid(0x67, 0x72, ++ids_made_),
          .record_id = r.record_id,
          .recipient = r.recipient,
          .permission = r.permission,
          .expiry_ms = r.expiry_ms};
  grants_.push_back(g);
  changed_ = r.record_id;
  // The grant is already stored at this point. If even one listed device is missing from
  // online_devices_, the whole share is reported as Pending.
  const bool delivered = std::all_of(r.devices.begin(), r.devices.end(),
                                     [&](const auto& d) { return online_devices_.contains(d); });
  return collab_messages::ShareCreated{g.grant_id,
                                       r.record_id,
                                       counter_uuid(0x64, 0x6c, ids_made_),
                                       r.recipient,
                                       r.permission,
                                       r.expiry_ms,
                                       service_key_,
                                       delivered ? collab_messages::DeliveryState::Delivered
                                                 : collab_messages::DeliveryState::Pending};
}

ShareResponse ShareBook::create_link(const collab_messages::ShareLinkRequest& r) {
  // An absent limit passes. For example, 0 and 1001 are refused, while 1 and 1000 are accepted.
  const bool bad_limit =
      r.max_redemptions && (*r.max_redemptions == 0 || *r.max_redemptions > kMaxRedemptions);
  // A link expiry is always present and must be later than now.
  if (r.expiry_ms <= now_ms_() || bad_limit) return ShareRefused{ShareRefusalCode::InvalidRequest};
  if (auto refusal = refuse_new_grant(r.record_id)) return ShareRefused{*refusal};
  Grant g{.grant_id = counter_uuid(0x67, 0x72, ++ids_made_),
          .record_id = r.record_id,
          .is_link = true,
          .permission = r.permission,
          .expiry_ms = r.expiry_ms,
          .max_redemptions = r.max_redemptions};
  // The link text is built from the grant id, so each link differs while grant ids differ.
  g.link = "vask://share/" + g.grant_id.to_simple_string();
  grants_.push_back(g);
  changed_ = r.record_id;
  return collab_messages::ShareLink{g.link};
}

// The lookup is by grant id across all records. An unknown id is answered with RecordNotFound.
ShareResponse ShareBook::revoke(const collab_messages::RevokeGrantRequest& r) {
  auto it = std::find_if(grants_.begin(), grants_.end(),
                         [&](const Grant& g) { return g.grant_id == r.grant_id; });
  if (it == grants_.end()) return ShareRefused{ShareRefusalCode::RecordNotFound};
  const bool was_active = it->active;
  it->active = false;
  // Revoking an already revoked grant still succeeds, but it reports false and triggers no change
  // callback.
  if (was_active) changed_ = it->record_id;
  return collab_messages::GrantRevoked{r.grant_id, was_active};
}

// Passing nullopt turns forced refusal off again.
void ShareBook::refuse_all(std::optional<ShareRefusalCode> code) {
  std::lock_guard lock(mutex_);
  refuse_all_ = code;
}

// An empty set turns off the record check in refuse_new_grant.
void ShareBook::set_known_records(std::set<collab_types::Uuid> records) {
  std::lock_guard lock(mutex_);
  known_records_ = std::move(records);
}

void ShareBook::set_online_devices(std::set<collab_types::PublicKey> devices) {
  std::lock_guard lock(mutex_);
  online_devices_ = std::move(devices);
}

void ShareBook::on_change(std::function<void(const collab_types::Uuid&)> callback) {
  std::lock_guard lock(mutex_);
  on_change_ = std::move(callback);
}

// Returns a copy, revoked grants included, so the caller can read it without holding the lock.
std::vector<ShareBook::Grant> ShareBook::grants() const {
  std::lock_guard lock(mutex_);
  return grants_;
}

}  // namespace workspace_sim
