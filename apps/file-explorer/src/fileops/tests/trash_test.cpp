/*
 * Tests the Trash class and the command helpers of trash_commands.h against a private Trash under
 * a temporary data folder. The TrashTest fixture holds a Trash at data_/Trash, a work folder to
 * delete from, and an optional TrashUndo. move_to_trash fills the TrashUndo; undo_trash uses it
 * up, and purge_paths clears it. Tests inspect the files and info folders, the .trashinfo records
 * and the directorysizes cache on disk, along with the localized status texts the commands return.
 * Fault hooks force a failed move or copy write to show that a failure leaves the item in place
 * and no record behind.
 */
#include "fileops/trash.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "fileops/seams.h"
#include "fileops/trash_commands.h"
#include "i18n/i18n.h"
#include "sys/utf8.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

using files::testing::TempFolder;
using testing::names_in;
using testing::read_file;
using testing::write_file;

// Formats a message that takes a count, the way the commands word their counted statuses.
std::string counted(const char* id, std::size_t n) {
  return i18n::t_args(id, {{"count", i18n::count(n)}});
}

/// A Trash of its own and a folder to delete from, both on the root file system.
class TrashTest : public ::testing::Test {
 protected:
  TempFolder data_;
  TempFolder work_;
  // data_ is declared before trash_, so the Trash path is built from an existing folder. The Trash
  // itself does not exist until the first trashing.
  Trash trash_{data_ / "Trash"};
  std::optional<TrashUndo> undo_;

  /// Makes the Trash exist, as it does after the first use.
  void prime_trash() {
    // Trashing one throwaway file creates the files and info folders.
    write_file(work_ / "primer", "p");
    ASSERT_TRUE(trash_.trash({work_ / "primer"}));
  }
};

TEST_F(TrashTest, TrashWritesRecordsOtherProgramsCanRead) {
  // The name has non-ASCII bytes and a space, which the record's Path must percent-encode byte by
  // byte.
  const auto item = work_ / "r\xC3\xA9sum\xC3\xA9 final.txt";
  write_file(item, "cv");
  ASSERT_TRUE(trash_.trash({item}));
  EXPECT_EQ(names_in(trash_.files_dir()),
            std::vector<std::string>{"r\xC3\xA9sum\xC3\xA9 final.txt"});
  const std::string record =
      read_file(trash_.info_dir() / "r\xC3\xA9sum\xC3\xA9 final.txt.trashinfo");
  const std::string encoded_folder = work_.path().native();  // letters, digits, "/" and "-"
  // The record is the header, the percent-encoded Path (a space becomes %20) and a DeletionDate
  // with no time zone, each line ending in a newline.
  EXPECT_TRUE(std::regex_match(
      record,
      std::regex("\\[Trash Info\\]\nPath=" + encoded_folder +
                 "/r%C3%A9sum%C3%A9%20final\\.txt\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:"
                 "\\d\\d:\\d\\d\n")))
      << record;
  auto items = trash_.list();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ(items->front().original_path, item);
  EXPECT_EQ(items->front().trash_name, "r\xC3\xA9sum\xC3\xA9 final.txt");

  // A trailing slash names the same folder and is still recognized.
  EXPECT_TRUE(is_trash_folder(trash_, trash_.files_dir()));
  EXPECT_TRUE(is_trash_folder(trash_, trash_.files_dir().native() + "/"));
  // Inside a trashed folder the explorer is not "in Trash".
  EXPECT_FALSE(is_trash_folder(trash_, trash_.files_dir() / "folder"));
  // The Trash root is not the folder whose entries are trashed items.
  EXPECT_FALSE(is_trash_folder(trash_, trash_.root()));
}

