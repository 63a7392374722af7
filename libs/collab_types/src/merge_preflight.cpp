/*
 * Parses the merge preflight document for one conflict. read_preflight fills the record through
 * detail::read_record, with field indexes following kFields, and parse_merge_preflight then
 * refuses results that are well formed but not acceptable for the caller's conflict.
 */
#include "collab_types/merge_preflight.h"

#include "collab_types/detail/record_reader.h"

namespace collab_types {
namespace {

using detail::FieldNames;
using detail::JsonCursor;

bool read_preflight(JsonCursor& c, MergePreflightProjectionV1& out) {
  static constexpr FieldNames<5> kFields{"schema_version", "conflict_id", "safe", "explanation",
                                         "diff_summary"};
  // All five fields are required, and the call passes Refuse and ObjectOnly.
  return detail::read_record(
      c, kFields, detail::required_fields({0, 1, 2, 3, 4}),
      [&](std::size_t field) {
        switch (field) {
          case 0:
            return detail::read_uint(c, out.schema_version);
          case 1:
            return detail::read_uuid(c, out.conflict_id);
          case 2:
            return c.read_bool(out.safe);
          case 3:
            return c.read_string(out.explanation);
          default:
            return c.read_string(out.diff_summary);
        }
      },
      detail::UnknownKeys::Refuse, detail::RecordForms::ObjectOnly);
}

}  // namespace

std::optional<MergePreflightProjectionV1> parse_merge_preflight(std::string_view json,
                                                                const Uuid& conflict_id) {
  auto preflight = detail::parse_document<MergePreflightProjectionV1>(json, kMergePreflightMaxBytes,
                                                                      read_preflight);
  if (!preflight) return std::nullopt;
  const auto& p = *preflight;
  // A parsed document is still refused when its version is not 1, its conflict id is nil or names
  // another conflict, or its explanation is empty or longer than kMergeExplanationMaxBytes. An
  // empty diff summary passes.
  if (p.schema_version != 1 || p.conflict_id.is_nil() || p.conflict_id != conflict_id ||
      p.explanation.empty() || p.explanation.size() > kMergeExplanationMaxBytes ||
      p.diff_summary.size() > kMergeDiffSummaryMaxBytes) {
    return std::nullopt;
  }
  return preflight;
}

}  // namespace collab_types
