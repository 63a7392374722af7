// Control attributes written with setxattr through the mount: carried out or refused inside
// the write, with the error numbers the program relies on.

#include <gtest/gtest.h>

#include "model/collab_state.h"
#include "sim_test_support.h"
#include "workspace_sim/scenarios.h"

namespace workspace_sim {
namespace {

using namespace collab_types;
namespace model = files::model;
using testing::MountedTest;
using testing::set;

// item writes the file through the mount, then sets its availability directly on the workspace, so
// every test starts from a known residency without using a control.
class Controls : public MountedTest {
 protected:
  std::filesystem::path item(const std::string& name, const AvailabilitySetup& setup) {
    auto path = ws().path(name);
    // Creates the parent folders so that nested names such as "Sketches/first.png" work.
    std::filesystem::create_directories(path.parent_path());
    // The content is "content of " plus the name. For "unverified.bin" that is 11 + 14 = 25 bytes,
    // the resident size checked below.
    EXPECT_TRUE(write_through(path, "content of " + name));
    EXPECT_TRUE(ws().workspace().set_availability(name, setup));
    return path;
  }
  AvailabilityProjection availability(const std::filesystem::path& path) {
    auto a = model::read_availability(path);
    // A failed read is reported, and a default projection is returned so that the test goes on.
    EXPECT_TRUE(a) << path;
    return a.value_or(AvailabilityProjection{});
  }
};

using R = AvailabilitySetup::Residency;

// A plain evict needs at least one durable replica: zero replicas give EBUSY and one is enough. A
// pinned item refuses even the destructive evict, with EPERM.
TEST_F(Controls, EvictIsRefusedWithEbusyUntilADurableCopyIsKnown) {
  mount();
  auto unverified = item("unverified.bin", {.residency = R::Resident});
  auto backed_up = item("backed-up.bin", {.residency = R::Partial, .durable_replicas = 1});
  auto pinned =
      item("pinned.bin", {.residency = R::Resident, .pinned = true, .durable_replicas = 2});

  EXPECT_EQ(set(unverified, "user.vask.availability-control", "evict"), EBUSY);
  // Still all here: the 25 bytes of its content.
  EXPECT_EQ(availability(unverified).residency, (Residency{ResidencyResident{25}}));
  EXPECT_EQ(set(backed_up, "user.vask.availability-control", "evict"), 0);
  EXPECT_EQ(availability(backed_up).residency, Residency{ResidencyNotResident{}});
  // Once evicted, the item is only projected and its content is no longer local.
  EXPECT_EQ(model::read_sync_state(backed_up), model::SyncState::Projected);
  EXPECT_EQ(set(pinned, "user.vask.availability-control", "evict-destructive"), EPERM)
      << "content kept offline is never removed";

  // The destructive request is carried out without a durable copy.
  EXPECT_EQ(set(unverified, "user.vask.availability-control", "evict-destructive"), 0);
  EXPECT_EQ(availability(unverified).residency, Residency{ResidencyNotResident{}});
  // Unknown control values give EINVAL, and a path that does not exist gives ENOENT.
  EXPECT_EQ(set(unverified, "user.vask.availability-control", "shred"), EINVAL);
  EXPECT_EQ(set(unverified, "user.vask.pin", "forever"), EINVAL);
  EXPECT_EQ(set(ws().path("missing"), "user.vask.pin", "pinned"), ENOENT);
}

// Pinning the folder marks its child as pinned by inheritance and fetches the child's content.
// Setting the folder back to automatic clears both the pin and the inheritance.
TEST_F(Controls, PinningAFolderKeepsItsContentsOfflineThroughTheParent) {
  mount();
  auto inside = item("Sketches/first.png", {.residency = R::NotResident});
  auto folder = ws().path("Sketches");
  EXPECT_EQ(availability(inside).policy, OfflinePolicy::Automatic);

  ASSERT_EQ(set(folder, "user.vask.pin", "pinned"), 0);
  EXPECT_EQ(availability(folder).policy, OfflinePolicy::Pinned);
  EXPECT_FALSE(availability(folder).policy_inherited);
  auto child = availability(inside);
  EXPECT_EQ(child.policy, OfflinePolicy::Pinned);
  EXPECT_TRUE(child.policy_inherited);
  EXPECT_TRUE(std::holds_alternative<ResidencyResident>(child.residency)) << "fetched when pinned";

  ASSERT_EQ(set(folder, "user.vask.pin", "automatic"), 0);
  EXPECT_EQ(availability(inside).policy, OfflinePolicy::Automatic);
  EXPECT_FALSE(availability(inside).policy_inherited);
}

// The slow-download scenario starts with the video not resident and a recorded error, which the
// retry clears.
TEST_F(Controls, ASlowRetryReportsProgressUntilTheContentIsHere) {
  mount({}, {"slow-download"});
  auto video = ws().path(scenario_items::kSlowVideo);
  auto before = availability(video);
  EXPECT_EQ(before.residency, Residency{ResidencyNotResident{}});
  ASSERT_TRUE(before.transfer.last_error);
  EXPECT_TRUE(before.transfer.last_error_at_ms);

  ASSERT_EQ(set(video, "user.vask.availability-control", "retry"), 0);
  ws().advance(2000);  // 512 KiB of 2 MiB at 256 KiB/s
  auto during = availability(video);
  EXPECT_EQ(during.transfer.phase, TransferPhase::Downloading);
  EXPECT_FALSE(during.transfer.last_error);
  ASSERT_TRUE(during.transfer.progress);
  EXPECT_EQ(during.transfer.progress->completed_bytes, 512u * 1024);
  EXPECT_EQ(during.transfer.progress->total_bytes, 2u << 20);
  EXPECT_EQ(during.residency, (Residency{ResidencyPartial{512u * 1024}}));
  EXPECT_EQ(model::read_sync_state(video), model::SyncState::Downloading);
  EXPECT_TRUE(model::is_consistent(during));

  // Another 6000 ms makes 8000 ms at 256 KiB/s, which is 2048 KiB, the whole 2 MiB. The transfer
  // goes back to idle and drops its progress.
  ws().advance(6000);
  auto after = availability(video);
  EXPECT_EQ(after.transfer.phase, TransferPhase::Idle);
  EXPECT_FALSE(after.transfer.progress);
  EXPECT_EQ(after.residency, (Residency{ResidencyResident{2u << 20}}));
}

// In each refuse scenario both kinds of control write fail with that scenario's error, and the
// policy stays automatic. ws_.reset() tears down the mount before the next iteration mounts again.
TEST_F(Controls, FaultModesRefuseEveryControlWrite) {
  for (auto [scenario, code] :
       {std::pair{"refuse-ebusy", EBUSY}, std::pair{"refuse-eacces", EACCES}}) {
    mount({}, {scenario});
    auto path = item("doc.txt", {.residency = R::Resident, .durable_replicas = 1});
    EXPECT_EQ(set(path, "user.vask.pin", "pinned"), code) << scenario;
    EXPECT_EQ(set(path, "user.vask.availability-control", "evict"), code) << scenario;
    EXPECT_EQ(availability(path).policy, OfflinePolicy::Automatic) << scenario;
    ws_.reset();
  }
}

// The published availability attribute can be neither written nor removed (EACCES). Other user
// attributes are stored on the backing file.
TEST_F(Controls, PublishedAttributesAreReadOnlyAndOtherAttributesPassThrough) {
  mount();
  auto path = item("doc.txt", {});
  EXPECT_EQ(set(path, "user.vask.availability", "{}"), EACCES);
  // Maps lremovexattr's -1 and errno to the same 0-or-error form that set returns.
  EXPECT_EQ(::lremovexattr(path.c_str(), "user.vask.availability") == 0 ? 0 : errno, EACCES);
  ASSERT_EQ(set(path, "user.comment", "kept"), 0);
  EXPECT_EQ(testing::get(path, "user.comment"), "kept");
  EXPECT_EQ(testing::get(ws().backing() / "doc.txt", "user.comment"), "kept");
}

}  // namespace
}  // namespace workspace_sim
