/*
 * Tests how restore_candidate picks the version a restore would go back to, and how
 * FileHistorySource makes a target and a transport for each file it follows. Candidate cases build
 * projections from numbered versions and head lists; the expected pick is compared as a parsed
 * UUID, with none meaning no candidate. Source cases pass a factory that counts the transports it
 * makes, so the tests show when following a file reuses its target and when it builds a new one.
 */
#include "history/history_source.h"

#include <gtest/gtest.h>

#include "collab_types/sample_documents.h"

namespace files::history {
namespace {

using collab_types::HistoryProjection;
using collab_types::HistoryVersion;
using collab_types::testing::version_id;

// Every version shares kRecordId; with_content false leaves content_hash unset, which is what the
// candidate rule skips.
HistoryVersion version(int n, bool with_content = true) {
  HistoryVersion v;
  v.id = version_id(n);
  v.record_id = std::string(collab_types::testing::kRecordId);
  if (with_content) v.content_hash = collab_types::Digest{};
  return v;
}

struct CandidateCase {
  const char* name;
  std::vector<HistoryVersion> versions;
  std::vector<std::string> heads;
  std::optional<int> expected;
};

// Traced through the first row, 3 is a head and 2 has no content, so 1 is chosen; with all three
// usable, 2 is the highest-numbered non-head.
const std::vector<CandidateCase> kCandidateCases = {
    {"a, b, c with heads [c] and b without content gives a",
     {version(1), version(2, false), version(3)},
     {version_id(3)},
     1},
    {"the newest version that is not a head",
     {version(1), version(2), version(3)},
     {version_id(3)},
     2},
    {"every version a head", {version(1), version(2)}, {version_id(1), version_id(2)}, {}},
    {"no versions", {}, {}, {}},
    {"an id that is not a UUID is passed over",
     {version(1),
      [] {
        auto v = version(2);
        v.id = "not-a-uuid";
        return v;
      }(),
      version(3)},
     {version_id(3)},
     1},
};

TEST(RestoreCandidateTest, SkipsHeadsVersionsWithoutContentAndBadIds) {
  for (const CandidateCase& c : kCandidateCases) {
    HistoryProjection h;
    h.versions = c.versions;
    h.heads = c.heads;
    std::optional<collab_types::Uuid> expected;
    // Cases with no expected number compare against an empty optional.
    if (c.expected) expected = collab_types::Uuid::parse(version_id(*c.expected));
    EXPECT_EQ(restore_candidate(h), expected) << c.name;
  }
}

/// A transport that is never called: the source only makes it.
struct UnusedTransport final : HistoryTransport {
  std::expected<collab_types::FileHistoryReadResponseV1, ReadError> read_history(
      const collab_types::FileHistoryReadQueryV1&) const override {
    return std::unexpected(ReadError::Unavailable);
  }
  std::expected<std::string, ReadError> read_content(const collab_types::Digest&,
                                                     const collab_types::Uuid&) const override {
    return std::unexpected(ReadError::Unavailable);
  }
  std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome> read_review() const override {
    return std::unexpected(collab_types::checked::Unavailable{});
  }
  CheckedOutcome submit_restore(const collab_types::FileRestoreIntentV1&) const override {
    return collab_types::checked::Unavailable{};
  }
  CheckedOutcome read_restore_result(const collab_types::Uuid&) const override {
    return collab_types::checked::Unavailable{};
  }
};

// The record id is stored as given, so the tests can pass one that is not a UUID.
model::FileEntry entry(std::string path, std::string record_id) {
  model::FileEntry e;
  e.path = std::move(path);
  HistoryProjection h;
  h.record_id = std::move(record_id);
  e.history = h;
  return e;
}

// follow answers whether the target changed. The same entry again changes nothing and makes no
// transport; a different record at the same path gets a new target id and a second transport; a
// non-UUID record id clears the target; a file without history, or null, changes nothing, because
// the target is already none.
TEST(FileHistorySourceTest, TheTargetFollowsTheFileAndIsNewForEachFile) {
  int made = 0;
  FileHistorySource source([&](const std::filesystem::path&) {
    ++made;
    return std::make_shared<UnusedTransport>();
  });
  const auto a = entry("/w/a.txt", version_id(1));
  EXPECT_TRUE(source.follow(&a));
  ASSERT_TRUE(source.target());
  const auto first_id = source.target()->id;
  EXPECT_FALSE(source.follow(&a)) << "the same file keeps its target and transport";
  EXPECT_EQ(made, 1);

  const auto renamed_record = entry("/w/a.txt", version_id(2));
  EXPECT_TRUE(source.follow(&renamed_record)) << "another record at the same path";
  EXPECT_NE(source.target()->id, first_id);
  EXPECT_EQ(made, 2);

  const auto bad = entry("/w/b.txt", "not-a-uuid");
  EXPECT_TRUE(source.follow(&bad));
  EXPECT_FALSE(source.target());
  model::FileEntry plain;
  plain.path = std::string("/w/c.txt");
  EXPECT_FALSE(source.follow(&plain));
  EXPECT_FALSE(source.follow(nullptr));
}

// When the factory yields no transport, follow reports no change and no target is set.
TEST(FileHistorySourceTest, AFileThatCannotBeReachedHasNoTarget) {
  FileHistorySource source([](const std::filesystem::path&) { return nullptr; });
  const auto a = entry("/w/a.txt", version_id(1));
  EXPECT_FALSE(source.follow(&a));
  EXPECT_FALSE(source.target());
}

}  // namespace
}  // namespace files::history