TEST_F(TrashTest, UndoOfTwoItemsRestoresBothOnce) {
  prime_trash();
  write_file(work_ / "a.txt", "a");
  std::filesystem::create_directories(work_ / "folder/sub");
  const std::vector<std::filesystem::path> paths{work_ / "a.txt", work_ / "folder"};
  auto trashed = move_to_trash(trash_, paths, undo_);
  // Both items are counted, and refresh tells the view to reload the folder.
  EXPECT_EQ(trashed.status, counted("files-moved-to-trash", 2));
  EXPECT_TRUE(trashed.refresh);
  ASSERT_TRUE(undo_);
  // The recorded names come in no fixed order, so they are sorted before comparing.
  auto recorded = undo_->names;
  std::sort(recorded.begin(), recorded.end());
  EXPECT_EQ(recorded, (std::vector<std::string>{"a.txt", "folder"}));
  EXPECT_EQ(names_in(work_.path()), std::vector<std::string>{});

  // One undo restores both items and clears undo_, so a second undo reports it is unavailable.
  auto undone = undo_trash(trash_, undo_);
  EXPECT_EQ(undone.status, counted("files-undo-trash-restored", 2));
  EXPECT_TRUE(undone.refresh);
  EXPECT_EQ(names_in(work_.path()), (std::vector<std::string>{"a.txt", "folder"}));
  EXPECT_TRUE(std::filesystem::is_directory(work_ / "folder/sub"));
  EXPECT_FALSE(undo_);

  EXPECT_EQ(undo_trash(trash_, undo_).status, i18n::t("files-undo-trash-unavailable"));
}

