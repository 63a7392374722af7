// Mounting: a crashed simulator's mount does not block the next one.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "sim_test_support.h"
#include "temp_folder.h"

namespace workspace_sim {
namespace {

// A child process mounts and stays alive. SIGKILL then stops it without unmounting, which leaves a
// dead mount. A new start over that point must still succeed, and a normal stop must leave nothing
// behind.
TEST(Mount, AMountLeftByAKilledSimulatorIsClearedByTheNextStart) {
  WORKSPACE_SIM_REQUIRE_FUSE();
  const files::testing::TempFolder scratch;
  const std::filesystem::path backing = scratch / "b", point = scratch / "m";
  std::filesystem::create_directories(backing);
  std::filesystem::create_directories(point);
  std::ofstream(backing / "kept.txt") << "kept";

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports over the pipe whether mounting worked, then waits in pause() until it is
  // killed. _exit skips any exit handlers or destructors that would run in a forked copy of the
  // test.
  if (child == 0) {
    auto workspace = Workspace::open(backing, {});
    auto mount = workspace ? Mount::start(**workspace, point) : std::unexpected(std::string());
    char ok = mount ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried to mount.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(clear_stale_mount(point), StaleMount::Live) << "a served mount is left alone";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  struct stat st {};
  // Accessing a mount whose server has died fails with ENOTCONN.
  EXPECT_NE(::stat(point.c_str(), &st), 0);
  EXPECT_EQ(errno, ENOTCONN) << "the crash left the mount behind";

  {
    auto workspace = Workspace::open(backing, {});
    ASSERT_TRUE(workspace);
    // Starting over the mount left behind must succeed and serve the backing folder's file.
    auto mount = Mount::start(**workspace, point);
    ASSERT_TRUE(mount) << mount.error();
    EXPECT_EQ(testing::slurp(point / "kept.txt"), "kept");
  }
  // The Mount and the Workspace have been destroyed by the time the scope closes, so the point
  // must show no mount of either kind.
  EXPECT_EQ(clear_stale_mount(point), StaleMount::None) << "a clean stop leaves nothing";
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace workspace_sim
