/*
 * Reads the collaboration state kept in extended attributes on a file or folder and turns each
 * attribute into a typed value, dropping anything it cannot accept. Each read_* function pairs an
 * attribute name with a byte cap and a decoder, all run through read_and_decode. Projection
 * decoders parse through collab_types and then pass through checked, which keeps a result only if
 * the matching is_consistent overload accepts it. read_collab_state gathers them all for an item
 * inside the workspace and reads the attributes that apply only to files just for files.
 */
#include "model/collab_state.h"

#include "model/xattr_read.h"
#include "sys/utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace files::model {
namespace {

using collab_types::AvailabilityProjection;
using collab_types::HistoryProjection;
using collab_types::MetadataProjection;
using collab_types::ShareProjection;

template <class T>
std::optional<T> read_and_decode(const std::filesystem::path& path, const char* name,
                                 std::size_t max_bytes,
                                 std::optional<T> (*decode)(std::string_view)) {
  // The decoder sees bytes only when read_attribute produced a value within `max_bytes`; otherwise
  // the result is nullopt.
  const auto value = read_attribute(path, name, max_bytes);
  if (!value) return std::nullopt;
  return decode(*value);
}

template <class T>
std::optional<T> checked(std::optional<T> parsed) {
  // A parse failure passes through as nullopt, and a parsed but inconsistent projection becomes
  // nullopt too, so callers never get one that fails these checks.
  if (parsed && !is_consistent(*parsed)) return std::nullopt;
  return parsed;
}

}  // namespace

std::optional<collab_types::Uuid> decode_record_id(std::string_view value) {
  // The attribute holds the 16 raw bytes of the id, not text; 15 or 17 bytes are refused.
  if (value.size() != 16) return std::nullopt;
  collab_types::Uuid id;
  std::memcpy(id.bytes.data(), value.data(), 16);
  return id;
}

std::optional<collab_types::Digest> decode_content_hash(std::string_view value) {
  // A digest is exactly 32 raw bytes, copied as they are.
  if (value.size() != 32) return std::nullopt;
  collab_types::Digest digest;
  std::memcpy(digest.data(), value.data(), 32);
  return digest;
}

std::optional<SyncState> decode_sync_state(std::string_view value) {
  if (!sys::is_valid_utf8(value)) return std::nullopt;
  // The value must be valid UTF-8 before trimming; surrounding white space is allowed, so
  // "local\n" reads as Local, but matching is case-sensitive, so "Local" is refused.
  value = sys::trim_white_space(value);
  if (value == "local") return SyncState::Local;
  if (value == "projected") return SyncState::Projected;
  if (value == "downloading") return SyncState::Downloading;
  return std::nullopt;
}

bool is_consistent(const AvailabilityProjection& a) {
  if (a.schema_version != 1) return false;
  // An error and its timestamp must come together: an error without a time, or a time without an
  // error, is refused.
  if (a.transfer.last_error.has_value() != a.transfer.last_error_at_ms.has_value()) return false;
  const auto& progress = a.transfer.progress;
  // Checked only when a total is present: 150 bytes completed of a 100-byte total is refused.
  return !(progress && progress->total_bytes && progress->completed_bytes > *progress->total_bytes);
}

bool is_consistent(const ShareProjection& s) {
  return s.schema_version == 1 && s.grants.size() <= kMaxShareGrants;
}

bool is_consistent(const HistoryProjection& h) {
  // The id must parse as a UUID. Versions below are compared with the stored text, and conflicts
  // with the parsed value.
  const auto record_id = collab_types::Uuid::parse(h.record_id);
  if (!record_id) return false;
  if (h.schema_version != 1) return false;
  if (h.versions.size() > kMaxHistoryVersions || h.conflicts.size() > kMaxHistoryConflicts ||
      h.heads.size() > kMaxHistoryHeads) {
    return false;
  }
  // The total may exceed the listed versions but not fall short of them: a total of 3 with 5
  // versions listed is refused.
  if (h.total_versions < h.versions.size()) return false;
  for (const auto& version : h.versions) {
    if (version.record_id != h.record_id) return false;
    if (version.parents.size() > kMaxVersionParents) return false;
    // A version that names itself among its own parents is refused.
    if (std::find(version.parents.begin(), version.parents.end(), version.id) !=
        version.parents.end()) {
      return false;
    }
  }
  for (const auto& conflict : h.conflicts) {
    if (conflict.record_id != *record_id || !conflict.validate()) return false;
  }
  return true;
}

