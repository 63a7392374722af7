// Failures injected at the engine's seams, and a process killed mid-copy: whatever happens, the
// source survives and the destination shows either nothing new or the complete item.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "fileops/log.h"
#include "fileops/seams.h"
#include "fileops/transfer.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::has_transfer_leftovers;
using testing::names_in;
using testing::read_file;
using testing::tree_snapshot;
using testing::write_file;

// Checks whether the last component of a path starts with the engine's transfer prefix. The tests
// use it to pick staging items out of the paths that reach a fault hook.
bool is_temporary(const std::filesystem::path& path) {
  return path.filename().native().starts_with(".vask-transfer-");
}

/// A source tree whose copy needs many write steps: several files, one spanning chunks.
void make_tree(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "a/b");
  for (int i = 0; i < 5; ++i)
    write_file(root / "a" / ("f" + std::to_string(i)), "content");
  testing::write_pattern_file(root / "a/b/large.bin", 20 * 1024 * 1024, 7);
  // The link is relative and points at its own ancestor "a". A copy that followed links into
  // folders would walk it endlessly, so it has to be carried as a link.
  std::filesystem::create_symlink("../a", root / "a/b/up");
}

/// Fails the n-th content write (counting from 1) with `error_number`.
FaultHook fail_write_number(int n, int error_number) {
  // The counter lives behind a shared_ptr so every copy of the returned hook advances one count; a
  // lambda holding a plain int would start again at zero in each copy.
  auto count = std::make_shared<int>(0);
  return [=](FaultPoint point, const std::filesystem::path&) {
    // Because `&&` stops early, only CopyWrite calls are counted. With n = 7, writes 1 to 6 and 8
    // onward return 0 and only the seventh gets the error, so exactly one write fails.
    return point == FaultPoint::CopyWrite && ++*count == n ? error_number : 0;
  };
}

TEST(FaultInjection, CopyFailingHalfWayLeavesDestinationAndSourceAsTheyWere) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  write_file(dst / "existing", "keep");
  const auto source_before = tree_snapshot(src.path());
  const auto destination_before = tree_snapshot(dst.path());

  // Both modes run against the same snapshots. The first pass must leave both trees exactly as
  // they were, or the second pass would start from a changed state.
  for (const auto mode : {TransferMode::Copy, TransferMode::Move}) {
    // Eight content writes make the whole copy; the seventh fails. The move is made to take the
    // copying path as it would between two file systems.
    auto writes = fail_write_number(7, ENOSPC);
    // A fresh `writes` is made on each pass, so the count restarts at zero for the move. Every
    // point other than FastRename goes to the counting hook.
    ScopedFaultHook hook([&](FaultPoint point, const std::filesystem::path& path) {
      return point == FaultPoint::FastRename ? EXDEV : writes(point, path);
    });
    auto result = transfer(src / "tree", dst.path(), mode);
    ASSERT_FALSE(result);
    // The error text is the system's message for the injected errno, not a localized string.
    EXPECT_EQ(result.error(), "No space left on device");
    // The destination snapshot includes "existing". Equality shows that file was untouched and
    // that no staging folder or partial tree remains.
    EXPECT_EQ(tree_snapshot(dst.path()), destination_before);
    EXPECT_EQ(tree_snapshot(src.path()), source_before);
  }
}

TEST(FaultInjection, CrossFileSystemMoveFailingHalfWayKeepsTheSource) {
  // The two folders sit on /tmp and /dev/shm, so the move crosses a real mount where those differ;
  // no FastRename fault is injected here.
  TempFolder src("/tmp");
  TempFolder dst("/dev/shm");
  make_tree(src / "tree");
  const auto source_before = tree_snapshot(src.path());
  ScopedFaultHook hook(fail_write_number(3, EIO));
  auto moved = move_into(src / "tree", dst.path());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "Input/output error");
  // After a failed move across file systems the destination is empty and the source is whole. The
  // source is not removed before the copy completes.
  EXPECT_TRUE(names_in(dst.path()).empty());
  EXPECT_EQ(tree_snapshot(src.path()), source_before);
}

