// A move across file systems keeps what `mv` keeps, for every item of a tree: modification and
// access times to the nanosecond, permission bits, user.* extended attributes and, where the
// process may (as root), owner and group. A copy keeps only content and permission bits.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>

#include "fileops/transfer.h"
#include "fileops/trash.h"
#include "fileops/trash_commands.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::write_file;

/// What a move must keep of one item.
struct Kept {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t atime_ns = 0;
  std::map<std::string, std::string> user_attributes;
  friend bool operator==(const Kept&, const Kept&) = default;
};

std::int64_t nanoseconds(const timespec& t) {
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

std::map<std::string, std::string> user_attributes(const std::filesystem::path& path) {
  std::map<std::string, std::string> attributes;
  char names[4096];
  const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    const std::string name = names + at;
    if (!name.starts_with("user.")) continue;
    char value[4096];
    const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value, sizeof value);
    attributes[name] = std::string(value, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
  }
  return attributes;
}

void PrintTo(const Kept& kept, std::ostream* out) {
  *out << "mode " << std::oct << kept.mode << std::dec << " owner " << kept.owner << ":"
       << kept.group << " mtime " << kept.mtime_ns << " atime " << kept.atime_ns << " attributes "
       << ::testing::PrintToString(kept.user_attributes);
}

/// Every item below `path` (and `path` itself as "."), without following links. Folders are
/// read with O_NOATIME: looking must not change the access times being compared.
void describe(const std::filesystem::path& path, const std::string& relative,
              std::map<std::string, Kept>& items) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
  items[relative] = Kept{.mode = st.st_mode,
                         .owner = st.st_uid,
                         .group = st.st_gid,
                         .mtime_ns = nanoseconds(st.st_mtim),
                         .atime_ns = nanoseconds(st.st_atim),
                         .user_attributes = user_attributes(path)};
  if (!S_ISDIR(st.st_mode)) return;
  DIR* folder = ::fdopendir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOATIME | O_CLOEXEC));
  ASSERT_NE(folder, nullptr) << path;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    describe(path / name, relative == "." ? name : relative + "/" + name, items);
  }
  ::closedir(folder);
}

std::map<std::string, Kept> metadata(const std::filesystem::path& root) {
  std::map<std::string, Kept> items;
  describe(root, ".", items);
  return items;
}

/// Sets an old modification time and a recent access time, each with its own nanoseconds.
void set_times(const std::filesystem::path& path, std::int64_t mtime_seconds, long nanos) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - 3600, 123456789}, {mtime_seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

/// As root, gives every item of the tree its own owner and group that are not root's, as a
/// user's files moved by a root file manager have; otherwise every item stays the test user's.
void give_owners(const std::filesystem::path& tree) {
  if (::geteuid() != 0) return;
  unsigned id = 4101;
  for (const char* item : {"link", "sub/b.sh", "a.txt", "sub", "."}) {
    ASSERT_EQ(::lchown((tree / item).c_str(), id, id + 1000), 0) << item;
    ++id;
  }
}

bool holds_user_attributes(const std::filesystem::path& folder) {
  const auto probe = folder / ".probe";
  write_file(probe, "");
  const bool held = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return held;
}

/// A tree with distinct modes, times and attributes everywhere, on /tmp, and a folder on
/// another file system (/dev/shm).
class MoveMetadata : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::on_different_file_systems(here_.path(), there_.path())) {
      GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
    }
    const auto tree = here_ / "tree";
    std::filesystem::create_directories(tree / "sub");
    write_file(tree / "a.txt", "alpha");
    write_file(tree / "sub/b.sh", "#!/bin/sh\n");
    std::filesystem::create_symlink("sub/b.sh", tree / "link");
    ::chmod((tree / "a.txt").c_str(), 0640);
    give_owners(tree);
    // Set after the owners: a change of owner clears the set-user-ID bit, which a move must not.
    ::chmod((tree / "sub/b.sh").c_str(), 04751);
    ::chmod((tree / "sub").c_str(), 0750);
    with_attributes_ = holds_user_attributes(here_.path()) && holds_user_attributes(there_.path());
    if (with_attributes_) {
      ::setxattr((tree / "a.txt").c_str(), "user.vask.note", "kept", 4, 0);
      ::setxattr((tree / "sub").c_str(), "user.colour", "blue", 4, 0);
      ::setxattr((tree / "sub/b.sh").c_str(), "user.empty", "", 0, 0);
    }
    long nanos = 111111111;
    for (const char* item : {"link", "sub/b.sh", "a.txt", "sub", "."}) {
      set_times(tree / item, 1'500'000'000 + nanos / 1000, nanos);
      nanos += 111111111;
    }
    expected_ = metadata(tree);
  }

  TempFolder here_{"/tmp"};
  TempFolder there_{"/dev/shm"};
  bool with_attributes_ = false;
  std::map<std::string, Kept> expected_;
};

TEST_F(MoveMetadata, CutAndPasteThereAndBackKeepsEverything) {
  auto there = move_into(here_ / "tree", there_.path());
  ASSERT_TRUE(there) << there.error();
  EXPECT_EQ(metadata(*there), expected_);
  auto back = move_into(*there, here_.path());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(metadata(*back), expected_);
  if (!with_attributes_) GTEST_SKIP() << "times and modes kept; no user.* attributes here";
}

TEST_F(MoveMetadata, TrashAndUndoAcrossFileSystemsKeepEverything) {
  Trash trash(there_ / "Trash");
  std::optional<TrashUndo> undo;
  move_to_trash(trash, {here_ / "tree"}, undo);
  ASSERT_TRUE(undo);
  EXPECT_EQ(metadata(trash.files_dir() / "tree"), expected_);
  undo_trash(trash, undo);
  ASSERT_TRUE(std::filesystem::exists(here_ / "tree"));
  EXPECT_EQ(metadata(here_ / "tree"), expected_);

  // Restore from the Trash goes the same way.
  move_to_trash(trash, {here_ / "tree"}, undo);
  restore_selection(trash, {trash.files_dir() / "tree"}, undo);
  EXPECT_EQ(metadata(here_ / "tree"), expected_);
  if (!with_attributes_) GTEST_SKIP() << "times and modes kept; no user.* attributes here";
}

TEST_F(MoveMetadata, ACopyKeepsContentAndModeOnly) {
  auto copied = copy_into(here_ / "tree", there_.path());
  ASSERT_TRUE(copied) << copied.error();
  const auto copy = metadata(*copied);
  EXPECT_EQ(copy.at("a.txt").mode, expected_.at("a.txt").mode);
  EXPECT_NE(copy.at("a.txt").mtime_ns, expected_.at("a.txt").mtime_ns);
  EXPECT_TRUE(copy.at("a.txt").user_attributes.empty());
}

}  // namespace
}  // namespace files::fileops
