/*
 * Tests the readers and writers for file-history documents: history read responses (pages, single
 * versions and named errors), checked restore outcomes and reviews, restore-intent and
 * conflict-control encoding, and merge preflights. Inputs are built by nesting sample helpers. A
 * value such as page_value_json goes inside ok_json, and that goes inside read_response_json. The
 * envelope's optional second argument sets its schema_version. Most tests are tables of labelled
 * JSON texts that must either parse or be refused, and each failure message names the row. Size
 * bounds are checked by padding a valid document to exactly its limit and then to one byte past
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collab_types/history_control.h"
#include "collab_types/history_records.h"
#include "collab_types/history_samples.h"
#include "collab_types/merge_preflight.h"

namespace collab_types {
namespace {

using namespace testing;

// Turns the sample version id for n into a Uuid. The parse result is dereferenced without a check,
// so version_id(n) must give a parseable UUID for every n these tests use.
Uuid id(int n) {
  return *Uuid::parse(version_id(n));
}

TEST(HistoryReadResponseTest, ReadsAPageNewestFirst) {
  // The default page holds three versions, one head and no next_after. Because front() is version
  // 3, versions are listed newest first.
  const auto r = parse_history_read_response(read_response_json(ok_json(page_value_json())));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->schema_version, 1);
  ASSERT_TRUE(r->result.has_value());
  const auto& page = std::get<FileHistoryPageV1>(*r->result);
  EXPECT_EQ(page.scope.workspace_id, *Uuid::parse(kWorkspaceId));
  EXPECT_EQ(page.scope.frontier, std::vector{id(3)});
  ASSERT_EQ(page.versions.size(), 3u);
  EXPECT_EQ(page.versions.front().id, version_id(3));
  EXPECT_EQ(page.total_versions, 3u);
  EXPECT_EQ(page.heads, std::vector{id(3)});
  EXPECT_EQ(page.current_revision, 3u);
  EXPECT_FALSE(page.next_after.has_value());

  // Passing a quoted id as page_value_json's argument fills next_after. It is read back as a Uuid
  // equal to id(1), not as text.
  const auto more = parse_history_read_response(
      read_response_json(ok_json(page_value_json(json_quoted(version_id(1))))));
  ASSERT_TRUE(more && more->result);
  EXPECT_EQ(std::get<FileHistoryPageV1>(*more->result).next_after, id(1));
}

TEST(HistoryReadResponseTest, ReadsAVersionAndEveryErrorName) {
  // A Version result carries a scope and one version. It parses to the FileHistoryVersionV1
  // alternative of the result variant.
  const auto v = parse_history_read_response(
      read_response_json(ok_json(R"({"kind":"Version","scope":)" + scope_json() + R"(,"version":)" +
                                 transport_version_json(2) + "}")));
  ASSERT_TRUE(v && v->result);
  EXPECT_EQ(std::get<FileHistoryVersionV1>(*v->result).version.id, version_id(2));

  // Each error enumerator is written with to_json_name and must parse back to the same value. This
  // keeps the name table and the reader in step for all seven errors listed.
  for (auto error : {FileHistoryReadErrorV1::Stale, FileHistoryReadErrorV1::NotVisible,
                     FileHistoryReadErrorV1::MissingVersion, FileHistoryReadErrorV1::InvalidRequest,
                     FileHistoryReadErrorV1::Unavailable, FileHistoryReadErrorV1::TooLarge,
                     FileHistoryReadErrorV1::NoContent}) {
    const auto e = parse_history_read_response(
        read_response_json(R"({"Err":")" + std::string(to_json_name(error)) + "\"}"));
    ASSERT_TRUE(e.has_value()) << to_json_name(error);
    // An Err document yields a present response whose result is an unexpected holding the error. A
    // failed parse would instead give an empty optional.
    EXPECT_EQ(e->result, std::unexpected(error));
  }
}

// Table row shared by several tests. name labels failures, json is the complete input, and ok says
// whether parsing must succeed.
struct Case {
  const char* name;
  std::string json;
  bool ok;
};

// The page and version shapes are exact. next_after is required on a page even when there are no
// more pages, and a version result may not carry page keys such as heads. The result object must
// hold exactly one of Ok and Err. An unexpected schema number still parses, leaving the judgement
// to the caller.
TEST(HistoryReadResponseTest, StrictReadingRules) {
  const std::string page = page_value_json();
  const std::vector<Case> cases = {
      {"a schema other than 1 is still read (the transport judges it)",
       read_response_json(ok_json(page), 2), true},
      {"unknown top-level key", R"({"schema_version":1,"x":0,"result":)" + ok_json(page) + "}",
       false},
      {"unknown page key", read_response_json(ok_json(page_value_json("null", R"(,"x":1)"))),
       false},
      {"a page without next_after",
       read_response_json(ok_json(R"({"kind":"Page","scope":)" + scope_json() +
                                  R"(,"versions":[],"total_versions":0,"heads":[],)"
                                  R"("current_revision":0})")),
       false},
      {"a version with page keys",
       read_response_json(ok_json(R"({"kind":"Version","scope":)" + scope_json() +
                                  R"(,"heads":[],"version":)" + transport_version_json(1) + "}")),
       false},
      {"both Ok and Err", read_response_json(R"({"Ok":)" + page + R"(,"Err":"Stale"})"), false},
      {"neither Ok nor Err", read_response_json("{}"), false},
      {"an unknown error name", read_response_json(R"({"Err":"Gone"})"), false},
      {"the array form of a record", R"([1,)" + ok_json(page) + "]", false},
      {"a frontier id that is not a UUID",
       read_response_json(ok_json(page_value_json("\"not-a-uuid\""))), false},
      {"trailing bytes", read_response_json(ok_json(page)) + "x", false},
  };
  // Only success or failure is asserted, so a row refused for a different reason than its label
  // still passes.
  for (const Case& c : cases)
    EXPECT_EQ(parse_history_read_response(c.json).has_value(), c.ok) << c.name;
}

// padded_to grows the text to the given length with filler the reader accepts. At exactly
// kHistoryResponseMaxBytes the text parses, and one byte more is refused, so the bound is
// inclusive.
TEST(HistoryReadResponseTest, TheBoundIsCheckedBeforeParsing) {
  const std::string doc = read_response_json(ok_json(page_value_json()));
  EXPECT_TRUE(parse_history_read_response(padded_to(doc, kHistoryResponseMaxBytes)));
  EXPECT_FALSE(parse_history_read_response(padded_to(doc, kHistoryResponseMaxBytes + 1)));
}

// Each restore outcome tag appears with exactly the keys it needs. outcome_name on the parsed
// variant must return the same tag, which ties the reader and the name table together for all ten
// outcomes.
TEST(CheckedOutcomeTest, EveryOutcomeReadsWithExactlyItsKeys) {
  struct OutcomeCase {
    std::string json;
    std::string_view name;
  };
  // version_id(700) is used only as a convenient valid UUID for the intent id.
  const std::string intent = json_quoted(version_id(700));
  const std::vector<OutcomeCase> cases = {
      {R"({"outcome":"applied","receipt":)" + receipt_json() + "}", "applied"},
      {R"({"outcome":"unchanged","intent_id":)" + intent + R"(,"review":)" + review_json() + "}",
       "unchanged"},
      {R"({"outcome":"recovery_pending","intent_id":)" + intent + "}", "recovery_pending"},
      {R"({"outcome":"review_required"})", "review_required"},
      {R"({"outcome":"not_visible"})", "not_visible"},
      {R"({"outcome":"read_only"})", "read_only"},
      {R"({"outcome":"pending_writes"})", "pending_writes"},
      {R"({"outcome":"unsupported_owner","mapping":"no mapping"})", "unsupported_owner"},
      {R"({"outcome":"unavailable"})", "unavailable"},
      {R"({"outcome":"invalid_request"})", "invalid_request"},
  };
  for (const auto& c : cases) {
    const auto r = parse_history_restore_response(restore_response_json(c.json));
    ASSERT_TRUE(r.has_value()) << c.name;
    EXPECT_EQ(outcome_name(r->outcome), c.name);
  }
  // cases[0] is the applied row. Its receipt from receipt_json selects version 1, restores
  // revision 4 and compensates nothing. std::get throws if the parsed alternative is not Applied.
  const auto applied = parse_history_restore_response(restore_response_json(cases[0].json));
  const auto& receipt = std::get<checked::Applied>(applied->outcome).receipt;
  EXPECT_EQ(receipt.selected_version, id(1));
  EXPECT_EQ(receipt.restored_revision, 4u);
  EXPECT_FALSE(receipt.compensates.has_value());
  const auto unchanged = parse_history_restore_response(restore_response_json(cases[1].json));
  EXPECT_EQ(std::get<checked::Unchanged>(unchanged->outcome).intent_id, id(700));
}

// A tagged outcome is refused when a required key is missing, when a key belongs to another
// outcome, when the tag is unknown, or when there is no tag.
TEST(CheckedOutcomeTest, RefusesKeysOfAnotherOutcome) {
  const std::vector<Case> cases = {
      {"applied without its receipt", R"({"outcome":"applied"})", false},
      {"review_required with a mapping", R"({"outcome":"review_required","mapping":"m"})", false},
      {"unsupported_owner without its mapping", R"({"outcome":"unsupported_owner"})", false},
      {"an unknown outcome", R"({"outcome":"exploded"})", false},
      {"no tag", R"({"mapping":"m"})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_history_restore_response(restore_response_json(c.json)).has_value(), c.ok)
        << c.name;
  }
}

// A review response wraps either a complete review in Ok or a checked outcome object in Err. The
// Err form compares equal to an unexpected holding that outcome.
TEST(CheckedReviewTest, ReadsAReviewOrAnOutcome) {
  const auto ok = parse_history_review_response(read_response_json(ok_json(review_json())));
  ASSERT_TRUE(ok && ok->result);
  EXPECT_TRUE(ok->result->is_complete());
  const auto err =
      parse_history_review_response(read_response_json(R"({"Err":{"outcome":"read_only"}})"));
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->result, std::unexpected(CheckedHistoryOutcomeV1(checked::ReadOnly{})));

  // Passing the nil UUID into review_json still parses, but is_complete reports false.
  // Completeness is therefore a check separate from parsing.
  const auto nil = parse_history_review_response(
      read_response_json(ok_json(review_json("00000000-0000-0000-0000-000000000000"))));
  ASSERT_TRUE(nil && nil->result);
  EXPECT_FALSE(nil->result->is_complete());
}

// The expected text fixes the key order as schema_version, intent_id, review, operation. The
// review must be re-emitted byte for byte as review_json wrote it.
TEST(RestoreIntentTest, EncodesKeysInOrderAndEveryOperation) {
  FileRestoreIntentV1 intent;
  intent.intent_id = id(700);
  intent.review =
      *parse_history_review_response(read_response_json(ok_json(review_json())))->result;
  intent.operation = {RestoreOperationV1::Kind::Restore, id(1)};
  EXPECT_EQ(encode_restore_intent(intent),
            R"({"schema_version":1,"intent_id":")" + version_id(700) + R"(","review":)" +
                review_json() + R"(,"operation":{"operation":"restore","version_id":")" +
                version_id(1) + R"("}})");
  // The key naming the target depends on the kind: restore uses version_id, undo uses
  // restore_intent and redo uses undo_intent. All three take their value from operation.target.
  intent.operation = {RestoreOperationV1::Kind::Undo, id(700)};
  EXPECT_NE(encode_restore_intent(intent).find(R"({"operation":"undo","restore_intent":")"),
            std::string::npos);
  intent.operation = {RestoreOperationV1::Kind::Redo, id(701)};
  EXPECT_NE(encode_restore_intent(intent).find(R"({"operation":"redo","undo_intent":")"),
            std::string::npos);
  EXPECT_TRUE(intent.is_complete());
  // A default-constructed Uuid target makes an otherwise complete intent report incomplete.
  intent.operation.target = Uuid{};
  EXPECT_FALSE(intent.is_complete());
}

// The control document nests the operation under schema_version 1, writing the conflict id, the
// strategy's enum name and the chosen version id in that order.
TEST(HistoryControlTest, EncodesTheResolutionDocument) {
  const auto conflict = *Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
  EXPECT_EQ(encode_history_control({conflict, ConflictStrategy::UseOther, id(2)}),
            R"({"schema_version":1,"operation":{"operation":"resolve_conflict",)"
            R"("conflict_id":"123e4567-e89b-12d3-a456-426614174000","strategy":"UseOther",)"
            R"("version_id":")" +
                version_id(2) + R"("}})");
}

// Builds a schema 1 preflight with safe set to true. explanation and summary are pasted in without
// escaping, so callers must not pass quotes or backslashes. extra is spliced in before the closing
// brace to add members.
std::string preflight_json(std::string_view conflict, std::string explanation, std::string summary,
                           std::string extra = "") {
  return R"({"schema_version":1,"conflict_id":")" + std::string(conflict) +
         R"(","safe":true,"explanation":")" + explanation + R"(","diff_summary":")" + summary +
         "\"" + extra + "}";
}

// The explanation must be 1 to 512 bytes and the summary 0 to 1024 bytes. The conflict id must
// equal the expected id passed in, every key must appear exactly once, and the schema must be 1.
TEST(MergePreflightTest, BoundsAndChecks) {
  const std::string conflict = version_id(900);
  const Uuid expected = id(900);
  const std::vector<Case> cases = {
      {"a plain safe preflight", preflight_json(conflict, "ok", "+1 -1"), true},
      {"an explanation of 512 bytes", preflight_json(conflict, std::string(512, 'e'), ""), true},
      {"an explanation of 513 bytes", preflight_json(conflict, std::string(513, 'e'), ""), false},
      {"an empty explanation", preflight_json(conflict, "", ""), false},
      {"a summary of 1,024 bytes", preflight_json(conflict, "ok", std::string(1024, 's')), true},
      {"a summary of 1,025 bytes", preflight_json(conflict, "ok", std::string(1025, 's')), false},
      {"another conflict's id", preflight_json(version_id(901), "ok", ""), false},
      {"the nil id", preflight_json("00000000-0000-0000-0000-000000000000", "ok", ""), false},
      {"an unknown key", preflight_json(conflict, "ok", "", R"(,"x":1)"), false},
      {"a repeated key", preflight_json(conflict, "ok", "", R"(,"safe":false)"), false},
      {"a missing key",
       R"({"schema_version":1,"conflict_id":")" + conflict + R"(","safe":true,"explanation":"ok"})",
       false},
      {"schema 2",
       R"({"schema_version":2,"conflict_id":")" + conflict +
           R"(","safe":true,"explanation":"ok","diff_summary":""})",
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_merge_preflight(c.json, expected).has_value(), c.ok) << c.name;

  // The same inclusive size check as for history responses: exactly kMergePreflightMaxBytes parses
  // and one byte more does not.
  const std::string doc = preflight_json(conflict, "ok", "");
  EXPECT_TRUE(parse_merge_preflight(padded_to(doc, kMergePreflightMaxBytes), expected));
  EXPECT_FALSE(parse_merge_preflight(padded_to(doc, kMergePreflightMaxBytes + 1), expected));
}

}  // namespace
}  // namespace collab_types