TEST(FaultInjection, MoveWhosePublishFailsRestoresTheSource) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  const auto source_before = tree_snapshot(src.path());
  // Every content write succeeds, so the copy itself completes. Only the rename that would publish
  // it into the destination fails, and the engine must undo whatever it has done to the source by
  // then.
  ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path&) {
    if (point == FaultPoint::FastRename) return EXDEV;  // as across file systems
    if (point == FaultPoint::PublishRename) return EIO;
    return 0;
  });
  auto moved = move_into(src / "tree", dst.path());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "Input/output error");
  EXPECT_EQ(tree_snapshot(src.path()), source_before) << "the source came back, complete";
  EXPECT_TRUE(names_in(dst.path()).empty());
}

TEST(FaultInjection, FailedRestoreKeepsTheStagedDataAndSaysWhere) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  const auto expected = tree_snapshot(src / "tree");
  const auto source = src / "tree";
  ScopedFaultHook hook([&](FaultPoint point, const std::filesystem::path& path) {
    if (point == FaultPoint::FastRename) return EXDEV;
    if (point == FaultPoint::PublishRename) return EIO;
    // Writes into the destination pass, so the staged copy is complete. Only a write whose path is
    // the source itself, made while rebuilding it, is refused.
    if (point == FaultPoint::CopyWrite && path == source) return ENOSPC;  // copying back
    return 0;
  });
  auto moved = move_into(source, dst.path());
  ASSERT_FALSE(moved);
  const auto staging = names_in(dst.path());
  // After the failed restore, the staging container is the only entry in the destination. Its
  // "payload" child holds the copied tree, and the error names that path.
  ASSERT_EQ(staging.size(), 1u);
  const auto payload = dst / staging.front() / "payload";
  EXPECT_EQ(moved.error(),
            "Input/output error; source restoration failed: No space left on device; "
            "staged data retained at " +
                payload.native());
  EXPECT_EQ(tree_snapshot(payload), expected) << "the staged copy is the complete data";
  // The restore that failed leaves nothing under the source's own name.
  EXPECT_FALSE(std::filesystem::exists(source)) << "no half-restored source is left behind";
}

TEST(FaultInjection, QuarantineThatCannotBeDeletedIsRestoredAndNamed) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  const auto expected = tree_snapshot(src / "tree");
  ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path& path) {
    if (point == FaultPoint::FastRename) return EXDEV;
    // Only removal of the item carrying the source-quarantine prefix is refused. The copy has been
    // made, but the quarantined source cannot be deleted.
    if (point == FaultPoint::Remove &&
        path.filename().native().starts_with(".vask-transfer-source-"))
      return EACCES;
    return 0;
  });
  auto moved = move_into(src / "tree", dst.path());
  ASSERT_FALSE(moved);
  std::vector<std::string> quarantine;
  // The quarantine is whatever remains in the source folder besides the restored "tree".
  for (const auto& name : names_in(src.path())) {
    if (name != "tree") quarantine.push_back(name);
  }
  ASSERT_EQ(quarantine.size(), 1u);
  EXPECT_EQ(moved.error(), "Permission denied; partial source quarantine retained at " +
                               (src / quarantine.front()).native() + ": Permission denied");
  EXPECT_EQ(tree_snapshot(src / "tree"), expected);
  EXPECT_TRUE(names_in(dst.path()).empty()) << "the copy is never published in this case";
}

