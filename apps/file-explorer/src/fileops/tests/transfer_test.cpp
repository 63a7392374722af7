/*
 * Tests copy_into, move_into, transfer and remove_if_exists on real temporary folders. Each test
 * builds a small tree, runs one operation and checks the outcome with names_in, read_file or
 * tree_snapshot, which records content hashes, permission bits and link targets. The tests cover
 * numbering of taken names, refusal to put a folder inside itself, links, special files and
 * exhausted names, for both copy and move. A fault hook from seams.h makes the fast rename fail so
 * the staged copy runs. The cross-file-system test needs /tmp and /dev/shm on different file
 * systems and skips otherwise.
 */
#include "fileops/transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fileops/remove.h"
#include "fileops/seams.h"
#include "i18n/i18n.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::has_transfer_leftovers;
using testing::names_in;
using testing::read_file;
using testing::tree_snapshot;
using testing::write_file;

// Turns string literals into the vector<string> that names_in returns, so the two compare
// directly.
std::vector<std::string> names(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

TEST(Transfer, CopyIntoOwnFolderTakesTheNextNumber) {
  TempFolder dir;
  write_file(dir / "a.txt", "alpha");
  write_file(dir / "archive.tar.gz", "tgz");
  write_file(dir / ".bashrc", "rc");

  // The number goes before the last extension. "a.txt" becomes "a 2.txt", and the next copy, with
  // "a 2.txt" also taken, becomes "a 3.txt".
  EXPECT_EQ(copy_into(dir / "a.txt", dir.path()).value(), dir / "a 2.txt");
  EXPECT_EQ(copy_into(dir / "a.txt", dir.path()).value(), dir / "a 3.txt");
  // Only the last dot starts the extension, so the number lands after "archive.tar".
  EXPECT_EQ(copy_into(dir / "archive.tar.gz", dir.path()).value(), dir / "archive.tar 2.gz");
  // A leading dot does not start an extension, so the number goes at the end of the name.
  EXPECT_EQ(copy_into(dir / ".bashrc", dir.path()).value(), dir / ".bashrc 2");
  EXPECT_EQ(read_file(dir / "a 3.txt"), "alpha");
  // Byte-wise sort: '.' comes before letters, and the space in "a 2.txt" sorts before the dot in
  // "a.txt".
  EXPECT_EQ(names_in(dir.path()), names({".bashrc", ".bashrc 2", "a 2.txt", "a 3.txt", "a.txt",
                                         "archive.tar 2.gz", "archive.tar.gz"}));
}

TEST(Transfer, MoveIntoTheFolderThatHoldsTheItemIsRefused) {
  TempFolder dir;
  write_file(dir / "a.txt", "alpha");
  // Unlike a copy, a move into the item's own folder is refused instead of getting a new number.
  auto moved = move_into(dir / "a.txt", dir.path());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "the item is already in this folder");
  EXPECT_EQ(names_in(dir.path()), names({"a.txt"}));
}

TEST(Transfer, FolderNeverGoesIntoItselfButIntoItsParent) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "project/sub");
  write_file(dir / "project/sub/file", "x");
  std::filesystem::create_directory_symlink(dir / "project/sub", dir / "alias");

  // The source itself, a folder inside it and a symlink to that inner folder are each refused for
  // both modes. The link case shows that links in the destination are resolved before the check.
  for (const auto& destination : {dir / "project", dir / "project/sub", dir / "alias"}) {
    for (const auto mode : {TransferMode::Copy, TransferMode::Move}) {
      auto result = transfer(dir / "project", destination, mode);
      ASSERT_FALSE(result) << destination;
      EXPECT_EQ(result.error(), "cannot copy or move a folder into itself");
    }
  }
  // The parent is a valid destination. The copy gets the next number, and equal snapshots show
  // content and modes carried over.
  EXPECT_EQ(copy_into(dir / "project", dir.path()).value(), dir / "project 2");
  EXPECT_EQ(tree_snapshot(dir / "project 2"), tree_snapshot(dir / "project"));
}

TEST(Transfer, DanglingLinkCountsAsTaken) {
  TempFolder src;
  TempFolder dst;
  write_file(src / "a.txt", "alpha");
  // The link points nowhere, so a check that followed links would see the name as free. Here the
  // name counts as taken, and the link is left as it was.
  std::filesystem::create_symlink(dst / "nowhere", dst / "a.txt");
  EXPECT_EQ(copy_into(src / "a.txt", dst.path()).value(), dst / "a 2.txt");
  EXPECT_TRUE(std::filesystem::is_symlink(dst / "a.txt"));
  EXPECT_EQ(read_file(dst / "a 2.txt"), "alpha");
}

