/*
 * Builds the JSON documents published for an item, availability, share, history and metadata, from
 * its ItemState and the current clock. Values that move with time, download progress, residency
 * during a download and grant status, are computed from now_ms on each call rather than stored.
 * Every document has a byte limit: availability drops its progress when too large, while share and
 * history retry with fewer of the newest entries until the dump fits and otherwise publish
 * nothing.
 */
#include "projections.h"

#include <algorithm>

#include "json_forms.h"
#include "sys/utf8.h"

namespace workspace_sim::projections {
namespace {

using json_forms::Json;

constexpr std::size_t kAvailabilityMaxBytes = 2048;
constexpr std::size_t kShareMaxBytes = 16384;
constexpr std::size_t kHistoryMaxBytes = 16384;
constexpr std::size_t kMaxGrants = 32;
constexpr std::size_t kMaxVersions = 12;
constexpr std::size_t kMaxHeads = 8;
constexpr std::size_t kMaxConflicts = 8;
constexpr std::size_t kMaxErrorBytes = 240;

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::Idle:
      return "idle";
    case Phase::Queued:
      return "queued";
    case Phase::Downloading:
      return "downloading";
    case Phase::Uploading:
      return "uploading";
    case Phase::Verifying:
      return "verifying";
  }
  return "idle";
}

// During a download residency comes from the clock, not the stored residency: nothing arrived
// reads as not_resident, any bytes as partial.
Json residency(const ItemState& item, std::uint64_t now_ms) {
  if (item.transfer.phase == Phase::Downloading) {
    auto done = completed_bytes(item.transfer, now_ms);
    if (done == 0) return Json{{"state", "not_resident"}};
    return Json{{"state", "partial"}, {"resident_bytes", done}};
  }
  switch (item.residency) {
    case Residency::NotResident:
      return Json{{"state", "not_resident"}};
    case Residency::Partial:
      return Json{{"state", "partial"}, {"resident_bytes", item.resident_bytes}};
    case Residency::Resident:
      // A resident directory reports 0 bytes.
      return Json{{"state", "resident"}, {"bytes", item.is_dir ? 0 : item.hashed_size}};
  }
  return Json{{"state", "not_resident"}};
}

Json transfer(const Transfer& t, std::uint64_t now_ms) {
  Json out = {{"phase", phase_name(t.phase)}};
  if (t.phase == Phase::Downloading) {
    out["progress"] = {{"completed_bytes", completed_bytes(t, now_ms)},
                       {"total_bytes", t.total_bytes}};
  }
  bool truncated = false;
  if (t.last_error) {
    // Errors are cut to at most 240 bytes on a UTF-8 boundary, and error_truncated records whether
    // anything was cut.
    const std::string text(sys::utf8_prefix(*t.last_error, kMaxErrorBytes));
    truncated = text.size() != t.last_error->size();
    out["last_error"] = text;
    // An error without a recorded time is published at time 0.
    out["last_error_at_ms"] = t.last_error_at_ms.value_or(0);
  }
  out["error_truncated"] = truncated;
  return out;
}

Json replicas(const ItemState& item) {
  if (!item.replicas) return Json{{"state", "unknown"}};
  return Json{{"state", "known"},
              {"reachable", item.replicas->reachable},
              {"durable", item.replicas->durable}};
}

Json grant(const Grant& g, std::uint64_t now_ms) {
  // Indexed by the numeric value of the status grant_status returns.
  static constexpr const char* kStatus[] = {"active", "expired", "revoked", "exhausted"};
  Json subject = g.person ? Json{{"kind", "person"}, {"person", json_forms::key(*g.person)}}
                          : Json{{"kind", "bearer_link"}};
  auto status = grant_status(g, now_ms);
  Json out = {
      {"grant_id", g.id.to_string()},
      {"subject", subject},
      {"permission", g.permission == collab_types::SharePermission::Edit ? "Edit" : "View"}};
  if (g.expires_at_ms) out["expires_at_ms"] = *g.expires_at_ms;
  out["revoked"] = g.revoked;
  // These flags are computed independently of status, so a revoked grant past its expiry shows
  // revoked and expired both true while status says only revoked.
  out["expired"] = g.expires_at_ms && *g.expires_at_ms <= now_ms;
  out["used"] = g.redemptions > 0;
  out["exhausted"] = g.max_redemptions && g.redemptions >= *g.max_redemptions;
  out["status"] = kStatus[static_cast<int>(status)];
  out["redemptions"] = g.redemptions;
  if (g.max_redemptions) out["max_redemptions"] = *g.max_redemptions;
  return out;
}

/// The last `count` entries of a list (the newest, for lists kept oldest first).
template <typename T>
std::vector<T> newest(const std::vector<T>& all, std::size_t count) {
  // Example: 20 versions with count 12 skip 8 and keep the last 12; a list no longer than count is
  // returned whole.
  auto skip = all.size() > count ? all.size() - count : 0;
  return {all.begin() + static_cast<std::ptrdiff_t>(skip), all.end()};
}