TEST(FaultInjection, StagingThatCannotBeRemovedIsNamedInTheError) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  // The second write fails, and then removing the staging folder fails with EBUSY. The error joins
  // both messages and names the staging path.
  auto writes = fail_write_number(2, ENOSPC);
  ScopedFaultHook hook([&](FaultPoint point, const std::filesystem::path& path) {
    if (point == FaultPoint::Remove && is_temporary(path)) return EBUSY;
    return writes(point, path);
  });
  auto copied = copy_into(src / "tree", dst.path());
  ASSERT_FALSE(copied);
  const auto staging = names_in(dst.path());
  ASSERT_EQ(staging.size(), 1u);
  EXPECT_EQ(copied.error(), "No space left on device; private staging retained at " +
                                (dst / staging.front()).native() + ": Device or resource busy");
  EXPECT_TRUE(staging.front().starts_with(".vask-transfer-"));
}

TEST(FaultInjection, EmptyStagingLeftAfterPublishOnlyWarns) {
  TempFolder src;
  TempFolder dst;
  write_file(src / "a.txt", "alpha");
  // The ring buffer keeps the last eight formatted messages. The single-line check below shows
  // this copy logged exactly one message through the shared logger.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  auto logger = fileops_logger();
  logger->sinks().push_back(sink);
  {
    ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path& path) {
      return point == FaultPoint::Remove && is_temporary(path) ? EBUSY : 0;
    });
    auto copied = copy_into(src / "a.txt", dst.path());
    // The copy still succeeds. An empty staging container that outlives the publish is only
    // logged.
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(read_file(*copied), "alpha");
  }
  // The sink is detached before reading, so later log calls on the shared logger no longer land in
  // this buffer.
  logger->sinks().pop_back();
  const auto lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines.front().find("empty Files transfer staging container could not be removed"),
            std::string::npos);
  EXPECT_NE(lines.front().find("error=\"Device or resource busy\""), std::string::npos);
  EXPECT_NE(lines.front().find("[warning]"), std::string::npos);
}

TEST(FaultInjection, ProcessKilledDuringCopyLeavesAtMostAHiddenStagingFolder) {
  TempFolder src;
  TempFolder dst;
  make_tree(src / "tree");
  write_file(dst / "existing", "keep");
  const auto source_before = tree_snapshot(src.path());

  // The pipe lets the child report that it reached the seventh write. The parent blocks until
  // then, so the kill lands mid-copy, not before or after it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child runs the copy and ends with `_exit`. That way it never returns into the test
  // framework or runs the destructors of its copies of the test's objects.
  if (child == 0) {
    ::close(ready[0]);
    // Halfway through the large file, tell the parent and wait to be killed.
    auto writes = std::make_shared<int>(0);
    set_fault_hook([&](FaultPoint point, const std::filesystem::path&) {
      if (point == FaultPoint::CopyWrite && ++*writes == 7) {
        (void)!::write(ready[1], "x", 1);
        // The hook never returns, so the copy stays frozen with six writes done until SIGKILL
        // arrives.
        for (;;)
          ::pause();
      }
      return 0;
    });
    (void)copy_into(src / "tree", dst.path());
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  // The read yields 1 only after the child has written. If the child exits first, the read sees
  // end of file and returns 0, because the parent has closed its own write end; the assertion then
  // fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFSIGNALED shows the child died from the kill rather than finishing the copy and calling
  // `_exit`.
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(tree_snapshot(src.path()), source_before);
  std::vector<std::string> leftovers;
  for (const auto& name : names_in(dst.path())) {
    if (name != "existing") leftovers.push_back(name);
  }
  // At most one leftover is allowed, and only under the staging prefix. No partial tree ever
  // appears under the real name "tree".
  ASSERT_LE(leftovers.size(), 1u);
  if (!leftovers.empty()) {
    EXPECT_TRUE(leftovers.front().starts_with(".vask-transfer-"));
  }
  EXPECT_EQ(read_file(dst / "existing"), "keep");
  // The kill came after write 7 had started, so a staging folder must exist.
  EXPECT_TRUE(has_transfer_leftovers(dst.path())) << "the kill came while the copy was staged";
}

}  // namespace
}  // namespace files::fileops
