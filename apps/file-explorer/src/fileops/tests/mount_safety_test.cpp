// Moves to the Trash and moves across file systems on real mounts: a mount point is never
// emptied, a tree is never half-moved into the Trash, and what fails leaves no duplicate.
#include <gtest/gtest.h>

#include "fileops/remove.h"
#include "fileops/seams.h"
#include "fileops/transfer.h"
#include "fileops/trash.h"
#include "fileops/trash_commands.h"
#include "i18n/i18n.h"
#include "test_folder.h"
#include "test_mounts.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::has_transfer_leftovers;
using testing::names_in;
using testing::read_file;
using testing::tree_snapshot;
using testing::write_file;

std::string mount_point_refused(const std::filesystem::path& path) {
  return i18n::t_args("files-mount-point-refused", {{"path", path.native()}});
}

std::string mount_point_inside(const std::filesystem::path& item,
                               const std::filesystem::path& mount) {
  return i18n::t_args("files-mount-point-inside",
                      {{"item", item.native()}, {"path", mount.native()}});
}

/// A home with a Trash, a folder to work in, and mounts made inside it.
class MountSafety : public ::testing::Test {
 protected:
  /// Mounts a tmpfs at work/`name` holding two files; false when this machine cannot mount.
  bool mount_stick(const std::filesystem::path& at) {
    std::filesystem::create_directories(at);
    if (auto mounted = mounts_.tmpfs(at); !mounted) {
      skip_reason_ = mounted.error();
      return false;
    }
    std::filesystem::create_directories(at / "photos");
    write_file(at / "photos/a.jpg", "jpeg");
    write_file(at / "notes.txt", "notes");
    return true;
  }

  bool trash_is_empty() const {
    return names_in(trash_.files_dir()).empty() && names_in(trash_.info_dir()).empty();
  }

  TempFolder data_;
  TempFolder work_;
  TempFolder elsewhere_;
  Trash trash_{data_ / "Trash"};
  std::string skip_reason_;
  testing::TestMounts mounts_;  // after the folders: unmounted before they are removed
};

TEST_F(MountSafety, AMountPointIsNeverMovedToTheTrashNorEmptied) {
  if (!mount_stick(work_ / "stick")) GTEST_SKIP() << skip_reason_;
  const auto before = tree_snapshot(work_ / "stick");

  auto trashed = trash_.trash({work_ / "stick"});
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(), mount_point_refused(work_ / "stick"));
  EXPECT_EQ(tree_snapshot(work_ / "stick"), before) << "every file on the mount is kept";
  EXPECT_TRUE(trash_is_empty());

  // Deleting it for good is refused too, before anything inside is touched.
  auto removed = remove_if_exists(work_ / "stick");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), mount_point_refused(work_ / "stick"));
  EXPECT_EQ(tree_snapshot(work_ / "stick"), before);
}

TEST_F(MountSafety, AFolderHoldingAMountPointIsNeitherTrashedNorMovedAcross) {
  std::filesystem::create_directories(work_ / "docs/deep");
  write_file(work_ / "docs/letter.txt", "letter");
  if (!mount_stick(work_ / "docs/deep/stick")) GTEST_SKIP() << skip_reason_;
  std::filesystem::create_directories(elsewhere_ / "other");
  if (auto mounted = mounts_.tmpfs(elsewhere_ / "other"); !mounted) GTEST_SKIP() << mounted.error();
  const auto before = tree_snapshot(work_ / "docs");
  const std::string refused = mount_point_inside(work_ / "docs", work_ / "docs/deep/stick");

  auto trashed = trash_.trash({work_ / "docs"});
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(), refused);
  EXPECT_TRUE(trash_is_empty());

  // Cut and paste (and a drop) onto another file system: refused before anything is copied.
  auto moved = move_into(work_ / "docs", elsewhere_ / "other");
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), refused);
  EXPECT_TRUE(names_in(elsewhere_ / "other").empty());
  EXPECT_EQ(tree_snapshot(work_ / "docs"), before);

  // A removal walk never descends into another file system.
  auto removed = remove_if_exists(work_ / "docs");
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error(), mount_point_refused(work_ / "docs/deep/stick"));
  EXPECT_EQ(read_file(work_ / "docs/deep/stick/photos/a.jpg"), "jpeg");
}

