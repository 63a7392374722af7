#pragma once

#include <collab_types/file_conflict.h>
#include <collab_types/file_properties.h>
#include <collab_types/history_projection.h>
#include <collab_types/keys.h>
#include <collab_types/share_projection.h>
#include <collab_types/uuid.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// What the simulator knows about one item of the workspace. Everything the filesystem
/// publishes is computed from these records when it is read.
namespace workspace_sim {

using collab_types::Digest;
using collab_types::HistoryActor;
using collab_types::PublicKey;
using collab_types::Uuid;

enum class Residency : std::uint8_t { NotResident, Partial, Resident };
enum class Phase : std::uint8_t { Idle, Queued, Downloading, Uploading, Verifying };

/// A download in flight. Its progress is a function of the clock: `bytes_per_second` bytes
/// arrive every second after `started_ms`; 0 means the content arrives at once.
struct Transfer {
  Phase phase = Phase::Idle;
  std::uint64_t started_ms = 0;
  std::uint64_t bytes_per_second = 0;
  std::uint64_t total_bytes = 0;
  std::optional<std::string> last_error;
  std::optional<std::uint64_t> last_error_at_ms;
  friend bool operator==(const Transfer&, const Transfer&) = default;
};

struct Replicas {
  std::uint32_t reachable = 0;
  std::uint32_t durable = 0;
  friend bool operator==(const Replicas&, const Replicas&) = default;
};

struct Version {
  Uuid id;
  std::vector<Uuid> parents;
  HistoryActor actor;
  std::uint64_t timestamp_ms = 0;
  std::optional<Digest> content;  ///< none for versions without content
  Digest metadata_hash{};
  collab_types::FileProvenance provenance;
  friend bool operator==(const Version&, const Version&) = default;
};

struct Grant {
  Uuid id;
  std::optional<PublicKey> person;  ///< none: a bearer link
  collab_types::SharePermission permission = collab_types::SharePermission::View;
  std::optional<std::uint64_t> expires_at_ms;
  bool revoked = false;
  std::uint64_t redemptions = 0;
  std::optional<std::uint64_t> max_redemptions;
  friend bool operator==(const Grant&, const Grant&) = default;
};

struct ItemState {
  Uuid record_id;
  bool is_dir = false;

  /// The content hash and the size and modification time it was computed for.
  std::optional<Digest> content_hash;
  std::uint64_t hashed_size = 0;
  std::int64_t hashed_mtime_ns = -1;

  Residency residency = Residency::Resident;
  std::uint64_t resident_bytes = 0;  ///< only for Partial
  bool pinned = false;               ///< pinned on this item itself (not through a parent)
  std::optional<Replicas> replicas;  ///< none: replica safety never verified
  Transfer transfer;

  /// The version the item's content is; none before the first version.
  std::optional<Uuid> current_version;
  std::vector<Version> versions;  ///< oldest first
  std::vector<Uuid> heads;
  std::vector<collab_types::FileConflictV1> conflicts;

  std::vector<Grant> grants;
  std::optional<collab_types::FilePropertiesV1> properties;
  std::optional<Digest> thumbnail;  ///< the blob holding the embedded thumbnail

  friend bool operator==(const ItemState&, const ItemState&) = default;
};

}  // namespace workspace_sim
