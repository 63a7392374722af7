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
  ASSERT_TRUE(write_through(ws().path("report.txt"), "quarterly numbers\n"));
  std::filesystem::create_directory(ws().path("Folder"));

  auto file = model::read_collab_state(ws().path("report.txt"), InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(file.record_id && file.availability && file.history && file.content_hash &&
              file.sync);
  EXPECT_EQ(*file.content_hash, sha256("quarterly numbers\n"));
  EXPECT_EQ(file.sync, SyncState::Local);
  EXPECT_EQ(file.availability->record_id, file.record_id->to_string());
  EXPECT_EQ(file.availability->residency, Residency{ResidencyResident{18}});
  EXPECT_EQ(file.availability->policy, OfflinePolicy::Automatic);
  EXPECT_EQ(file.availability->transfer.phase, TransferPhase::Idle);
  EXPECT_EQ(file.availability->replicas, ReplicaEvidence{ReplicasUnknown{}})
      << "a file made here has no copy elsewhere yet";
  EXPECT_FALSE(file.share) << "never shared: no share projection";
  EXPECT_FALSE(file.metadata);
  // The history: one version (the edit after creation) that is the head and the current one.
  const auto& history = *file.history;
  EXPECT_EQ(history.record_id, file.record_id->to_string());
  ASSERT_EQ(history.versions.size(), history.total_versions);
  EXPECT_EQ(history.heads, (std::vector<std::string>{history.versions.back().id}));
  EXPECT_EQ(file.availability->current_version, history.versions.back().id);
  EXPECT_EQ(history.versions.back().content_hash, sha256("quarterly numbers\n"));
  EXPECT_EQ(history.versions.back().actor, local_actor());

  auto folder = model::read_collab_state(ws().path("Folder"), InWorkspace::Yes, ItemKind::Folder);
  EXPECT_TRUE(folder.record_id && folder.availability);
  EXPECT_NE(folder.record_id, file.record_id);
  // Raw forms: 16 and 32 bytes; files only for the hash and the sync text.
  EXPECT_EQ(get(ws().path("report.txt"), "user.vask.record-id")->size(), 16u);
  EXPECT_EQ(get(ws().path("Folder"), "user.vask.content-hash").error(), ENODATA);
  EXPECT_EQ(get(ws().path("Folder"), "user.vask.sync").error(), ENODATA);
}

TEST_F(Projections, RecordsSurviveARestartAndFollowARename) {
  mount();
  ASSERT_TRUE(write_through(ws().path("a.txt"), "a"));
  auto id = model::read_record_id(ws().path("a.txt"));
  ASSERT_TRUE(id);
  std::filesystem::rename(ws().path("a.txt"), ws().path("b.txt"));
  EXPECT_EQ(model::read_record_id(ws().path("b.txt")), id);
  ASSERT_TRUE(ws().remount());
  EXPECT_EQ(model::read_record_id(ws().path("b.txt")), id);
  EXPECT_FALSE(std::filesystem::exists(ws().path(".workspace-sim")))
      << "the simulator's own folder is never shown";
  for (const auto& entry : std::filesystem::directory_iterator(ws().root()))
    EXPECT_NE(entry.path().filename(), ".workspace-sim");
  EXPECT_TRUE(std::filesystem::exists(ws().backing() / ".workspace-sim" / "state.json"));
}