Json history_document(const ItemState& item, std::size_t max_versions) {
  Json heads = Json::array();
  for (const auto& head : newest(item.heads, kMaxHeads))
    heads.push_back(head.to_string());
  Json versions = Json::array();
  for (const auto& version : newest(item.versions, max_versions))
    versions.push_back(json_forms::version(version, item.record_id));
  Json conflicts = Json::array();
  for (const auto& conflict : newest(item.conflicts, kMaxConflicts))
    conflicts.push_back(json_forms::conflict(conflict));
  // The truncated flags compare full list sizes with what was written; heads are capped at
  // kMaxHeads without any flag.
  return Json{{"schema_version", 1},
              {"record_id", item.record_id.to_string()},
              {"total_versions", item.versions.size()},
              {"versions_truncated", item.versions.size() > versions.size()},
              {"heads", heads},
              {"versions", versions},
              {"conflicts_truncated", item.conflicts.size() > conflicts.size()},
              {"conflicts", conflicts}};
}

}  // namespace

std::uint64_t completed_bytes(const Transfer& transfer, std::uint64_t now_ms) {
  // Zero speed means everything has arrived. Example: started at 1,000 ms at 400 bytes per second,
  // now 3,500 ms: 2,500 × 400 / 1,000 = 1,000 bytes, capped at total_bytes; a clock before the
  // start counts as 0.
  if (transfer.bytes_per_second == 0) return transfer.total_bytes;
  auto elapsed = now_ms > transfer.started_ms ? now_ms - transfer.started_ms : 0;
  auto done = elapsed * transfer.bytes_per_second / 1000;
  return std::min(done, transfer.total_bytes);
}

collab_types::GrantStatus grant_status(const Grant& grant, std::uint64_t now_ms) {
  using collab_types::GrantStatus;
  // The checks run in order, so revoked wins over expired and expired over exhausted; a grant
  // expiring at exactly now_ms is already expired.
  if (grant.revoked) return GrantStatus::Revoked;
  if (grant.expires_at_ms && *grant.expires_at_ms <= now_ms) return GrantStatus::Expired;
  if (grant.max_redemptions && grant.redemptions >= *grant.max_redemptions)
    return GrantStatus::Exhausted;
  return GrantStatus::Active;
}

std::string sync_text(const ItemState& item) {
  if (item.transfer.phase == Phase::Downloading) return "downloading";
  // Downloading wins over the stored residency; partial and not resident both read as projected.
  return item.residency == Residency::Resident ? "local" : "projected";
}

std::string availability(const ItemState& item, bool inherited_pin, std::uint64_t now_ms) {
  Json doc = {{"schema_version", 1}, {"record_id", item.record_id.to_string()}};
  if (item.current_version) doc["current_version"] = item.current_version->to_string();
  doc["residency"] = residency(item, now_ms);
  doc["transfer"] = transfer(item.transfer, now_ms);
  // A pin on the item or one inherited from a parent counts; it is reported as inherited only when
  // the item itself is not pinned.
  doc["policy"] = item.pinned || inherited_pin ? "pinned" : "automatic";
  doc["policy_inherited"] = !item.pinned && inherited_pin;
  doc["replicas"] = replicas(item);
  Json freshness = {{"metadata_observed_at_ms", now_ms}};
  // The verified and observed times are all stamped with now_ms, the moment of this read.
  if (item.residency == Residency::Resident) freshness["local_verified_at_ms"] = now_ms;
  if (item.replicas) freshness["replicas_observed_at_ms"] = now_ms;
  doc["freshness"] = freshness;
  auto text = doc.dump();
  // Only the progress object is dropped on the retry.
  if (text.size() > kAvailabilityMaxBytes) {
    doc["transfer"].erase("progress");
    text = doc.dump();
  }
  return text;
}

std::optional<std::string> share(const ItemState& item, std::uint64_t now_ms) {
  // Items without grants publish no share document.
  if (item.grants.empty()) return std::nullopt;
  // Tries the 32 newest grants, then one fewer each time, until the dump fits in 16,384 bytes; if
  // even one grant does not fit, nothing is published.
  for (std::size_t count = kMaxGrants; count > 0; --count) {
    Json grants = Json::array();
    for (const auto& g : newest(item.grants, count))
      grants.push_back(grant(g, now_ms));
    Json doc = {{"schema_version", 1},
                {"record_id", item.record_id.to_string()},
                {"observed_at_ms", now_ms},
                {"grants", grants}};
    auto text = doc.dump();
    if (text.size() <= kShareMaxBytes) return text;
  }
  return std::nullopt;
}

std::optional<std::string> history(const ItemState& item) {
  if (item.versions.empty()) return std::nullopt;
  // The same shrinking for versions, from 12 down to 1; heads and conflicts keep their own caps at
  // every step.
  for (std::size_t count = kMaxVersions; count > 0; --count) {
    auto text = history_document(item, count).dump();
    if (text.size() <= kHistoryMaxBytes) return text;
  }
  return std::nullopt;
}

std::optional<std::string> metadata(const ItemState& item) {
  // Directories and items without properties publish no metadata.
  if (!item.properties || item.is_dir) return std::nullopt;
  Json doc = {{"schema_version", 1},
              {"record_id", item.record_id.to_string()},
              {"properties", json_forms::properties(*item.properties)}};
  return doc.dump();
}

}  // namespace workspace_sim::projections
