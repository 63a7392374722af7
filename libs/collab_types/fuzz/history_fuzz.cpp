// Feeds one input to the history transport's record readers and the merge preflight reader,
// and checks what a successful read promises: a preflight within its bounds and of the asked
// conflict, a review that encodes into an intent which is valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "collab_types/history_records.h"
#include "collab_types/merge_preflight.h"
#include "collab_types/reference_json.h"

namespace {

using namespace collab_types;

void check_preflight(std::string_view text, const Uuid& conflict) {
  const auto p = parse_merge_preflight(text, conflict);
  if (!p) return;
  if (p->conflict_id != conflict || conflict.is_nil() || p->schema_version != 1 ||
      p->explanation.empty() || p->explanation.size() > kMergeExplanationMaxBytes ||
      p->diff_summary.size() > kMergeDiffSummaryMaxBytes || text.size() > kMergePreflightMaxBytes) {
    std::abort();
  }
}

void check_intent(const FileRestoreReviewV1& review) {
  FileRestoreIntentV1 intent;
  intent.intent_id.bytes[0] = 1;
  intent.review = review;
  intent.operation.target.bytes[15] = 1;
  const std::string encoded = encode_restore_intent(intent);
  if (testing::reference_verdict(encoded, 64) == testing::JsonVerdict::Refuses) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_history_read_response(text);
  if (const auto review = parse_history_review_response(text); review && review->result) {
    check_intent(*review->result);
  }
  if (const auto result = parse_history_restore_response(text)) {
    if (const auto* unchanged = std::get_if<checked::Unchanged>(&result->outcome))
      check_intent(unchanged->review);
  }
  // Against the id the simulator's seeds carry, and against whatever id the input names.
  check_preflight(text, *Uuid::parse("00000000-0000-4000-8000-000000000900"));
  const auto at = text.find("\"conflict_id\":\"");
  if (at != std::string_view::npos && text.size() >= at + 15 + 36) {
    if (const auto named = Uuid::parse(text.substr(at + 15, 36))) check_preflight(text, *named);
  }
  return 0;
}