bool is_consistent(const MetadataProjection& m) {
  // A nil record id or properties that fail their own validation refuse the whole projection.
  return m.schema_version == 1 && !m.record_id.is_nil() && m.properties.validate().has_value();
}

std::optional<AvailabilityProjection> decode_availability(std::string_view value) {
  return checked(collab_types::parse_availability_projection(value));
}
std::optional<ShareProjection> decode_share(std::string_view value) {
  return checked(collab_types::parse_share_projection(value));
}
std::optional<HistoryProjection> decode_history(std::string_view value) {
  return checked(collab_types::parse_history_projection(value));
}
std::optional<MetadataProjection> decode_metadata(std::string_view value) {
  return checked(collab_types::parse_metadata_projection(value));
}

std::optional<collab_types::Uuid> read_record_id(const std::filesystem::path& path) {
  // The caps of 16 and 32 bytes are exactly the sizes the decoders accept.
  return read_and_decode(path, kRecordIdAttribute, 16, decode_record_id);
}
std::optional<collab_types::Digest> read_content_hash(const std::filesystem::path& path) {
  return read_and_decode(path, kContentHashAttribute, 32, decode_content_hash);
}
std::optional<SyncState> read_sync_state(const std::filesystem::path& path) {
  return read_and_decode(path, kSyncAttribute, kMaxAttributeBytes, decode_sync_state);
}
std::optional<AvailabilityProjection> read_availability(const std::filesystem::path& path) {
  return read_and_decode(path, kAvailabilityAttribute,
                         collab_types::kAvailabilityProjectionMaxBytes, decode_availability);
}
std::optional<ShareProjection> read_share(const std::filesystem::path& path) {
  return read_and_decode(path, kShareAttribute, collab_types::kShareProjectionMaxBytes,
                         decode_share);
}
std::optional<HistoryProjection> read_history(const std::filesystem::path& path) {
  return read_and_decode(path, kHistoryAttribute, collab_types::kHistoryProjectionMaxBytes,
                         decode_history);
}
std::optional<MetadataProjection> read_metadata(const std::filesystem::path& path) {
  return read_and_decode(path, kMetadataAttribute, collab_types::kMetadataProjectionMaxBytes,
                         decode_metadata);
}

CollabState read_collab_state(const std::filesystem::path& path, InWorkspace in_workspace,
                              ItemKind kind) {
  CollabState state;
  // Outside the workspace, no attribute is read and every field stays empty.
  if (in_workspace == InWorkspace::No) return state;
  const bool is_file = kind == ItemKind::File;
  // Sync state, content hash and metadata are read only for files; the id, availability, share and
  // history are read for any kind of item.
  if (is_file) {
    state.sync = read_sync_state(path);
    state.content_hash = read_content_hash(path);
  }
  state.record_id = read_record_id(path);
  state.availability = read_availability(path);
  state.share = read_share(path);
  state.history = read_history(path);
  if (is_file) state.metadata = read_metadata(path);
  return state;
}

std::size_t active_grant_count(const ShareProjection& share) {
  // Only grants with Active status count; an empty grant list gives 0.
  return static_cast<std::size_t>(std::count_if(
      share.grants.begin(), share.grants.end(),
      [](const auto& grant) { return grant.status == collab_types::GrantStatus::Active; }));
}

bool has_open_conflict(const HistoryProjection* history) {
  // A null history counts as having no open conflict.
  return history != nullptr &&
         std::any_of(history->conflicts.begin(), history->conflicts.end(),
                     [](const auto& conflict) {
                       return conflict.status == collab_types::ConflictStatus::Open;
                     });
}

}  // namespace files::model
