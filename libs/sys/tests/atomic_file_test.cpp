/*
 * Tests write_file_atomically. The target must end up with exactly the new bytes, and errors must
 * carry a code, an errno and the target path. A failed write or rename must leave the old file and
 * no temporary behind, concurrent writers must stay whole, and the mode must follow the umask.
 * names_in shows that no stray temporary is left in a folder, and in_child runs attempts that
 * change process limits or the user id in a forked child.
 */
#include "sys/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sys/fd_io.h"
#include "temp_folder.h"

namespace sys {
namespace {

using files::testing::TempFolder;

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    out.insert(entry.path().filename().string());
  return out;
}

std::string content_of(const std::filesystem::path& path) {
  auto text = read_file(path);
  EXPECT_TRUE(text.has_value()) << path;
  return text.value_or("");
}

/// Runs `attempt` in a child process and returns its exit status: for what must not touch
/// this process (a file size limit, another user id).
int in_child(const std::function<bool()>& attempt) {
  const pid_t child = ::fork();
  // _exit leaves without running exit handlers or flushing streams shared with the parent. The
  // child's result is its exit status, with 0 for success.
  if (child == 0) ::_exit(attempt() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // 128 stands for a child that did not exit normally, such as one killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(AtomicFileTest, ReplacesTheContentInBothDurabilitiesAndLeavesNothingElse) {
  for (const Durability durability : {Durability::Durable, Durability::Cache}) {
    TempFolder folder;
    const auto path = folder.file("settings.json", "old");
    ASSERT_TRUE(write_file_atomically(path, std::string_view("new content"), {durability, 0600}));
    EXPECT_EQ(content_of(path), "new content");
    // A target that did not exist yet, written with no mode given.
    ASSERT_TRUE(write_file_atomically(folder / "fresh", std::string(300'000, 'z'), {durability}));
    EXPECT_EQ(content_of(folder / "fresh"), std::string(300'000, 'z'));
    // Only the two targets remain, so no temporary file was left over.
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"settings.json", "fresh"}));
  }
}

TEST(AtomicFileTest, AMissingFolderIsAnErrorThatNamesThePath) {
  TempFolder folder;
  const auto path = folder / "missing" / "state.json";
  const auto written = write_file_atomically(path, std::string_view("x"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, ErrorCode::NotFound);
  EXPECT_EQ(written.error().os_error, ENOENT);
  // The subject is the path asked for, and nothing at all was created in the folder.
  EXPECT_EQ(written.error().subject, path.string());
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndRemovesTheTemporary) {
  // A file size limit makes the write fail halfway through, as a full disk would.
  TempFolder folder;
  const auto path = folder.file("favourites", "the old list");
  const int status = in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto written = write_file_atomically(path, std::string(100'000, 'n'));
    return !written && written.error().os_error == EFBIG &&
           written.error().subject == path.string();
  });
  EXPECT_EQ(status, 0);
  // The parent checks the file only after the child has exited.
  EXPECT_EQ(content_of(path), "the old list");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"favourites"});
}

TEST(AtomicFileTest, AFailedRenameKeepsWhatIsThereAndRemovesTheTemporary) {
  TempFolder folder;
  // The target is a folder that holds a file, so the final rename onto it fails; the test does not
  // fix which errno that gives.
  folder.file("taken/inside", "kept");
  const auto written = write_file_atomically(folder / "taken", std::string_view("new"));
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().os_error, 0);
  EXPECT_EQ(content_of(folder / "taken" / "inside"), "kept");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"taken"});
}

TEST(AtomicFileTest, AReadOnlyFolderRefusesTheWriteAndKeepsTheOldFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "ro");
  const auto path = folder.file("ro/accounts.json", "old accounts");
  // Mode 0555 lets the folder be read and entered but not written.
  ASSERT_EQ(::chmod((folder / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  // The superuser writes anywhere: the attempt then runs as another user.
  const bool as_root = ::geteuid() == 0;
  const int status = in_child([&] {
    // The group is dropped before the user, since a process that has given up root can no longer
    // change its group.
    if (as_root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
    const auto written = write_file_atomically(path, std::string_view("new accounts"));
    return !written && written.error().code == ErrorCode::PermissionDenied;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(content_of(path), "old accounts");
  EXPECT_EQ(names_in(folder / "ro"), std::set<std::string>{"accounts.json"});
}

TEST(AtomicFileTest, TwoWritersNeverShareATemporary) {
  // With one fixed temporary name the writers would truncate or rename away each other's file.
  TempFolder folder;
  const auto path = folder / "state.json";
  // Each writer writes 64 KiB of its own letter 200 times.
  const std::string first(64 * 1024, 'a');
  const std::string second(64 * 1024, 'b');
  std::vector<int> failures(2, 0);
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        if (!write_file_atomically(path, w == 0 ? first : second, {Durability::Cache}))
          ++failures[w];
      }
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  EXPECT_EQ(failures, (std::vector<int>{0, 0}));
  const std::string now = content_of(path);
  // The result must be one writer's whole content, never a mix of both.
  EXPECT_TRUE(now == first || now == second) << now.substr(0, 16);
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"state.json"});
}

TEST(AtomicFileTest, TheNewFileHasTheModeAskedForUnderTheUmask) {
  struct Case {
    mode_t asked;
    mode_t expected;
  };
  TempFolder folder;
  // Under umask 022 the group and other write bits are cleared, so asking for 0666 gives 0644.
  const mode_t saved = ::umask(022);
  for (const Case& c : {Case{0600, 0600}, Case{0644, 0644}, Case{0666, 0644}, Case{0640, 0640}}) {
    const auto path = folder / ("mode-" + std::to_string(c.asked));
    // An existing file's bits are not carried over.
    folder.file(path.filename(), "old");
    ::chmod(path.c_str(), 0777);
    ASSERT_TRUE(write_file_atomically(path, std::string_view("x"), {Durability::Cache, c.asked}));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 07777 masks off the file-type bits, leaving the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << c.asked;
  }
  ::umask(saved);
}

}  // namespace
}  // namespace sys
