/*
 * Tests the user-level archive commands, which return a status message and a refresh flag.
 * extract_selected_archives extracts every archive in a selection into the current folder.
 * extract_containing_archive extracts the archive an open path lies in. compress_selection zips a
 * selection. Each test builds its archives byte by byte in a fresh temporary folder, calls one
 * command and compares the status with the same translated message built through i18n. Each test
 * then checks the flag and the folder contents.
 */
#include "archive_ops/archive_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_test_support.h"
#include "i18n/i18n.h"

namespace files::archive_ops {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using i18n::count;
using i18n::t;
using i18n::t_args;
using testing::build_tar;
using testing::build_zip;
using testing::gzip;
using testing::names_in;
using testing::write_file;

using Paths = std::vector<fs::path>;

// Two members, one of them inside a subfolder, so a successful extraction counts 2 files.
std::string two_file_zip() {
  return build_zip({{.name = "a", .content = "1"}, {.name = "d/b", .content = "2"}});
}

// Neither a text file nor a bare .gz file counts as an archive, so the command reports the
// selection hint, asks for no refresh and creates nothing.
TEST(ExtractSelectedArchives, NothingExtractableAsksForAnArchive) {
  TempFolder dir;
  write_file(dir / "notes.txt", "");
  write_file(dir / "notes.gz", "");
  const auto outcome = extract_selected_archives({dir / "notes.txt", dir / "notes.gz"}, dir.path());
  EXPECT_EQ(outcome.status, t("files-archive-select"));
  EXPECT_FALSE(outcome.refresh);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"notes.gz", "notes.txt"}));
}

// The count is summed over all archives: 2 files from the zip plus 1 from the tar gives 3. Each
// archive gets a folder named after its stem, and the text file is skipped without any failure.
TEST(ExtractSelectedArchives, CountsAddUpOverArchivesAndOtherEntriesAreIgnored) {
  TempFolder dir;
  write_file(dir / "one.zip", two_file_zip());
  write_file(dir / "two.tar", build_tar({{.name = "x", .content = "3"}}));
  write_file(dir / "readme.txt", "");
  const auto outcome =
      extract_selected_archives({dir / "one.zip", dir / "readme.txt", dir / "two.tar"}, dir.path());
  EXPECT_EQ(outcome.status, t_args("files-archive-extracted", {{"count", count(3)}}));
  EXPECT_TRUE(outcome.refresh);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"one", "one.zip", "readme.txt", "two", "two.tar"}));
}

// A taken folder name gets a number: "photos" already exists, so the tar goes to "photos 2". An
// uppercase .ZIP keeps its whole name, and that name is the archive itself, so it becomes
// "BACKUP.ZIP 2". The 3 extracted files are 1 from the tar plus 2 from the zip, and the corrupt
// archive leaves no folder behind.
TEST(ExtractSelectedArchives, ACorruptArchiveMakesThePartialStatusAndTheOthersStillExtract) {
  TempFolder dir;
  write_file(dir / "bad.tar.gz", "not gzip at all");
  write_file(dir / "photos.tar.gz", gzip(build_tar({{.name = "p.jpg", .content = "jpeg"}})));
  fs::create_directory(dir / "photos");
  write_file(dir / "BACKUP.ZIP", two_file_zip());
  const auto outcome = extract_selected_archives(
      {dir / "bad.tar.gz", dir / "photos.tar.gz", dir / "BACKUP.ZIP"}, dir.path());
  const std::string failures = (dir / "bad.tar.gz").string() + ": Unrecognized archive format";
  EXPECT_EQ(outcome.status, t_args("files-archive-extracted-partial",
                                   {{"count", count(3)}, {"failures", failures}}));
  EXPECT_TRUE(outcome.refresh);
  EXPECT_TRUE(fs::is_regular_file(dir / "photos 2/p.jpg"));
  EXPECT_TRUE(fs::is_regular_file(dir / "BACKUP.ZIP 2/d/b"));
  EXPECT_FALSE(fs::exists(dir / "bad"));
}