TEST_F(TrashTest, TheFirstTrashOfANewUserCanBeUndone) {
  write_file(work_ / "a.txt", "a");
  // A stale record is replaced by the first successful trashing, even when that call creates the
  // Trash.
  undo_ = TrashUndo{{"stale"}};
  ASSERT_FALSE(std::filesystem::exists(trash_.root()));
  auto trashed = move_to_trash(trash_, {work_ / "a.txt"}, undo_);
  EXPECT_EQ(trashed.status, counted("files-moved-to-trash", 1));
  ASSERT_TRUE(undo_);
  EXPECT_EQ(undo_->names, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(undo_trash(trash_, undo_).status, counted("files-undo-trash-restored", 1));
  EXPECT_EQ(read_file(work_ / "a.txt"), "a");
}

TEST_F(TrashTest, UndoAfterTheTrashWasEmptiedElsewhere) {
  prime_trash();
  write_file(work_ / "a.txt", "a");
  move_to_trash(trash_, {work_ / "a.txt"}, undo_);
  ASSERT_TRUE(undo_);
  // Another program empties the Trash.
  std::filesystem::remove_all(trash_.root());
  // The trashed item is gone, so undo reports unavailable and drops the record.
  EXPECT_EQ(undo_trash(trash_, undo_).status, i18n::t("files-undo-trash-unavailable"));
  EXPECT_FALSE(undo_);
}

TEST_F(TrashTest, NameAlreadyInTheTrashGetsAnotherAndUndoFindsIt) {
  prime_trash();
  write_file(work_ / "a.txt", "first");
  move_to_trash(trash_, {work_ / "a.txt"}, undo_);
  write_file(work_ / "a.txt", "second");
  move_to_trash(trash_, {work_ / "a.txt"}, undo_);
  ASSERT_TRUE(undo_);
  // "a.txt" was already taken in the Trash, so the second item got "a 2.txt". The undo record
  // points at that name, so undo brings back "second".
  EXPECT_EQ(undo_->names, std::vector<std::string>{"a 2.txt"});

  EXPECT_EQ(undo_trash(trash_, undo_).status, counted("files-undo-trash-restored", 1));
  EXPECT_EQ(read_file(work_ / "a.txt"), "second");
  EXPECT_EQ(read_file(trash_.files_dir() / "a.txt"), "first");
}

TEST_F(TrashTest, RestoreRefusesOccupiedLocationsAndDuplicateTargets) {
  write_file(work_ / "a.txt", "first");
  ASSERT_TRUE(trash_.trash({work_ / "a.txt"}));
  write_file(work_ / "a.txt", "new");

  // Restoring onto an existing path is refused, and both the file in place and the trashed one are
  // left unchanged.
  auto occupied = restore_selection(trash_, {trash_.files_dir() / "a.txt"}, undo_);
  ASSERT_TRUE(occupied.status);
  EXPECT_EQ(*occupied.status,
            i18n::t_args("files-restore-failed",
                         {{"error", "cannot restore “a.txt”: “" + (work_ / "a.txt").native() +
                                        "” already exists"}}));
  EXPECT_EQ(read_file(work_ / "a.txt"), "new");
  EXPECT_EQ(read_file(trash_.files_dir() / "a.txt"), "first");

  // Two items from one place: restoring both at once is refused before anything moves.
  ASSERT_TRUE(trash_.trash({work_ / "a.txt"}));
  // Both entries record the same original path, so the request is refused before either one moves.
  auto both = restore_selection(
      trash_, {trash_.files_dir() / "a.txt", trash_.files_dir() / "a 2.txt"}, undo_);
  EXPECT_EQ(*both.status, i18n::t_args("files-restore-failed",
                                       {{"error", "cannot restore two items to “" +
                                                      (work_ / "a.txt").native() + "”"}}));
  EXPECT_EQ(names_in(trash_.files_dir()), (std::vector<std::string>{"a 2.txt", "a.txt"}));

  auto one = restore_selection(trash_, {trash_.files_dir() / "a 2.txt"}, undo_);
  EXPECT_EQ(one.status, counted("files-restored", 1));
  EXPECT_EQ(read_file(work_ / "a.txt"), "new");
  // Restoring "a 2.txt" removes only its own record.
  EXPECT_EQ(names_in(trash_.info_dir()), std::vector<std::string>{"a.txt.trashinfo"});
}

TEST_F(TrashTest, RestoreRecreatesMissingParentFolders) {
  std::filesystem::create_directories(work_ / "deep/er");
  write_file(work_ / "deep/er/f", "f");
  ASSERT_TRUE(trash_.trash({work_ / "deep/er/f"}));
  // With the whole parent chain gone, restore recreates deep/er before putting the file back.
  std::filesystem::remove_all(work_ / "deep");
  auto restored = restore_selection(trash_, {trash_.files_dir() / "f"}, undo_);
  EXPECT_EQ(restored.status, counted("files-restored", 1));
  EXPECT_EQ(read_file(work_ / "deep/er/f"), "f");
}

TEST_F(TrashTest, PermanentDeleteOfThree) {
  std::vector<std::filesystem::path> in_trash;
  for (const char* name : {"one", "two", "three"}) {
    write_file(work_ / name, name);
    ASSERT_TRUE(trash_.trash({work_ / name}));
    in_trash.push_back(trash_.files_dir() / name);
  }
  write_file(work_ / "keep", "k");
  ASSERT_TRUE(trash_.trash({work_ / "keep"}));
  // An entry without a record is skipped and not counted.
  write_file(trash_.files_dir() / "orphan", "o");
  in_trash.push_back(trash_.files_dir() / "orphan");

  // The panel wording depends only on the count passed in.
  const auto panel = permanent_delete_confirmation(3);
  EXPECT_EQ(panel.title, counted("files-permanent-delete-title", 3));
  EXPECT_EQ(panel.summary, counted("files-permanent-delete-summary", 3));
  EXPECT_EQ(panel.details, std::vector<std::string>{i18n::t("files-permanent-delete-loss")});
  EXPECT_EQ(panel.confirm, i18n::t("files-permanent-delete-confirm"));

  // Purging clears any undo record, since purged items cannot be restored.
  undo_ = TrashUndo{{"x"}};
  auto purged = purge_paths(trash_, in_trash, undo_);
  EXPECT_EQ(purged.status, counted("files-permanently-deleted", 3));
  EXPECT_FALSE(undo_);
  // "orphan" stays because it has no record, and "keep" was not selected.
  EXPECT_EQ(names_in(trash_.files_dir()), (std::vector<std::string>{"keep", "orphan"}));
  EXPECT_EQ(names_in(trash_.info_dir()), std::vector<std::string>{"keep.trashinfo"});
}

TEST_F(TrashTest, EmptyTrash) {
  // A count of 0 gives a status and no confirmation. empty_trash on a Trash that does not exist
  // yet reports it as already empty.
  const auto request = empty_trash_request(0);
  EXPECT_EQ(request.status, i18n::t("files-trash-already-empty"));
  EXPECT_FALSE(request.confirmation);
  EXPECT_EQ(empty_trash(trash_, undo_).status, i18n::t("files-trash-already-empty"));

  write_file(work_ / "a", "a");
  std::filesystem::create_directories(work_ / "b/c");
  ASSERT_TRUE(trash_.trash({work_ / "a", work_ / "b"}));
  const auto panel = empty_trash_request(2);
  ASSERT_TRUE(panel.confirmation);
  EXPECT_FALSE(panel.status);
  EXPECT_EQ(panel.confirmation->title, i18n::t("files-empty-trash-title"));
  EXPECT_EQ(panel.confirmation->summary, counted("files-empty-trash-summary", 2));
  EXPECT_EQ(panel.confirmation->confirm, i18n::t("files-empty-trash-confirm"));
  // Items are counted at the top level: the folder b is one item, whatever it holds.
  EXPECT_EQ(empty_trash(trash_, undo_).status, counted("files-emptied-trash", 2));
  EXPECT_TRUE(names_in(trash_.files_dir()).empty());
  EXPECT_TRUE(names_in(trash_.info_dir()).empty());
}

TEST_F(TrashTest, FailedMoveToTrashKeepsTheUndoRecordAndNothingIsLost) {
  prime_trash();
  write_file(work_ / "a.txt", "a");
  undo_ = TrashUndo{{"primer"}};
  // A missing source fails, and the undo record from before is kept.
  auto failed = move_to_trash(trash_, {work_ / "missing"}, undo_);
  ASSERT_TRUE(failed.status);
  // Only the start of the message is checked, since the error text that follows comes from the
  // system.
  EXPECT_TRUE(failed.status->starts_with(i18n::t_args("files-delete-failed", {{"error", ""}})));
  ASSERT_TRUE(undo_);
  EXPECT_EQ(undo_->names, std::vector<std::string>{"primer"});

  // Every move into the Trash fails with EIO, so trash returns false and the item stays where it
  // was.
  ScopedFaultHook hook([](FaultPoint point, const std::filesystem::path&) {
    return point == FaultPoint::TrashMove ? EIO : 0;
  });
  EXPECT_FALSE(trash_.trash({work_ / "a.txt"}));
  EXPECT_EQ(read_file(work_ / "a.txt"), "a");
  EXPECT_EQ(names_in(trash_.info_dir()), std::vector<std::string>{"primer.trashinfo"})
      << "the reserved record goes when the item stays";
}

TEST_F(TrashTest, NamesTooLongForARecordGetAShortenedNameAndComeBackWhole) {
  // 250 bytes each, two-byte characters, differing only near the end: both shortened names
  // start alike, so the second must be told apart by a number.
  std::string stem;
  // 122 two-byte characters make 244 bytes, and "1a.txt" adds 6, for 250. Adding ".trashinfo" (10
  // bytes) would make a 260-byte record name, over the 255-byte limit.
  for (int i = 0; i < 122; ++i)
    stem += "\xC3\xA9";
  const std::string first = stem + "1a.txt";
  const std::string second = stem + "2a.txt";
  ASSERT_EQ(first.size(), 250u);
  write_file(work_ / first, "first");
  write_file(work_ / second, "second");
  ASSERT_TRUE(trash_.trash({work_ / first, work_ / second}));

  auto items = trash_.list();
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  std::set<std::filesystem::path> originals;
  for (const TrashItem& item : *items) {
    // The record name, trash name plus ".trashinfo", has to fit in 255 bytes.
    EXPECT_LE(item.trash_name.size() + std::string(".trashinfo").size(), 255u);
    EXPECT_TRUE(sys::is_valid_utf8(item.trash_name)) << "cut at a character boundary";
    EXPECT_TRUE(item.trash_name.ends_with(".txt")) << item.trash_name;
    originals.insert(item.original_path);
  }
  // Both originals come back whole, since they are read from each record's Path.
  EXPECT_EQ(originals, (std::set<std::filesystem::path>{work_ / first, work_ / second}));
  ASSERT_TRUE(trash_.restore(*items));
  EXPECT_EQ(read_file(work_ / first), "first");
  EXPECT_EQ(read_file(work_ / second), "second");

  // Undo also finds the item under its shortened trash name.
  move_to_trash(trash_, {work_ / first}, undo_);
  ASSERT_TRUE(undo_);
  EXPECT_EQ(undo_trash(trash_, undo_).status, counted("files-undo-trash-restored", 1));
  EXPECT_EQ(read_file(work_ / first), "first");
  EXPECT_TRUE(names_in(trash_.files_dir()).empty());
}

/// What `du -B1` reports for a tree: the blocks it occupies, in bytes.
std::uintmax_t disk_usage(const std::filesystem::path& root) {
  // The iterator does not visit the root, so its own blocks are added here. st_blocks counts
  // 512-byte units, and lstat counts a link's own blocks, not its target's.
  struct stat st {};
  ::lstat(root.c_str(), &st);
  std::uintmax_t total = static_cast<std::uintmax_t>(st.st_blocks) * 512;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    ::lstat(entry.path().c_str(), &st);
    total += static_cast<std::uintmax_t>(st.st_blocks) * 512;
  }
  return total;
}

