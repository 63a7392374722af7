#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collab_types/uuid.h"

/// Names of the workspace filesystem's extended attributes whose form carries a value (a
/// conflict id, an intent id, an index revision and page position). The program and the
/// workspace simulator build and parse them here, so both sides always agree.
namespace collab_types::attribute_names {

inline constexpr std::string_view kShareControl = "user.vask.share-control";
inline constexpr std::string_view kPin = "user.vask.pin";
inline constexpr std::string_view kAvailabilityControl = "user.vask.availability-control";
inline constexpr std::string_view kHistoryControl = "user.vask.history-control";
inline constexpr std::string_view kThumbnail = "user.vask.thumb";

inline constexpr std::string_view kMergePreflightPrefix = "user.vask.merge-preflight.";
/// "user.vask.merge-preflight." + the conflict id, hyphenated and lower case.
std::string merge_preflight(const Uuid& conflict_id);
/// The conflict id of a merge preflight name; none for any other name.
std::optional<Uuid> parse_merge_preflight(std::string_view name);

inline constexpr std::string_view kRecordIndexV1 = "user.vask.record-index";
inline constexpr std::string_view kRecordIndexV2 = "user.vask.record-index.v2";
inline constexpr std::string_view kRecordIndexV3 = "user.vask.record-index.v3";
/// "user.vask.record-index.v3" "." revision "." cursor (hyphenated UUID text).
std::string record_index_v3_page(std::string_view revision, const Uuid& cursor);
/// "user.vask.record-index.v2" "." revision "." offset in decimal.
std::string record_index_v2_page(std::string_view revision, std::uint64_t offset);

struct RecordIndexV3Page {
  std::string revision;
  Uuid cursor;
};
struct RecordIndexV2Page {
  std::string revision;
  std::uint64_t offset = 0;
};
std::optional<RecordIndexV3Page> parse_record_index_v3_page(std::string_view name);
std::optional<RecordIndexV2Page> parse_record_index_v2_page(std::string_view name);

inline constexpr std::string_view kHistoryReview = "user.nox.history-review";
inline constexpr std::string_view kHistoryRestore = "user.nox.history-restore";
inline constexpr std::string_view kHistoryResultPrefix = "user.nox.history-result.";
/// "user.nox.history-result." + the intent id, hyphenated and lower case.
std::string history_result(const Uuid& intent_id);
std::optional<Uuid> parse_history_result(std::string_view name);

}  // namespace collab_types::attribute_names