TEST(Transfer, LinksAreCopiedAsLinksAndTheFolderCheckIgnoresThem) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "folder/inner");
  write_file(dir / "folder/inner/f", "data");
  // A link to the folder that holds it: copying it into that folder must not recurse.
  std::filesystem::create_directory_symlink("..", dir / "folder/inner/up");
  std::filesystem::create_directory_symlink("folder", dir / "folder-link");
  std::filesystem::create_symlink("does/not/exist", dir / "dangling");

  // A link to a folder is copied as a link with the same relative target, not as a copy of the
  // folder.
  auto copied_link = copy_into(dir / "folder-link", dir / "folder");
  ASSERT_TRUE(copied_link) << copied_link.error();
  EXPECT_TRUE(std::filesystem::is_symlink(*copied_link));
  EXPECT_EQ(std::filesystem::read_symlink(*copied_link), "folder");

  // A dangling link is copied as well, keeping its unresolved target text.
  auto copied_dangling = copy_into(dir / "dangling", dir / "folder");
  ASSERT_TRUE(copied_dangling) << copied_dangling.error();
  EXPECT_EQ(std::filesystem::read_symlink(*copied_dangling), "does/not/exist");

  TempFolder other;
  // Copying the whole tree keeps the inner ".." link as a link. Following it would lead back into
  // the tree being copied.
  auto tree = copy_into(dir / "folder", other.path());
  ASSERT_TRUE(tree) << tree.error();
  EXPECT_EQ(std::filesystem::read_symlink(other / "folder/inner/up"), "..");
  EXPECT_EQ(tree_snapshot(other / "folder"), tree_snapshot(dir / "folder"));
}

TEST(Transfer, PermissionBitsContentAndEmptyFoldersCarryOver) {
  TempFolder src;
  TempFolder dst;
  std::filesystem::create_directories(src / "tree/empty");
  std::filesystem::create_directories(src / "tree/locked");
  write_file(src / "tree/locked/secret", "s");
  // Several full 64 KiB pattern blocks plus 17 bytes, so the file ends in a partial block.
  testing::write_pattern_file(src / "tree/big.bin", 9 * 1024 * 1024 + 17);
  write_file(src / "tree/script.sh", "#!/bin/sh\n");
  ::chmod((src / "tree/script.sh").c_str(), 0751);
  ::chmod((src / "tree/locked/secret").c_str(), 0400);
  ::chmod((src / "tree/locked").c_str(), 0500);

  // The snapshot comparison includes the 0500 folder that holds a 0400 file, so the copy has to
  // end with the file inside and the restrictive modes on both.
  auto copied = copy_into(src / "tree", dst.path());
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(tree_snapshot(dst / "tree"), tree_snapshot(src / "tree"));
  // No staging item may remain in the destination after a successful copy.
  EXPECT_FALSE(has_transfer_leftovers(dst.path()));
}

TEST(Transfer, SpecialFilesAreRefused) {
  TempFolder src;
  TempFolder dst;
  // A FIFO is neither a regular file, a folder nor a link.
  ASSERT_EQ(::mkfifo((src / "pipe").c_str(), 0600), 0);
  auto copied = copy_into(src / "pipe", dst.path());
  ASSERT_FALSE(copied);
  // A pipe is not an item that changed while it was copied: the message says what it is.
  EXPECT_EQ(copied.error(), "pipes, sockets and devices cannot be copied");
  // Nothing is created in the destination, not even a staging item.
  EXPECT_TRUE(names_in(dst.path()).empty());
}

TEST(Transfer, MissingSourceAndNamelessSourceFail) {
  TempFolder dir;
  auto missing = copy_into(dir / "missing", dir.path());
  ASSERT_FALSE(missing);
  // For a missing source, the error is the system's error text alone, with no wrapper.
  EXPECT_EQ(missing.error(), "No such file or directory");
  // ".." has no name of its own to copy under.
  auto nameless = copy_into(dir / "..", dir.path());
  ASSERT_FALSE(nameless);
  // ".." is a folder, and the destination lies inside it.
  EXPECT_EQ(nameless.error(), "cannot copy or move a folder into itself");
}

// "f.txt" and "f 2.txt" through "f 9999.txt" all exist, so numbering runs out at 9999 and the copy
// fails with the localized exhausted-names message.
TEST(Transfer, AllNineThousandNineHundredNinetyNineNamesTaken) {
  TempFolder src;
  TempFolder dst;
  write_file(src / "f.txt", "mine");
  write_file(dst / "f.txt", "");
  for (int n = 2; n <= 9999; ++n)
    write_file(dst / ("f " + std::to_string(n) + ".txt"), "");
  // The snapshot taken before the copy shows that the failed copy adds nothing.
  const auto before = tree_snapshot(dst.path());
  const std::string exhausted = i18n::t_args("files-destination-names-exhausted",
                                             {{"name", "f.txt"}, {"path", dst.path().native()}});

  auto copied = copy_into(src / "f.txt", dst.path());
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), exhausted);
  EXPECT_EQ(tree_snapshot(dst.path()), before);

  // A move tries the staged copy too, finds no name to publish under, and gives the source back.
  auto moved = move_into(src / "f.txt", dst.path());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), exhausted);
  // The source keeps its content, and its folder holds no extra entries after the failed move.
  EXPECT_EQ(read_file(src / "f.txt"), "mine");
  EXPECT_EQ(names_in(src.path()), names({"f.txt"}));
  EXPECT_EQ(tree_snapshot(dst.path()), before);
}

