#pragma once

#include <cstddef>
#include <string>

#include "collab_types/file_conflict.h"
#include "collab_types/uuid.h"

namespace collab_types {

/// A conflict resolution asked of the workspace filesystem by writing "user.vask.history-control"
/// on the file: which conflict, how, and the version the strategy names.
struct HistoryControlV1 {
  Uuid conflict_id;
  ConflictStrategy strategy = ConflictStrategy::KeepCurrent;
  Uuid version_id;
  friend bool operator==(const HistoryControlV1&, const HistoryControlV1&) = default;
};

/// The control document is refused by the filesystem above this many bytes.
inline constexpr std::size_t kHistoryControlMaxBytes = 1024;

/// {"schema_version":1,"operation":{"operation":"resolve_conflict","conflict_id":…,
/// "strategy":…,"version_id":…}}: compact, keys in this order, ids hyphenated in lower case.
std::string encode_history_control(const HistoryControlV1& control);

}  // namespace collab_types
