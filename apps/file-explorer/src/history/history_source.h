#pragma once

#include <collab_types/history_projection.h>
#include <collab_types/uuid.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "history/history_transport.h"
#include "model/file_entry.h"

/// What the history view reads through: the file it is pointed at (the target) and the
/// transport to that file's history. The window points it at the entry the keyboard focus is on.
namespace files::history {

/// One file whose history is shown. Every new target gets its own transport and a fresh random
/// id, so anything still in flight for an earlier target can be recognised and dropped.
struct HistoryTarget {
  std::filesystem::path path;
  collab_types::Uuid record_id;
  collab_types::Uuid id;
  std::shared_ptr<const HistoryTransport> transport;
};

/// Makes the transport of a new target; none when the file cannot be reached.
using TransportFactory =
    std::function<std::shared_ptr<const HistoryTransport>(const std::filesystem::path&)>;

/// The transport over the file's own extended attributes. Its descriptor is opened by the first
/// operation, which runs on a worker: opening a file of the workspace filesystem may wait on it.
TransportFactory xattr_transport_factory();

/// The version "Restore Previous Version…" offers: from the last listed version back to the
/// first, the first that is not a head, has content and whose id is a UUID.
std::optional<collab_types::Uuid> restore_candidate(const collab_types::HistoryProjection& history);

/// The history view's source. `follow` is called on every frame with the primary entry; the
/// target changes only when the file (its path or its record id) does.
class FileHistorySource {
 public:
  explicit FileHistorySource(TransportFactory factory = xattr_transport_factory())
      : factory_(std::move(factory)) {}

  /// Follows `entry`: a target for a file whose history projection names a valid record id,
  /// otherwise none. Returns true when the target changed.
  bool follow(const model::FileEntry* entry);
  /// Hands over a target (or none).
  void set_target(std::optional<HistoryTarget> target) { target_ = std::move(target); }
  const std::optional<HistoryTarget>& target() const { return target_; }

 private:
  TransportFactory factory_;
  std::optional<HistoryTarget> target_;
};

using collab_types::random_uuid;

}  // namespace files::history