TEST_F(Projections, TheOnlineOnlyImageShowsItsThumbnailWithoutItsContentBeingRead) {
  mount({}, {"online-only-image"});
  auto photo = ws().path(scenario_items::kOnlineImage);
  auto state = model::read_collab_state(photo, InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(state.availability && state.metadata);
  EXPECT_EQ(state.sync, SyncState::Projected);
  EXPECT_EQ(state.availability->residency, Residency{ResidencyNotResident{}});
  EXPECT_EQ(state.metadata->properties.image_width, 960u);
  EXPECT_EQ(state.metadata->properties.image_height, 640u);
  auto thumb = get(photo, "user.vask.thumb");
  ASSERT_TRUE(thumb);
  EXPECT_TRUE(thumb->starts_with("\x89PNG")) << "the embedded thumbnail is an image";
  struct stat st {};
  ASSERT_EQ(::stat(photo.c_str(), &st), 0);
  EXPECT_EQ(st.st_blocks, 0) << "content that is not here occupies no blocks";
  for (const auto& entry : std::filesystem::directory_iterator(photo.parent_path()))
    (void)entry;
  EXPECT_TRUE(ws().workspace().content_reads().empty()) << "listing and attributes read nothing";

  // Reading the content is what fetches it, and it is logged.
  EXPECT_TRUE(testing::slurp(photo).starts_with("\x89PNG"));
  EXPECT_EQ(ws().workspace().content_reads(),
            (std::vector<std::string>{scenario_items::kOnlineImage}));
  EXPECT_EQ(model::read_sync_state(photo), SyncState::Local);
}

TEST_F(Projections, GrantsFromTheShareServiceShowInTheShareProjection) {
  mount();
  ASSERT_TRUE(write_through(ws().path("brief.txt"), "brief"));
  auto record = *model::read_record_id(ws().path("brief.txt"));
  const auto& grace = person_named("Grace Hopper");
  auto& w = ws().workspace();

  auto created = w.handle_share(
      ShareWithPerson{record, grace.root_key, {grace.devices[0].key}, Permission::Edit, {}});
  ASSERT_TRUE(std::holds_alternative<ShareCreated>(created));
  EXPECT_EQ(std::get<ShareCreated>(created).delivery, DeliveryState::Delivered);
  auto link = w.handle_share(CreateLink{record, Permission::View, ws().now() + 1000, 1});
  ASSERT_TRUE(std::holds_alternative<LinkCreated>(link));
  auto share = model::read_share(ws().path("brief.txt"));
  ASSERT_TRUE(share);
  ASSERT_EQ(share->grants.size(), 2u);
  EXPECT_EQ(share->record_id, record.to_string());
  EXPECT_EQ(share->grants[0].subject, ShareSubject{ShareSubjectPerson{grace.root_key}});
  EXPECT_EQ(share->grants[0].permission, SharePermission::Edit);
  EXPECT_EQ(share->grants[1].subject, ShareSubject{ShareSubjectBearerLink{}});
  EXPECT_EQ(share->grants[1].max_redemptions, 1u);
  EXPECT_EQ(model::active_grant_count(*share), 2u);

  // The link is redeemed once (exhausted), the person's grant revoked, and time passes.
  auto admitted = w.admit_link(std::get<LinkCreated>(link).link);
  ASSERT_TRUE(std::holds_alternative<LinkAdmission>(admitted));
  EXPECT_EQ(std::get<LinkAdmission>(admitted).local_path, ws().path("brief.txt").string());
  EXPECT_EQ(std::get<LinkRefusal>(w.admit_link(std::get<LinkCreated>(link).link)).code,
            kLinkInactive);
  auto grant_id = *Uuid::parse(share->grants[0].grant_id);
  EXPECT_TRUE(std::get<Revoked>(w.handle_share(RevokeGrant{grant_id})).was_active);
  EXPECT_FALSE(std::get<Revoked>(w.handle_share(RevokeGrant{grant_id})).was_active);
  share = model::read_share(ws().path("brief.txt"));
  ASSERT_TRUE(share);
  EXPECT_EQ(share->grants[0].status, GrantStatus::Revoked);
  EXPECT_TRUE(share->grants[0].revoked);
  EXPECT_EQ(share->grants[1].status, GrantStatus::Exhausted);
  EXPECT_TRUE(share->grants[1].used && share->grants[1].exhausted);
  EXPECT_EQ(model::active_grant_count(*share), 0u);
}

TEST_F(Projections, TheShareServiceRefusesWithTheRightCodes) {
  mount();
  ASSERT_TRUE(write_through(ws().path("x.txt"), "x"));
  auto record = *model::read_record_id(ws().path("x.txt"));
  auto& w = ws().workspace();
  const auto& alan = person_named("Alan Turing");
  auto refused = [](const ShareResponse& r) {
    return std::holds_alternative<Refused>(r) ? std::optional(std::get<Refused>(r).code)
                                              : std::nullopt;
  };
  EXPECT_EQ(refused(w.handle_share(CreateLink{random_uuid(), Permission::View, ws().now() + 1, 1})),
            RefusalCode::RecordNotFound);
  EXPECT_EQ(refused(w.handle_share(RevokeGrant{random_uuid()})), RefusalCode::RecordNotFound);
  EXPECT_EQ(
      refused(w.handle_share(ShareWithPerson{record, alan.root_key, {}, Permission::View, {}})),
      RefusalCode::InvalidRequest);
  EXPECT_EQ(refused(w.handle_share(CreateLink{record, Permission::View, ws().now(), 1})),
            RefusalCode::InvalidRequest)
      << "a link that expires at once";
  for (int i = 0; i < 32; ++i)
    ASSERT_FALSE(refused(w.handle_share(CreateLink{record, Permission::View, ws().now() + 1, 1})));
  EXPECT_EQ(refused(w.handle_share(CreateLink{record, Permission::View, ws().now() + 1, 1})),
            RefusalCode::LimitReached);
  // Thirty-two grants still fit the projection's bound and are read.
  auto share = model::read_share(ws().path("x.txt"));
  ASSERT_TRUE(share);
  EXPECT_EQ(share->grants.size(), 32u);
  ws().advance(10);
  EXPECT_EQ(model::read_share(ws().path("x.txt"))->grants[0].status, GrantStatus::Expired);
  // A person unknown here gets the grant, its delivery pending.
  PublicKey stranger{};
  stranger[0] = 7;
  ASSERT_TRUE(write_through(ws().path("y.txt"), "y"));
  auto pending = w.handle_share(ShareWithPerson{
      *model::read_record_id(ws().path("y.txt")), stranger, {stranger}, Permission::View, {}});
  EXPECT_EQ(std::get<ShareCreated>(pending).delivery, DeliveryState::Pending);
}

}  // namespace
}  // namespace workspace_sim
