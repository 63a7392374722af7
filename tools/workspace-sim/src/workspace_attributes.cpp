/*
 * Serves the extended attributes of mounted items from the core's records. `read_attribute`
 * answers only names in the workspace namespaces and returns nullopt for the rest. It settles the
 * transfer and refreshes the hash first. It then tries per-item projections, root-only attributes,
 * merge preflight and history transport in that order, and ends in ENODATA. `write_attribute`
 * routes control names to controls and history transport and saves on success, while
 * `attribute_names` lists the candidates that read back with a value.
 */
#include <collab_types/attribute_names.h>

#include <cerrno>
#include <span>

#include "controls.h"
#include "core.h"
#include "history.h"
#include "history_transport.h"
#include "projections.h"
#include "record_index.h"

namespace workspace_sim {
namespace {

namespace names = collab_types::attribute_names;

constexpr std::string_view kRecordId = "user.vask.record-id";
constexpr std::string_view kAvailability = "user.vask.availability";
constexpr std::string_view kShare = "user.vask.share";
constexpr std::string_view kHistory = "user.vask.history";
constexpr std::string_view kSync = "user.vask.sync";
constexpr std::string_view kContentHash = "user.vask.content-hash";
constexpr std::string_view kMetadata = "user.vask.metadata";
constexpr std::size_t kMaxThumbnailBytes = 1u << 20;

bool is_workspace_name(std::string_view name) {
  // Names under either of these two prefixes are claimed by the workspace.
  return name.starts_with("user.vask.") || name.starts_with("user.nox.");
}

AttributeValue present(std::optional<std::string> value) {
  // A missing projection reads as ENODATA.
  if (!value) return std::unexpected(ENODATA);
  return std::move(*value);
}

std::string raw(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

/// The per-item projections; none for names that are not one of them.
std::optional<AttributeValue> projection(WorkspaceCore& core, std::string_view rel,
                                         const ItemState& item, std::string_view name) {
  const bool file = !item.is_dir;
  if (name == kRecordId) return raw(item.record_id.bytes);
  if (name == kAvailability)
    return projections::availability(item, core.inherited_pin(rel), core.now());
  if (name == kShare) return present(projections::share(item, core.now()));
  if (name == kHistory) return present(projections::history(item));
  // Directories stop here, and the names below apply only to files.
  if (!file) return std::nullopt;
  if (name == kSync) return projections::sync_text(item);
  if (name == kContentHash)
    return present(item.content_hash ? std::optional(raw(*item.content_hash)) : std::nullopt);
  if (name == kMetadata) return present(projections::metadata(item));
  if (name == names::kThumbnail) {
    // Thumbnails are served up to 1 MiB, and a larger or missing blob reads as ENODATA.
    return present(item.thumbnail ? core.store.get_blob(*item.thumbnail, kMaxThumbnailBytes)
                                  : std::nullopt);
  }
  return std::nullopt;
}

std::optional<AttributeValue> root_attribute(WorkspaceCore& core, std::string_view name) {
  if (name == names::kShareControl) {
    // When no share socket is configured, the control reads as ENODATA.
    if (!core.options.share_socket) return std::unexpected(ENODATA);
    return core.options.share_socket->string();
  }
  return record_index::read(core, name);
}

}  // namespace

std::optional<AttributeValue> Workspace::read_attribute(std::string_view rel,
                                                        std::string_view name) {
  if (!is_workspace_name(name)) return std::nullopt;
  std::lock_guard lock(core_->mutex);
  auto* item = core_->ensure(rel);
  // A path that `ensure` gives no record for reads as ENODATA.
  if (!item) return std::unexpected(ENODATA);
  core_->settle_transfer(*item);
  core_->refresh_hash(rel, *item);
  // Per-item projections are tried first, so the root's own attributes come before the record
  // index.
  if (auto value = projection(*core_, rel, *item, name)) return value;
  if (rel.empty()) {
    if (auto value = root_attribute(*core_, name)) return value;
  }
  // Merge preflight names apply only to files.
  if (auto conflict = names::parse_merge_preflight(name); conflict && !item->is_dir)
    return history::merge_preflight(*core_, rel, *conflict);
  if (auto value = history_transport::read(*core_, rel, name)) return value;
  return std::unexpected(ENODATA);
}

std::optional<int> Workspace::write_attribute(std::string_view rel, std::string_view name,
                                              std::string_view value) {
  if (!is_workspace_name(name)) return std::nullopt;
  std::lock_guard lock(core_->mutex);
  // Any other workspace name is refused with EACCES.
  int result = EACCES;  // the published attributes are the filesystem's own
  if (name == names::kPin) {
    result = controls::pin(*core_, rel, value);
  } else if (name == names::kAvailabilityControl) {
    result = controls::availability(*core_, rel, value);
  } else if (name == names::kHistoryControl) {
    result = controls::history(*core_, rel, value);
  } else if (name == names::kHistoryRestore) {
    result = history_transport::submit_restore(*core_, rel, value);
  }
  // Only a successful write is saved.
  if (result == 0) core_->save_or_log();
  return result;
}

std::vector<std::string> Workspace::attribute_names(std::string_view rel) {
  std::vector<std::string> out;
  {
    std::lock_guard lock(core_->mutex);
    // The lock is released here because `read_attribute` takes it again for each name.
    if (!core_->ensure(rel)) return out;
  }
  const std::string_view candidates[] = {
      kRecordId,         kAvailability,       kShare, kHistory, kSync, kContentHash, kMetadata,
      names::kThumbnail, names::kShareControl};
  for (auto name : candidates) {
    // A name is listed only when it reads as a value rather than an error.
    if (auto value = read_attribute(rel, name); value && *value) out.emplace_back(name);
  }
  if (rel.empty()) {
    std::lock_guard lock(core_->mutex);
    // The root also lists the record index's names.
    for (auto& name : record_index::names(*core_))
      out.push_back(std::move(name));
  }
  return out;
}

}  // namespace workspace_sim