// Both TempFolders are made in the default place, so they share one file system and the move can
// be a rename.
TEST(Transfer, SameFileSystemMoveIsOneRename) {
  TempFolder src;
  TempFolder dst;
  std::filesystem::create_directories(src / "folder/sub");
  write_file(src / "folder/sub/f", "x");
  struct stat before {};
  ASSERT_EQ(::lstat((src / "folder").c_str(), &before), 0);
  auto moved = move_into(src / "folder", dst.path());
  ASSERT_TRUE(moved) << moved.error();
  struct stat after {};
  ASSERT_EQ(::lstat(moved->c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "a rename keeps the inode; a copy would not";
  EXPECT_FALSE(std::filesystem::exists(src / "folder"));
}

TEST(Transfer, FailedFastRenameFallsBackToTheStagedCopy) {
  TempFolder src;
  TempFolder dst;
  std::filesystem::create_directories(src / "folder/sub");
  write_file(src / "folder/sub/f", "payload");
  const auto expected = tree_snapshot(src / "folder");
  int fast_renames = 0;
  // The hook returns 0 at every other point so those steps run normally. Returning EPERM at
  // FastRename makes that rename fail.
  ScopedFaultHook hook([&](FaultPoint point, const std::filesystem::path&) {
    if (point != FaultPoint::FastRename) return 0;
    ++fast_renames;
    return EPERM;  // as a file system that refuses the flag or the rename would
  });
  auto moved = move_into(src / "folder", dst.path());
  ASSERT_TRUE(moved) << moved.error();
  // The fast rename is tried exactly once before the staged copy is used.
  EXPECT_EQ(fast_renames, 1);
  EXPECT_EQ(*moved, dst / "folder");
  EXPECT_EQ(tree_snapshot(*moved), expected);
  EXPECT_TRUE(names_in(src.path()).empty()) << "source and quarantine are gone";
  EXPECT_FALSE(has_transfer_leftovers(dst.path()));
}

TEST(Transfer, CrossFileSystemMoveLeavesNoTemporaryItems) {
  TempFolder on_root("/tmp");
  TempFolder on_shm("/dev/shm");
  if (!testing::on_different_file_systems(on_root.path(), on_shm.path())) {
    GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
  }
  std::filesystem::create_directories(on_root / "docs/nested");
  write_file(on_root / "docs/nested/a.txt", "alpha");
  testing::write_pattern_file(on_root / "docs/blob", 3 * 1024 * 1024);
  std::filesystem::create_symlink("nested/a.txt", on_root / "docs/link");
  // A plain file named docs already in the target makes the moved folder take "docs 2".
  write_file(on_shm / "docs", "taken");
  const auto expected = tree_snapshot(on_root / "docs");

  auto there = move_into(on_root / "docs", on_shm.path());
  ASSERT_TRUE(there) << there.error();
  EXPECT_EQ(*there, on_shm / "docs 2");
  EXPECT_EQ(tree_snapshot(*there), expected);
  EXPECT_TRUE(names_in(on_root.path()).empty());
  EXPECT_FALSE(has_transfer_leftovers(on_shm.path()));

  // The folder keeps its name "docs 2", since that name is free in on_root. The plain file docs
  // stays behind in on_shm.
  auto back = move_into(*there, on_root.path());
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, on_root / "docs 2");
  EXPECT_EQ(tree_snapshot(*back), expected);
  EXPECT_EQ(names_in(on_shm.path()), names({"docs"}));
  EXPECT_EQ(names_in(on_root.path()), names({"docs 2"}));
  EXPECT_FALSE(has_transfer_leftovers(on_root.path()));
}

TEST(RemoveIfExists, RemovesTreesAndLinksButNeverFollowsThem) {
  TempFolder dir;
  std::filesystem::create_directories(dir / "keep/inner");
  write_file(dir / "keep/inner/f", "x");
  std::filesystem::create_directory_symlink(dir / "keep", dir / "link");
  std::filesystem::create_directories(dir / "tree/a/b");
  write_file(dir / "tree/a/b/c", "x");
  std::filesystem::create_directory_symlink(dir / "keep", dir / "tree/a/link-inside");

  // A path that does not exist counts as removed.
  EXPECT_TRUE(remove_if_exists(dir / "missing"));
  // Removing the link removes only the link. The folder it points to stays.
  EXPECT_TRUE(remove_if_exists(dir / "link"));
  // The link inside the tree is removed as a link. The check below shows that keep/inner/f, which
  // it points to, survives.
  EXPECT_TRUE(remove_if_exists(dir / "tree"));
  EXPECT_EQ(names_in(dir.path()), names({"keep"}));
  EXPECT_EQ(read_file(dir / "keep/inner/f"), "x");
}

}  // namespace
}  // namespace files::fileops