// The zip fails on a name that leaves its destination, and the tar fails on a duplicate member.
// Both failures are joined with "; ". Neither archive leaves a partial folder, so the count is 0.
TEST(ExtractSelectedArchives, EveryFailureIsListed) {
  TempFolder dir;
  write_file(dir / "a.zip", build_zip({{.name = "../evil", .content = "x"}}));
  write_file(dir / "b.tar",
             build_tar({{.name = "ok", .content = "1"}, {.name = "ok", .content = "2"}}));
  const auto outcome = extract_selected_archives({dir / "a.zip", dir / "b.tar"}, dir.path());
  const std::string failures = (dir / "a.zip").string() +
                               ": archive entry escapes its destination; " +
                               (dir / "b.tar").string() + ": File exists";
  EXPECT_EQ(outcome.status, t_args("files-archive-extracted-partial",
                                   {{"count", count(0)}, {"failures", failures}}));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.zip", "b.tar"}));
}

// When the archive is among the visible entries, the selection is replaced by that archive alone,
// and it is extracted into the current folder as a normal selection.
TEST(ExtractContainingArchive, AVisibleArchiveBecomesTheOnlySelectionAndIsExtractedAsSelected) {
  TempFolder dir;
  write_file(dir / "a.zip", two_file_zip());
  Paths selection = {dir / "other", dir / "more"};
  const auto outcome =
      extract_containing_archive(dir / "a.zip", {dir / "x", dir / "a.zip"}, selection, dir.path());
  EXPECT_EQ(selection, Paths{dir / "a.zip"});
  EXPECT_EQ(outcome.status, t_args("files-archive-extracted", {{"count", count(2)}}));
  EXPECT_TRUE(outcome.refresh);
  EXPECT_TRUE(fs::is_directory(dir / "a"));
}

// When the archive is not visible, the selection is cleared. The archive is extracted next to
// itself, so the "/" passed as the current folder is not used, and its contents land in dir/a.
TEST(ExtractContainingArchive, OtherwiseItIsExtractedNextToItself) {
  TempFolder dir;
  write_file(dir / "a.zip", two_file_zip());
  write_file(dir / "bad.zip", "no zip");
  Paths selection = {dir / "a.zip/d"};
  auto outcome = extract_containing_archive(dir / "a.zip", {dir / "a.zip/d"}, selection, "/");
  EXPECT_TRUE(selection.empty());
  EXPECT_EQ(outcome.status, t_args("files-archive-extracted", {{"count", count(2)}}));
  EXPECT_TRUE(fs::is_regular_file(dir / "a/d/b"));

  // A failure on this path uses its own message carrying only the error text.
  outcome = extract_containing_archive(dir / "bad.zip", {}, selection, "/");
  EXPECT_EQ(outcome.status,
            t_args("files-archive-extract-failed", {{"error", "Unrecognized archive format"}}));
}

// Each call is checked twice in a row to show that an existing result name gets the next number.
TEST(CompressSelection, NamesStatusesAndFailures) {
  TempFolder dir;
  write_file(dir / "report.txt", "report");
  write_file(dir / "notes.txt", "notes");

  // An empty selection only asks for a choice: nothing is created and no refresh is requested.
  auto outcome = compress_selection({}, dir.path());
  EXPECT_EQ(outcome.status, t("files-archive-select-compress"));
  EXPECT_FALSE(outcome.refresh);

  // A single item is named after its stem.
  for (const char* name : {"report.zip", "report 2.zip"}) {
    outcome = compress_selection({dir / "report.txt"}, dir.path());
    EXPECT_EQ(outcome.status, t_args("files-archive-created", {{"name", name}}));
    EXPECT_TRUE(outcome.refresh);
    EXPECT_TRUE(fs::is_regular_file(dir / name));
  }
  // Several items share the generic "Archive" name.
  for (const char* name : {"Archive.zip", "Archive 2.zip"}) {
    outcome = compress_selection({dir / "report.txt", dir / "notes.txt"}, dir.path());
    EXPECT_EQ(outcome.status, t_args("files-archive-created", {{"name", name}}));
  }

  // One missing item fails the whole call with the system error text. The final listing shows that
  // no archive or leftover file was added.
  outcome = compress_selection({dir / "notes.txt", dir / "gone.txt"}, dir.path());
  EXPECT_EQ(outcome.status,
            t_args("files-archive-create-failed", {{"error", "No such file or directory"}}));
  EXPECT_FALSE(outcome.refresh);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"Archive 2.zip", "Archive.zip", "notes.txt", "report 2.zip",
                                      "report.txt", "report.zip"}));
}

}  // namespace
}  // namespace files::archive_ops
