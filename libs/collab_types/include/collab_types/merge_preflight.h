#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collab_types/uuid.h"

namespace collab_types {

/// "user.vask.merge-preflight.<conflict id>": whether the workspace filesystem can merge the
/// two sides of a text conflict without overlapping edits, with its explanation and a summary
/// of the changes.
struct MergePreflightProjectionV1 {
  std::uint16_t schema_version = 0;
  Uuid conflict_id;
  bool safe = false;
  std::string explanation;
  std::string diff_summary;
  friend bool operator==(const MergePreflightProjectionV1&,
                         const MergePreflightProjectionV1&) = default;
};

inline constexpr std::size_t kMergePreflightMaxBytes = 4096;
inline constexpr std::size_t kMergeExplanationMaxBytes = 512;
inline constexpr std::size_t kMergeDiffSummaryMaxBytes = 1024;

/// Strict reading of a preflight of `conflict_id`: none above kMergePreflightMaxBytes (checked
/// before parsing), for unknown, repeated or missing keys, a schema other than 1, a nil
/// conflict id or one other than `conflict_id`, an explanation outside 1 to 512 bytes or a diff
/// summary above 1,024 bytes.
std::optional<MergePreflightProjectionV1> parse_merge_preflight(std::string_view json,
                                                                const Uuid& conflict_id);

}  // namespace collab_types
