// The simulator's published attributes, read back through the program's own readers and
// checked against what the attribute tables say each value means.

#include <gtest/gtest.h>

#include "ids.h"
#include "model/collab_state.h"
#include "sim_test_support.h"
#include "workspace_sim/people.h"
#include "workspace_sim/scenarios.h"

namespace workspace_sim {
namespace {

using namespace collab_types;
using files::model::InWorkspace;
using files::model::ItemKind;
using files::model::SyncState;
namespace model = files::model;
using testing::get;
using testing::MountedTest;

class Projections : public MountedTest {};

TEST_F(Projections, AFileCarriesEveryPerItemAttributeAndAFolderOnlyItsOwn) {
  mount();
  // The attributes read below describe the item as the mount holds it after this write.
  ASSERT_TRUE(write_through(ws().path("report.txt"), "quarterly numbers\n"));
  std::filesystem::create_directory(ws().path("Folder"));

  // One call gathers every per-item projection of the file; each field is optional, so the ASSERT
  // checks that a file gets all five before any of them is dereferenced.
  auto file = model::read_collab_state(ws().path("report.txt"), InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(file.record_id && file.availability && file.history && file.content_hash &&
              file.sync);
  // The hash covers exactly the bytes written, the trailing newline included.
  EXPECT_EQ(*file.content_hash, sha256("quarterly numbers\n"));
  EXPECT_EQ(file.sync, SyncState::Local);
  EXPECT_EQ(file.availability->record_id, file.record_id->to_string());
  // A resident file reports its byte count: "quarterly numbers\n" is 9 + 1 + 7 + 1 = 18 bytes.
  EXPECT_EQ(file.availability->residency, Residency{ResidencyResident{18}});
  EXPECT_EQ(file.availability->policy, OfflinePolicy::Automatic);
  EXPECT_EQ(file.availability->transfer.phase, TransferPhase::Idle);
  // Replica evidence is unknown rather than empty for an item created on this device.
  EXPECT_EQ(file.availability->replicas, ReplicaEvidence{ReplicasUnknown{}})
      << "a file made here has no copy elsewhere yet";
  EXPECT_FALSE(file.share) << "never shared: no share projection";
  EXPECT_FALSE(file.metadata);
  // The history: one version (the edit after creation) that is the head and the current one.
  const auto& history = *file.history;
  EXPECT_EQ(history.record_id, file.record_id->to_string());
  // The count read equals the total, so the whole history fits in one projection here.
  ASSERT_EQ(history.versions.size(), history.total_versions);
  // A single head, the last version, means the history has not branched.
  EXPECT_EQ(history.heads, (std::vector<std::string>{history.versions.back().id}));
  // The availability projection and the history agree on which version is current.
  EXPECT_EQ(file.availability->current_version, history.versions.back().id);
  EXPECT_EQ(history.versions.back().content_hash, sha256("quarterly numbers\n"));
  EXPECT_EQ(history.versions.back().actor, local_actor());

  // A folder is read with ItemKind::Folder and still gets a record id and availability.
  auto folder = model::read_collab_state(ws().path("Folder"), InWorkspace::Yes, ItemKind::Folder);
  EXPECT_TRUE(folder.record_id && folder.availability);
  // Each item gets its own record id.
  EXPECT_NE(folder.record_id, file.record_id);
  // Raw forms: 16 and 32 bytes; files only for the hash and the sync text.
  EXPECT_EQ(get(ws().path("report.txt"), "user.vask.record-id")->size(), 16u);
  // ENODATA is what a folder answers for file-only attributes, the same error as for any attribute
  // that is absent.
  EXPECT_EQ(get(ws().path("Folder"), "user.vask.content-hash").error(), ENODATA);
  EXPECT_EQ(get(ws().path("Folder"), "user.vask.sync").error(), ENODATA);
}

// The record id must stay with the content across a rename and across a remount.
TEST_F(Projections, RecordsSurviveARestartAndFollowARename) {
  mount();
  ASSERT_TRUE(write_through(ws().path("a.txt"), "a"));
  auto id = model::read_record_id(ws().path("a.txt"));
  ASSERT_TRUE(id);
  std::filesystem::rename(ws().path("a.txt"), ws().path("b.txt"));
  // After the rename the new name carries the id of the old one.
  EXPECT_EQ(model::read_record_id(ws().path("b.txt")), id);
  // The remount reloads state from the backing store, so an equal id here shows that records were
  // persisted.
  ASSERT_TRUE(ws().remount());
  EXPECT_EQ(model::read_record_id(ws().path("b.txt")), id);
  // The hidden folder must be absent both by direct lookup and in a root listing.
  EXPECT_FALSE(std::filesystem::exists(ws().path(".workspace-sim")))
      << "the simulator's own folder is never shown";
  for (const auto& entry : std::filesystem::directory_iterator(ws().root()))
    EXPECT_NE(entry.path().filename(), ".workspace-sim");
  // The state file lives in the backing directory that the mount hides.
  EXPECT_TRUE(std::filesystem::exists(ws().backing() / ".workspace-sim" / "state.json"));
}

TEST_F(Projections, TheOnlineOnlyImageShowsItsThumbnailWithoutItsContentBeingRead) {
  // Only the online-only-image scenario is loaded, so the photo starts with no local content.
  mount({}, {"online-only-image"});
  auto photo = ws().path(scenario_items::kOnlineImage);
  auto state = model::read_collab_state(photo, InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(state.availability && state.metadata);
  // Projected is the sync state of an item whose content has not been fetched.
  EXPECT_EQ(state.sync, SyncState::Projected);
  EXPECT_EQ(state.availability->residency, Residency{ResidencyNotResident{}});
  // Width and height come from the scenario's metadata, not from reading the content.
  EXPECT_EQ(state.metadata->properties.image_width, 960u);
  EXPECT_EQ(state.metadata->properties.image_height, 640u);
  auto thumb = get(photo, "user.vask.thumb");
  ASSERT_TRUE(thumb);
  // The thumbnail attribute holds bytes that begin with the PNG file signature.
  EXPECT_TRUE(thumb->starts_with("\x89PNG")) << "the embedded thumbnail is an image";
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  // A zero block count is what the stat of content that has not been fetched must show.
  EXPECT_EQ(st.st_blocks, 0) << "content that is not here occupies no blocks";
  // The directory listing runs only to prove that listing fetches no content.
  for (const auto& entry : std::filesystem::directory_iterator(photo.parent_path()))
    (void)entry;
  // content_reads is the workspace's log of content fetches, empty after stat, attribute reads and
  // listing.
  EXPECT_TRUE(ws().workspace().content_reads().empty()) << "listing and attributes read nothing";

  // Reading the content is what fetches it, and it is logged.
  EXPECT_TRUE(testing::slurp(photo).starts_with("\x89PNG"));
  // Exactly one fetch is logged, keyed by the item's path within the workspace.
  EXPECT_EQ(ws().workspace().content_reads(),
            (std::vector<std::string>{scenario_items::kOnlineImage}));
  // Once the content has been read, the item counts as local.
  EXPECT_EQ(model::read_sync_state(photo), SyncState::Local);
}

}  // namespace
}  // namespace workspace_sim