TEST_F(TrashTest, TrashedFoldersAreKeptInTheDirectorySizesCache) {
  std::filesystem::create_directories(work_ / "photos/2024");
  testing::write_pattern_file(work_ / "photos/2024/a.jpg", 100000);
  write_file(work_ / "photos/b.txt", "b");
  std::filesystem::create_directories(work_ / "my docs");
  write_file(work_ / "single.txt", "files are not cached");
  // Expected cache line: the size, the record's mtime in seconds, the percent-encoded name, then a
  // newline.
  const auto line = [&](const std::string& name, const std::string& encoded, std::uintmax_t size) {
    struct stat info {};
    ::lstat((trash_.info_dir() / (name + ".trashinfo")).c_str(), &info);
    return std::to_string(size) + " " + std::to_string(info.st_mtime) + " " + encoded + "\n";
  };
  const auto photos_size = disk_usage(work_ / "photos");
  const auto docs_size = disk_usage(work_ / "my docs");
  const auto cache = trash_.root() / "directorysizes";

  // Only folders get a line, in the order they were trashed, so single.txt has none.
  ASSERT_TRUE(trash_.trash({work_ / "photos", work_ / "single.txt", work_ / "my docs"}));
  EXPECT_EQ(read_file(cache),
            line("photos", "photos", photos_size) + line("my docs", "my%20docs", docs_size));

  EXPECT_EQ(restore_selection(trash_, {trash_.files_dir() / "photos"}, undo_).status,
            counted("files-restored", 1));
  // Restoring a folder drops its line and keeps the others.
  EXPECT_EQ(read_file(cache), line("my docs", "my%20docs", docs_size));
  EXPECT_EQ(purge_paths(trash_, {trash_.files_dir() / "my docs"}, undo_).status,
            counted("files-permanently-deleted", 1));
  // When the last line goes, the cache remains as an empty file.
  EXPECT_EQ(read_file(cache), "");

  ASSERT_TRUE(trash_.trash({work_ / "photos"}));
  EXPECT_EQ(read_file(cache), line("photos", "photos", photos_size));
  // The two items are photos and single.txt, which stayed in the Trash after the purge.
  EXPECT_EQ(empty_trash(trash_, undo_).status, counted("files-emptied-trash", 2));
  EXPECT_EQ(read_file(cache), "");
  EXPECT_EQ(names_in(trash_.root()), (std::vector<std::string>{"directorysizes", "files", "info"}))
      << "the cache is replaced in one rename, never left half-written";
}

