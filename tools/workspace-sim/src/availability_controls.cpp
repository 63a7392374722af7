/*
 * Carries out the pin and availability control attributes on one item's record. Each entry point
 * first makes sure the item has a record, then rejects unknown values, then honours the configured
 * refusal, and only then changes state. Pinning a folder starts downloads for every recorded item
 * below it. Eviction refuses folders, pinned items, running transfers and, unless destructive,
 * items without a durable copy.
 */
#include <cerrno>

#include "controls.h"

namespace workspace_sim::controls {
namespace {

/// Brings the content of every item below a folder here (a pinned folder keeps its
/// contents offline).
void fetch_below(WorkspaceCore& core, std::string_view folder) {
  // With folder "a" the prefix "a/" matches "a/x" but not "ab"; for the root the prefix is empty,
  // so every record matches and only the rel != folder test leaves out the root record itself.
  std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  for (auto& [rel, item] : core.data.items) {
    if (rel.starts_with(prefix) && rel != folder)
      core.start_download(item, item.transfer.bytes_per_second);
  }
}

// The checks run in this order, so an item that is both pinned and downloading reports EPERM
// rather than EAGAIN.
int evict(WorkspaceCore& core, std::string_view rel, ItemState& item, bool destructive) {
  if (item.is_dir) return EISDIR;
  // Content kept offline is never removed, not even on request.
  if (item.pinned || core.inherited_pin(rel)) return EPERM;
  if (item.transfer.phase != Phase::Idle) return EAGAIN;
  bool durable_copy = item.replicas && item.replicas->durable > 0;
  if (!destructive && !durable_copy) return EBUSY;
  item.residency = Residency::NotResident;
  item.resident_bytes = 0;
  return 0;
}

}  // namespace

int pin(WorkspaceCore& core, std::string_view rel, std::string_view value) {
  auto* item = core.ensure(rel);
  if (!item) return ENOENT;
  if (value != "pinned" && value != "automatic") return EINVAL;
  // The value is checked before the configured refusal, so a malformed value reports EINVAL even
  // when controls are refused.
  if (core.options.refuse_controls != 0) return core.options.refuse_controls;
  item->pinned = value == "pinned";
  // Setting "automatic" only clears the flag: nothing is evicted.
  if (!item->pinned) return 0;
  if (item->is_dir) {
    fetch_below(core, rel);
  } else {
    core.start_download(*item, item->transfer.bytes_per_second);
  }
  return 0;
}

int availability(WorkspaceCore& core, std::string_view rel, std::string_view value) {
  auto* item = core.ensure(rel);
  if (!item) return ENOENT;
  bool known = value == "evict" || value == "evict-destructive" || value == "retry";
  if (!known) return EINVAL;
  if (core.options.refuse_controls != 0) return core.options.refuse_controls;
  // Settling first lets a download whose bytes have all arrived count as Idle, so retry or evict
  // is not refused with EAGAIN.
  core.settle_transfer(*item);
  if (value == "retry") {
    if (item->transfer.phase == Phase::Idle)
      core.start_download(*item, item->transfer.bytes_per_second);
    return 0;
  }
  return evict(core, rel, *item, value == "evict-destructive");
}

}  // namespace workspace_sim::controls
