// The transport against the workspace simulator: a file with 40 versions paged through, its
// contents read, and the checked restore with its undo, redo, repeats and stale reviews.
#include <gtest/gtest.h>

#include <set>

#include "history/history_source.h"
#include "history/history_transport.h"
#include "workspace_fixture.h"

namespace files::history {
namespace {

using namespace collab_types;
using Kind = RestoreOperationV1::Kind;

// SetUp returns early when the base class skipped (no FUSE) or failed. So file_with_versions and
// open run only on a mounted simulator, and each test starts with a 40-version file and an open
// transport.
class TransportOnWorkspace : public testing::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    path_ = file_with_versions("Launch brief.md", 40);
    transport_ = XattrHistoryTransport::open(path_);
    ASSERT_TRUE(transport_);
  }
  // Asks for up to 16 versions after the given id, or the newest ones for nullopt. A failed read
  // is recorded as a test failure and returns an empty page, so callers go on without throwing
  // from std::get.
  FileHistoryPageV1 page(std::optional<Uuid> after) {
    auto read = transport_->read_history(FileHistoryReadQueryV1{HistoryPageQuery{after, 16}});
    EXPECT_TRUE(read && read->result);
    if (!read || !read->result) return {};
    return std::get<FileHistoryPageV1>(*read->result);
  }
  // Reads a fresh review on every call, so each submission is judged against the history as it
  // stands now. intent_id defaults to a new random id, so two calls are two distinct intents
  // unless the caller passes the same one. A failed review read is returned as its CheckedOutcome
  // error.
  CheckedOutcome submit(Kind kind, const Uuid& target, Uuid intent_id = random_uuid()) {
    auto review = transport_->read_review();
    EXPECT_TRUE(review.has_value());
    if (!review) return review.error();
    return transport_->submit_restore({1, intent_id, *review, {kind, target}});
  }

  std::filesystem::path path_;
  std::shared_ptr<XattrHistoryTransport> transport_;
};

TEST_F(TransportOnWorkspace, FortyVersionsArePagedNewestFirst) {
  std::vector<std::size_t> sizes;
  std::optional<Uuid> after;
  std::vector<std::string> ids;
  // Follows next_after until it is empty. The limit of five pages keeps the loop finite if the
  // chain never ends. With 40 versions at 16 per page, the pages hold 16, 16 and 8.
  do {
    const FileHistoryPageV1 p = page(after);
    EXPECT_EQ(p.total_versions, 40u);
    ASSERT_EQ(p.heads.size(), 1u);
    sizes.push_back(p.versions.size());
    for (const auto& v : p.versions)
      ids.push_back(v.id);
    after = p.next_after;
  } while (after && sizes.size() < 5);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{16, 16, 8}));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 40u) << "no version twice";

  // Index 1 of the newest-first page is the second-newest version. file_with_versions wrote
  // version_text(2) through version_text(40), so its content is version_text(39).
  const FileVersionV1 second = page(std::nullopt).versions.at(1);
  EXPECT_EQ(transport_->read_content(*second.content_hash, *Uuid::parse(second.id)),
            testing::version_text(39));
}

TEST_F(TransportOnWorkspace, ARestoreIsAppliedUndoneAndRedone) {
  const FileVersionV1 previous = page(std::nullopt).versions.at(1);
  const Uuid restore_intent = random_uuid();
  // The restore is recorded as a new version on top rather than a rewind. The count becomes 41,
  // and the newest entry carries Restore provenance.
  auto restored = submit(Kind::Restore, *Uuid::parse(previous.id), restore_intent);
  ASSERT_TRUE(std::holds_alternative<checked::Applied>(restored)) << outcome_name(restored);
  EXPECT_EQ(std::get<checked::Applied>(restored).receipt.selected_version,
            *Uuid::parse(previous.id));
  EXPECT_EQ(testing::slurp(path_), testing::version_text(39));
  const FileHistoryPageV1 after_restore = page(std::nullopt);
  EXPECT_EQ(after_restore.total_versions, 41u);
  EXPECT_EQ(after_restore.versions.front().provenance.kind, FileProvenance::Kind::Restore);

  const Uuid undo_intent = random_uuid();
  // Undo names the restore's intent id, and redo below names the undo's intent id. The undo
  // receipt's compensates field points back to the restore intent it reverses.
  auto undone = submit(Kind::Undo, restore_intent, undo_intent);
  ASSERT_TRUE(std::holds_alternative<checked::Applied>(undone)) << outcome_name(undone);
  EXPECT_EQ(testing::slurp(path_), testing::version_text(40));
  EXPECT_EQ(std::get<checked::Applied>(undone).receipt.compensates, restore_intent);

  auto redone = submit(Kind::Redo, undo_intent);
  ASSERT_TRUE(std::holds_alternative<checked::Applied>(redone)) << outcome_name(redone);
  EXPECT_EQ(testing::slurp(path_), testing::version_text(39));
}

TEST_F(TransportOnWorkspace, ARepeatedIntentIsUnchangedAndAStaleReviewNeedsReview) {
  const FileVersionV1 previous = page(std::nullopt).versions.at(1);
  const auto review = transport_->read_review();
  ASSERT_TRUE(review.has_value());
  const FileRestoreIntentV1 intent{
      1, random_uuid(), *review, {Kind::Restore, *Uuid::parse(previous.id)}};
  // This first submission is applied and moves the history on, which is why the same review is
  // stale for any later new intent.
  ASSERT_TRUE(std::holds_alternative<checked::Applied>(transport_->submit_restore(intent)));

  // The filesystem refuses the same intent with EALREADY: it was carried out once.
  EXPECT_EQ(transport_->submit_restore(intent),
            CheckedOutcome(checked::Unchanged{intent.intent_id, intent.review}));
  // The history moved on since that review was read.
  FileRestoreIntentV1 again = intent;
  // Only the intent id changes. A new id with the old review counts as a fresh request, so it
  // meets the moved history and needs review instead of being treated as a repeat.
  again.intent_id = random_uuid();
  EXPECT_EQ(transport_->submit_restore(again), CheckedOutcome(checked::ReviewRequired{}));
  EXPECT_EQ(transport_->read_restore_result(random_uuid()), CheckedOutcome(checked::Unavailable{}))
      << "the result of an intent never written";
}

}  // namespace
}  // namespace files::history