TEST_F(MountSafety, AnItemThatCannotBeRemovedIsNotCopiedIntoTheTrash) {
  // The source folder is a read-only bind mount: its items can be read and copied but never
  // removed. The Trash (on /tmp) is then another mount, so the move cannot be a rename.
  std::filesystem::create_directories(work_ / "source/folder/sub");
  write_file(work_ / "source/file.txt", "file");
  write_file(work_ / "source/folder/sub/inner", "inner");
  std::filesystem::create_directories(work_ / "readonly");
  if (auto bound = mounts_.read_only_bind(work_ / "source", work_ / "readonly"); !bound) {
    GTEST_SKIP() << bound.error();
  }
  const auto before = tree_snapshot(work_ / "readonly");
  for (const char* name : {"file.txt", "folder"}) {
    SCOPED_TRACE(name);
    std::optional<TrashUndo> undo = TrashUndo{{"earlier"}};
    auto outcome = move_to_trash(trash_, {work_ / "readonly" / name}, undo);
    ASSERT_TRUE(outcome.status);
    EXPECT_TRUE(outcome.status->starts_with(i18n::t_args("files-delete-failed", {{"error", ""}})))
        << *outcome.status;
    EXPECT_NE(outcome.status->find("Read-only file system"), std::string::npos) << *outcome.status;
    EXPECT_TRUE(trash_is_empty()) << "no copy and no record of an item that stayed";
    EXPECT_EQ(undo->names, std::vector<std::string>{"earlier"});
  }
  EXPECT_EQ(tree_snapshot(work_ / "readonly"), before);

  // The same for a cut and paste onto another file system.
  auto moved = move_into(work_ / "readonly/folder", elsewhere_.path());
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "Read-only file system");
  EXPECT_TRUE(names_in(elsewhere_.path()).empty());
}

/// The Trash on one file system, the items on another (/dev/shm).
class TrashOnAnotherFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::on_different_file_systems(data_.path(), work_.path())) {
      GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
    }
    std::filesystem::create_directories(work_ / "docs/sub");
    write_file(work_ / "docs/a.txt", "alpha");
    write_file(work_ / "docs/sub/b.txt", "beta");
    before_ = tree_snapshot(work_ / "docs");
  }

  TempFolder data_{"/tmp"};
  TempFolder work_{"/dev/shm"};
  Trash trash_{data_ / "Trash"};
  std::map<std::string, std::string> before_;
};

TEST_F(TrashOnAnotherFileSystem, ASourceThatCannotBeTakenAwayLeavesNothingInTheTrash) {
  ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path&) {
    return point == FaultPoint::Quarantine ? EPERM : 0;
  });
  auto trashed = trash_.trash({work_ / "docs"});
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(), (work_ / "docs").native() + ": Operation not permitted");
  EXPECT_TRUE(names_in(trash_.files_dir()).empty());
  EXPECT_TRUE(names_in(trash_.info_dir()).empty());
  EXPECT_EQ(tree_snapshot(work_ / "docs"), before_);
  EXPECT_FALSE(has_transfer_leftovers(work_.path()));
}

TEST_F(TrashOnAnotherFileSystem, ARemovalFailingHalfWayKeepsTheFullCopyAndSaysWhatStayed) {
  ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path& path) {
    return point == FaultPoint::Remove &&
                   path.filename().native().starts_with(".vask-transfer-source-")
               ? EACCES
               : 0;
  });
  auto trashed = trash_.trash({work_ / "docs"});
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error(),
            i18n::t_args("files-trash-partly-removed",
                         {{"path", (work_ / "docs").native()}, {"error", "Permission denied"}}));
  // Nothing is lost: the complete copy is in the Trash with its record, and what could not be
  // removed is back under its own name.
  EXPECT_EQ(tree_snapshot(trash_.files_dir() / "docs"), before_);
  auto items = trash_.list();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(items->front().original_path, work_ / "docs");
  EXPECT_EQ(tree_snapshot(work_ / "docs"), before_);
  EXPECT_FALSE(has_transfer_leftovers(work_.path()));
}

}  // namespace
}  // namespace files::fileops
