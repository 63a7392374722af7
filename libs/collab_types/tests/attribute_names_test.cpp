/*
 * Tests the extended-attribute names for history queries, merge preflight, history results and
 * record index pages. Each name built from a query must parse back to that query, and only the
 * canonical spelling of a name is accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "collab_types/attribute_names.h"
#include "collab_types/history_query.h"

namespace collab_types {
namespace {

namespace names = attribute_names;

const Uuid kId = *Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
const std::string kRevision(64, 'a');

TEST(AttributeNames, EveryQueryRoundTripsThroughItsName) {
  Digest hash{};
  // Byte i is i*7, so the digest's hex runs 00, 07, 0e and so on up to d9, as the expected name
  // below shows.
  for (std::size_t i = 0; i < hash.size(); ++i)
    hash[i] = static_cast<std::uint8_t>(i * 7);
  const FileHistoryReadQueryV1 queries[] = {
      {HistoryPageQuery{std::nullopt, 1}}, {HistoryPageQuery{kId, kMaxHistoryPageVersions}},
      {HistoryVersionQuery{kId}},          {HistoryHeadsQuery{}},
      {HistoryContentQuery{hash, kId}},
  };
  for (const auto& query : queries) {
    auto name = query.xattr_name();
    // Every query's name must stay within 255 bytes, the extended attribute name limit on Linux.
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_EQ(FileHistoryReadQueryV1::from_xattr_name(name), query) << name;
  }
  EXPECT_EQ((FileHistoryReadQueryV1{HistoryContentQuery{hash, kId}}).xattr_name(),
            "user.nox.history-content.123e4567-e89b-12d3-a456-426614174000."
            "00070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9");
}

TEST(AttributeNames, OnlyTheCanonicalFormOfANameIsAccepted) {
  // Each refused name breaks one rule: a page size of 0 or 33, a leading zero, a trailing dot, an
  // upper-case or unhyphenated UUID, text after a query that takes no argument, a short digest, or
  // a foreign prefix.
  const char* refused[] = {
      "user.nox.history-page.0",
      "user.nox.history-page.33",
      "user.nox.history-page.01",
      "user.nox.history-page.5.",
      "user.nox.history-page.5.123E4567-E89B-12D3-A456-426614174000",
      "user.nox.history-version.123e4567e89b12d3a456426614174000",
      "user.nox.history-heads.x",
      "user.nox.history-content.123e4567-e89b-12d3-a456-426614174000.00",
      "user.vask.history",
  };
  for (const char* name : refused)
    EXPECT_FALSE(FileHistoryReadQueryV1::from_xattr_name(name)) << name;

  EXPECT_EQ(names::parse_merge_preflight(names::merge_preflight(kId)), kId);
  EXPECT_FALSE(names::parse_merge_preflight("user.vask.merge-preflight.123e4567"));
  EXPECT_EQ(names::parse_history_result(names::history_result(kId)), kId);
  EXPECT_FALSE(names::parse_history_result("user.nox.history-result."));
}

TEST(AttributeNames, RecordIndexPagesCarryRevisionAndPosition) {
  auto v3 = names::parse_record_index_v3_page(names::record_index_v3_page(kRevision, kId));
  ASSERT_TRUE(v3);
  EXPECT_EQ(v3->revision, kRevision);
  EXPECT_EQ(v3->cursor, kId);
  auto v2 = names::parse_record_index_v2_page(names::record_index_v2_page(kRevision, 64));
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->offset, 64u);
  // Offset 0 is written as a bare 0, while an offset with a leading zero such as 07 is refused
  // below.
  EXPECT_EQ(names::record_index_v2_page(kRevision, 0),
            "user.vask.record-index.v2." + kRevision + ".0");

  EXPECT_FALSE(names::parse_record_index_v2_page("user.vask.record-index.v2." + kRevision + ".07"));
  EXPECT_FALSE(names::parse_record_index_v2_page("user.vask.record-index.v2." + kRevision));
  // A v3 page name needs a full 64-digit revision, so "abc" fails.
  EXPECT_FALSE(
      names::parse_record_index_v3_page("user.vask.record-index.v3.abc." + kId.to_string()));
  // The bare v2 prefix, with no revision or offset, is refused.
  EXPECT_FALSE(names::parse_record_index_v2_page(std::string(names::kRecordIndexV2)));
}

}  // namespace
}  // namespace collab_types