TEST_F(TrashTest, TrashIsNeverTrashedIntoItself) {
  prime_trash();
  // An item already inside the Trash is refused. So is data_, because the Trash lies inside it.
  EXPECT_FALSE(trash_.trash({trash_.files_dir() / "primer"}));
  EXPECT_FALSE(trash_.trash({data_.path()}));
  EXPECT_EQ(names_in(trash_.files_dir()), std::vector<std::string>{"primer"});
}

// A refusal reads in the user's language and is reported as a failure, not as a status alone.
// Registered a second time under LANG=de_DE.UTF-8.
TEST_F(TrashTest, ARefusalReadsInTheUsersLanguageAndIsAFailure) {
  prime_trash();
  const auto inside = trash_.files_dir() / "primer";
  // The Trash-internal item is refused, with failed set and a status in the catalog's current
  // locale.
  const TrashOutcome refused = move_to_trash(trash_, {inside}, undo_);
  EXPECT_TRUE(refused.failed);
  const std::string expected =
      i18n::catalog().current_locale() == "de-DE"
          ? "Löschen fehlgeschlagen: " + inside.native() +
                ": das Objekt liegt bereits im Papierkorb"
          : "Delete failed: " + inside.native() + ": the item is already in the Trash";
  EXPECT_EQ(refused.status, expected);

  write_file(work_ / "a.txt", "a");
  // An ordinary trashing does not set failed.
  EXPECT_FALSE(move_to_trash(trash_, {work_ / "a.txt"}, undo_).failed);
}

