// The history view's state against the workspace simulator: the timeline paged, a version's
// preview, the comparison with the current version, and a restore undone and redone.
#include "history/history_session.h"

#include <gtest/gtest.h>

#include "workspace_fixture.h"

namespace files::history {
namespace {

using Kind = RestoreOperationV1::Kind;
namespace checked = collab_types::checked;

// Each test starts with a file of 40 versions whose first timeline page is already loaded and
// settled.
class HistorySessionTest : public testing::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // When the base setup skipped the test or failed, nothing further is set up and session_ stays
    // null.
    if (IsSkipped() || HasFatalFailure()) return;
    path_ = file_with_versions("Launch brief.md", 40);
    FileHistorySource source;
    model::FileEntry entry;
    entry.path = path_;
    entry.history = model::read_history(path_);
    ASSERT_TRUE(source.follow(&entry));
    session_ = std::make_unique<HistorySession>(*source.target());
    // Loading is asynchronous; settle() takes the page before any test looks at versions().
    session_->load_first_page();
    settle();
  }
  /// Takes every result, including those of reads that results start; the restores that
  /// finished meanwhile.
  std::vector<RestoreFinished> settle() {
    std::vector<RestoreFinished> restores;
    // A result may start further reads, so results are drained in rounds. The rounds stop at the
    // first round that takes nothing, and never run more than 20, so a session that keeps
    // producing updates cannot hang the test.
    for (int round = 0; round < 20; ++round) {
      session_->wait_idle();
      bool took = false;
      while (auto update = session_->poll()) {
        took = true;
        if (update->restore) restores.push_back(std::move(*update->restore));
      }
      if (!took) break;
    }
    return restores;
  }
  std::string restore(Kind kind) {
    EXPECT_TRUE(session_->start_restore(kind));
    const auto done = settle();
    // Anything other than exactly one finished restore gives "none", so the comparison fails with
    // a readable value.
    return done.size() == 1 ? std::string(collab_types::outcome_name(done[0].outcome)) : "none";
  }

  std::filesystem::path path_;
  std::unique_ptr<HistorySession> session_;
};

// 16 of the 40 versions arrive first; two further pages reach all 40, and the oldest is the file's
// creation.
TEST_F(HistorySessionTest, TheTimelineIsReadPageByPage) {
  EXPECT_EQ(session_->versions().size(), 16u);
  EXPECT_EQ(session_->total_versions(), 40u);
  EXPECT_TRUE(session_->has_older());
  EXPECT_TRUE(session_->is_head(session_->versions().front()));
  EXPECT_EQ(session_->selected_index(), 0u) << "the newest version is selected first";
  session_->load_older();
  settle();
  session_->load_older();
  settle();
  EXPECT_EQ(session_->versions().size(), 40u);
  EXPECT_FALSE(session_->has_older());
  EXPECT_EQ(session_->versions().back().provenance.kind,
            collab_types::FileProvenance::Kind::Create);
}

// Index 1 is the second newest version, revision 39; comparing it with the current revision 40
// shows the one changed line as removed and then added, between the unchanged lines.
TEST_F(HistorySessionTest, TheSelectedVersionIsPreviewedAndComparedWithTheCurrentOne) {
  session_->select(1);
  settle();
  const auto* text = std::get_if<TextPreview>(session_->preview());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->lines.at(2), "Revision 39");
  EXPECT_FALSE(session_->can_restore_selected() && session_->is_head(*session_->selected()));

  session_->set_comparing(true);
  settle();
  const Comparison* c = session_->comparison();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->content_same);
  EXPECT_EQ(c->lines, (std::vector<DiffLine>{{DiffMark::Same, "# Launch brief"},
                                             {DiffMark::Same, ""},
                                             {DiffMark::Removed, "Revision 39"},
                                             {DiffMark::Added, "Revision 40"},
                                             {DiffMark::Same, "The plan stays the same."}}));
}

// A restore adds a version (41 in all). Undo brings back revision 40's text and redo brings back
// 39; after a redo, undo is refused.
TEST_F(HistorySessionTest, ARestoreIsUndoneAndRedone) {
  session_->select(0);
  EXPECT_FALSE(session_->can_restore_selected()) << "the current version is not restored";
  session_->select(1);
  ASSERT_TRUE(session_->can_restore_selected());
  EXPECT_EQ(restore(Kind::Restore), "applied");
  EXPECT_EQ(testing::slurp(path_), testing::version_text(39));
  EXPECT_EQ(session_->total_versions(), 41u) << "the timeline is read again";
  EXPECT_TRUE(session_->can_undo());

  EXPECT_EQ(restore(Kind::Undo), "applied");
  EXPECT_EQ(testing::slurp(path_), testing::version_text(40));
  EXPECT_FALSE(session_->can_undo());
  EXPECT_TRUE(session_->can_redo());

  EXPECT_EQ(restore(Kind::Redo), "applied");
  EXPECT_EQ(testing::slurp(path_), testing::version_text(39));
  EXPECT_FALSE(session_->can_redo());
  EXPECT_FALSE(session_->start_restore(Kind::Undo)) << "a redo is not undone again";
}

// The outside write means the history on screen is stale, so the checked restore answers
// review_required and leaves that text in place. After the reread, the outside edit is the newest
// version, which moves the chosen version from index 1 to 2.
TEST_F(HistorySessionTest, ARestoreIsCheckedAgainstTheHistoryOnScreen) {
  session_->select(1);
  ASSERT_TRUE(session_->can_restore_selected());
  // Another program writes the file while the timeline is on screen.
  const std::string outside = "# Launch brief\n\nWritten by another program.\n";
  ASSERT_TRUE(workspace_sim::write_through(path_, outside));
  EXPECT_EQ(restore(Kind::Restore), "review_required");
  EXPECT_EQ(testing::slurp(path_), outside) << "the other program's edit stays";
  EXPECT_FALSE(session_->can_undo());
  ASSERT_TRUE(session_->last_restore().has_value());
  EXPECT_TRUE(std::holds_alternative<checked::ReviewRequired>(session_->last_restore()->outcome));

  // The timeline was read again and shows that edit; the version chosen stays selected, and
  // restoring it now, against the history the user sees, is carried out.
  EXPECT_EQ(session_->total_versions(), 41u);
  ASSERT_NE(session_->selected(), nullptr);
  EXPECT_EQ(session_->selected_index(), 2u);
  EXPECT_EQ(restore(Kind::Restore), "applied");
  EXPECT_EQ(testing::slurp(path_), testing::version_text(39));
}

}  // namespace
}  // namespace files::history