// Across file systems, the item is copied into the Trash, and only after that is the source
// removed.
TEST(TrashAcrossFileSystems, ItemIsCopiedCompletelyBeforeTheSourceGoes) {
  TempFolder data("/tmp");
  TempFolder work("/dev/shm");
  if (!testing::on_different_file_systems(data.path(), work.path())) {
    GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
  }
  Trash trash(data / "Trash");
  std::filesystem::create_directories(work / "docs/sub");
  testing::write_pattern_file(work / "docs/sub/blob", 5 * 1024 * 1024);
  std::filesystem::create_symlink("sub/blob", work / "docs/link");
  const auto expected = testing::tree_snapshot(work / "docs");

  {
    // A write failing during the copy: the original stays and the Trash gains nothing.
    int writes = 0;
    ScopedFaultHook hook([&](FaultPoint point, const std::filesystem::path&) {
      // Only the first copy write fails with ENOSPC, so the retry below runs with no fault.
      return point == FaultPoint::CopyWrite && ++writes == 1 ? ENOSPC : 0;
    });
    EXPECT_FALSE(trash.trash({work / "docs"}));
    EXPECT_EQ(testing::tree_snapshot(work / "docs"), expected);
    EXPECT_TRUE(names_in(trash.files_dir()).empty());
    EXPECT_TRUE(names_in(trash.info_dir()).empty());
    // The partial copy and its record are gone, and no directorysizes file was written.
    EXPECT_TRUE(names_in(trash.root()) == (std::vector<std::string>{"files", "info"}));
  }

  ASSERT_TRUE(trash.trash({work / "docs"}));
  EXPECT_FALSE(std::filesystem::exists(work / "docs"));
  EXPECT_EQ(testing::tree_snapshot(trash.files_dir() / "docs"), expected);
  // The directorysizes cache appears once a folder is actually trashed.
  EXPECT_EQ(names_in(trash.root()), (std::vector<std::string>{"directorysizes", "files", "info"}));

  std::optional<TrashUndo> undo;
  auto restored = restore_selection(trash, {trash.files_dir() / "docs"}, undo);
  EXPECT_EQ(restored.status, counted("files-restored", 1));
  EXPECT_EQ(testing::tree_snapshot(work / "docs"), expected);
  // Restoring back across file systems leaves no staging items in the work folder.
  EXPECT_FALSE(testing::has_transfer_leftovers(work.path()));
}

}  // namespace
}  // namespace files::fileops
