/*
 * Tests for extract_archive and extraction_destination. extract_archive unpacks a ZIP, tar or
 * gzip-compressed tar into a destination folder and returns either the destination and the number
 * of regular files written, or an error text. extraction_destination picks a free folder name
 * beside the archive. The tests check that member modes and times are not applied, that a failure
 * leaves the surrounding folder exactly as it was, and that a destination someone else takes while
 * the extraction runs, seen through the publish hook, moves the result to the next free number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive_ops/extract.h"
#include "archive_ops/publish_hook.h"
#include "archive_test_support.h"
#include "scoped_locale.h"

namespace files::archive_ops {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using testing::build_tar;
using testing::build_zip;
using testing::gzip;
using testing::names_in;
using testing::read_file;
using testing::tree_snapshot;
using testing::write_file;

using Snapshot = std::map<std::string, std::string>;

// A small tree in every supported container: two files, an empty folder, a nested file.
std::string sample_tar() {
  // Type '5' marks a tar directory entry. b.bin needs the explicit length 4, because a plain
  // literal would stop at its first NUL byte.
  return build_tar({{.name = "docs/", .type = '5'},
                    {.name = "docs/a.txt", .content = "alpha"},
                    {.name = "empty/", .type = '5'},
                    {.name = "b.bin", .content = std::string("\0\1\2\3", 4)}});
}

std::string sample_zip() {
  // In a ZIP, the 040000 bits of the Unix mode mark a folder. a.txt is deflated so the compressed
  // path is covered too.
  return build_zip({{.name = "docs/", .unix_mode = 040755},
                    {.name = "docs/a.txt", .content = "alpha", .deflate = true},
                    {.name = "empty/", .unix_mode = 040755},
                    {.name = "b.bin", .content = std::string("\0\1\2\3", 4)}});
}

// A snapshot maps each relative path to "dir" or to "file:" plus its content. The length 9 (5 for
// "file:" plus 4 data bytes) keeps the NULs.
const Snapshot kSampleTree = {{"docs", "dir"},
                              {"docs/a.txt", "file:alpha"},
                              {"empty", "dir"},
                              {"b.bin", std::string("file:\0\1\2\3", 9)}};

TEST(Extract, EveryFormatExtractsItsFilesAndFolders) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // SAMPLE.ZIP shows that the format is still recognized from an upper-case extension. .tar.gz and
  // .tgz both go through gzip.
  for (const Case& c : {Case{"sample.zip", sample_zip()}, Case{"SAMPLE.ZIP", sample_zip()},
                        Case{"sample.tar", sample_tar()}, Case{"sample.tar.gz", gzip(sample_tar())},
                        Case{"sample.tgz", gzip(sample_tar())}}) {
    // Each case gets a fresh folder, so one format's output cannot satisfy the next case's checks.
    TempFolder dir;
    write_file(dir / c.name, c.bytes);
    auto extracted = extract_archive(dir / c.name, dir / "out");
    ASSERT_TRUE(extracted) << c.name << ": " << extracted.error();
    EXPECT_EQ(extracted->files, 2u) << c.name;  // folders do not count
    EXPECT_EQ(extracted->destination, dir / "out");
    EXPECT_EQ(tree_snapshot(dir / "out"), kSampleTree) << c.name;
    // Only the archive and "out" may remain, so no temporary folder is left behind. Sorting
    // matches names_in's order: "SAMPLE.ZIP" sorts before "out", because upper case comes first.
    std::vector<std::string> expected = {"out", c.name};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected) << c.name;
  }
}

TEST(Extract, Utf8NamesExtractWhateverTheProcessLocale) {
  // The literal is split because a hex escape absorbs every following hex digit, so "\x9fe" would
  // be a single escape.
  const std::string folder =
      "gr\xc3\xbc\xc3\x9f"
      "e";
  const std::string file = folder + "/\xe2\x9c\x93 caf\xc3\xa9.txt";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The tar header only holds "short". The pax "path" record must override it for the expected
  // tree to match.
  const Case cases[] = {
      // General purpose flag bit 11: the names are UTF-8.
      {"names.zip", build_zip({{.name = file, .content = "x", .flags = 0x0800}})},
      {"names.tar", build_tar({{.name = "short", .content = "x", .pax = {{"path", file}}}})},
  };
  // As under LANG=C, LANG unset or POSIX.
  files::testing::ScopedLocale c_locale("C");
  for (const Case& c : cases) {
    TempFolder dir;
    write_file(dir / c.name, c.bytes);
    auto extracted = extract_archive(dir / c.name, dir / "out");
    ASSERT_TRUE(extracted) << c.name << ": " << extracted.error();
    EXPECT_EQ(tree_snapshot(dir / "out"), (Snapshot{{folder, "dir"}, {file, "file:x"}})) << c.name;
  }
}

TEST(Extract, MemberModesAndTimesAreNotApplied) {
  TempFolder dir;
  // The header asks for an executable, set-uid file dated 2023; none of that is applied.
  write_file(dir / "t.tar", build_tar({{.name = "tool", .content = "#!/bin/sh\n", .mode = 04755}}));
  // The umask is pinned so that 0644 (0666 masked by 022) is expected whatever the runner's umask
  // is. It is restored right away so later tests are unaffected.
  const mode_t old_mask = ::umask(022);
  auto extracted = extract_archive(dir / "t.tar", dir / "out");
  ::umask(old_mask);
  ASSERT_TRUE(extracted) << extracted.error();
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  // The time must lie more than a day after the header's stamp, so it comes from the extraction,
  // not from the member.
  EXPECT_GT(st.st_mtime, 1700000000 + 86400);
}

// In the cases below, "photos.tar.gz" loses both suffixes; "data.tgz" and "BACKUP.ZIP" lose none,
// so the archive itself holds the name and " 2" is appended. "x.gz.tar" keeps ".gz" after ".tar"
// is removed. ".tar.tar" leaves nothing, giving "Archive". With absolute archive paths,
// "/elsewhere" plays no part.
TEST(ExtractDestination, SuffixesAreRemovedAndTakenNamesNumbered) {
  struct Case {
    const char* archive;
    std::vector<const char*> existing;  // besides the archive itself
    const char* destination;
  };
  const std::vector<Case> cases = {
      {"photos.tar.gz", {}, "photos"},
      {"photos.tar.gz", {"photos"}, "photos 2"},
      {"photos.tar.gz", {"photos", "photos 2"}, "photos 3"},
      {"backup.zip", {}, "backup"},
      {"backup.tar", {}, "backup"},
      {"data.tgz", {}, "data.tgz 2"},  // the archive itself holds "data.tgz"
      {"BACKUP.ZIP", {}, "BACKUP.ZIP 2"},
      {"x.tar.gz.gz", {}, "x"},
      {"x.zip.tar.gz", {}, "x"},
      {"x.gz.tar", {}, "x.gz"},
      {".tar.tar", {}, "Archive"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    write_file(dir / c.archive, "");
    for (const char* name : c.existing)
      fs::create_directory(dir / name);
    EXPECT_EQ(extraction_destination(dir / c.archive, "/elsewhere"), dir / c.destination)
        << c.archive;
  }
}

// Numbering starts at 2 and any existing item takes a name. "a" is a dangling link and "a 2" is a
// file, so the result is "a 3".
TEST(ExtractDestination, AnItemOfAnyKindTakesTheName) {
  TempFolder dir;
  write_file(dir / "a.zip", "");
  fs::create_symlink("missing-target", dir / "a");  // a dangling link still takes the name
  write_file(dir / "a 2", "");
  EXPECT_EQ(extraction_destination(dir / "a.zip", "/"), dir / "a 3");
}

// A name that is not valid UTF-8 falls back to "Archive". A bare name is resolved against the
// second argument.
TEST(ExtractDestination, NameThatIsNotTextOrMissingGivesArchive) {
  TempFolder dir;
  EXPECT_EQ(extraction_destination(dir / "\xff\xfe.zip", "/"), dir / "Archive");
  // A bare name lies in the current folder.
  EXPECT_EQ(extraction_destination("photos.tar", dir.path()), dir / "photos");
}

// "/" counts as existing, "" has no parent, and "new/.." has no final name. The final check
// confirms a refused destination is never written into.
TEST(Extract, RefusesAnExistingDestinationAndPathsWithoutParentOrName) {
  TempFolder dir;
  write_file(dir / "a.zip", sample_zip());
  fs::create_directory(dir / "taken");
  EXPECT_EQ(extract_archive(dir / "a.zip", dir / "taken").error(), kDestinationExists);
  fs::create_symlink("nowhere", dir / "dangling");
  EXPECT_EQ(extract_archive(dir / "a.zip", dir / "dangling").error(), kDestinationExists);
  EXPECT_EQ(extract_archive(dir / "a.zip", "/").error(), kDestinationExists);
  EXPECT_EQ(extract_archive(dir / "a.zip", "").error(), kDestinationNoParent);
  EXPECT_EQ(extract_archive(dir / "a.zip", dir / "new/..").error(), kDestinationNoName);
  EXPECT_TRUE(fs::is_directory(dir / "new")) << "the parent is made before the name is checked";
  EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

// "out" must be the only entry in x/y, so the temporary folder was renamed away rather than left
// beside it.
TEST(Extract, MissingParentFoldersAreCreated) {
  TempFolder dir;
  write_file(dir / "a.zip", sample_zip());
  auto extracted = extract_archive(dir / "a.zip", dir / "x/y/out");
  ASSERT_TRUE(extracted) << extracted.error();
  EXPECT_EQ(tree_snapshot(dir / "x/y/out"), kSampleTree);
  EXPECT_EQ(names_in(dir / "x/y"), std::vector<std::string>{"out"});
}

// Both a folder and a file at a temporary name make it taken. After a.zip, the two foreign items
// and "out", the count of 4 leaves room for nothing else.
TEST(Extract, TakenTemporaryNamesAreSkippedAndAThousandGiveUp) {
  TempFolder dir;
  write_file(dir / "a.zip", sample_zip());
  fs::create_directory(dir / temporary_folder_name("out", 0));
  write_file(dir / temporary_folder_name("out", 1), "someone else's");
  auto extracted = extract_archive(dir / "a.zip", dir / "out");
  ASSERT_TRUE(extracted) << extracted.error();
  EXPECT_EQ(tree_snapshot(dir / "out"), kSampleTree);
  EXPECT_EQ(read_file(dir / temporary_folder_name("out", 1)), "someone else's");
  EXPECT_EQ(names_in(dir.path()).size(), 4u);  // nothing of ours left besides "out"

  // With every one of the kTemporaryFolderAttempts names for "second" taken, the extraction must
  // give up, and it must change nothing.
  for (unsigned attempt = 2; attempt < kTemporaryFolderAttempts; ++attempt) {
    fs::create_directory(dir / temporary_folder_name("second", attempt));
  }
  fs::create_directory(dir / temporary_folder_name("second", 0));
  fs::create_directory(dir / temporary_folder_name("second", 1));
  const auto before = tree_snapshot(dir.path());
  EXPECT_EQ(extract_archive(dir / "a.zip", dir / "second").error(), kNoTemporaryFolder);
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

// The hook is called with each target before publishing. It fills the first two targets, so the
// third, "photos 3", receives the tree.
TEST(Extract, ADestinationTakenDuringExtractionIsKeptAndTheNextNumberUsed) {
  TempFolder dir;
  write_file(dir / "photos.tar.gz", gzip(sample_tar()));
  const fs::path destination = extraction_destination(dir / "photos.tar.gz", "/");
  ASSERT_EQ(destination, dir / "photos");
  std::vector<fs::path> seen;
  set_publish_hook([&](const fs::path& target) {
    seen.push_back(target);
    // Someone else creates the chosen folder, then also the next numbered one.
    if (seen.size() <= 2) write_file(target, "theirs " + std::to_string(seen.size()));
  });
  auto extracted = extract_archive(dir / "photos.tar.gz", destination);
  // The hook is process-wide and must be cleared before any assertion can end the test early.
  set_publish_hook({});
  ASSERT_TRUE(extracted) << extracted.error();
  EXPECT_EQ(seen, (std::vector<fs::path>{dir / "photos", dir / "photos 2", dir / "photos 3"}));
  EXPECT_EQ(extracted->destination, dir / "photos 3");
  EXPECT_EQ(read_file(dir / "photos"), "theirs 1");
  EXPECT_EQ(read_file(dir / "photos 2"), "theirs 2");
  EXPECT_EQ(tree_snapshot(dir / "photos 3"), kSampleTree);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"photos", "photos 2", "photos 3", "photos.tar.gz"}));
}

// Each bad member comes after fifty good ones spread over d0 to d4 (i % 5), so these files are
// already written when the failure hits. The final snapshot proves they are all removed. f0 sits
// in d0, f1 in d1 and f2 in d2, which is what the collisions aim at.
TEST(Extract, FailureHalfWayLeavesNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  std::vector<testing::TarMember> many;
  for (int i = 0; i < 50; ++i) {
    many.push_back(
        {.name = "d" + std::to_string(i % 5) + "/f" + std::to_string(i), .content = "x"});
  }
  auto duplicate = many;
  duplicate.push_back({.name = "d0/f0", .content = "again"});
  auto through_file = many;
  through_file.push_back({.name = "d1/f1/inner", .content = "x"});
  auto folder_over_file = many;
  folder_over_file.push_back({.name = "d2/f2/", .type = '5'});
  auto file_over_folder = many;
  file_over_folder.push_back({.name = "d3", .content = "x"});
  const std::vector<Case> cases = {
      {"duplicate.tar", build_tar(duplicate), "File exists"},
      {"through-file.tar", build_tar(through_file), "Not a directory"},
      {"folder-over-file.tar.gz", gzip(build_tar(folder_over_file)), "Not a directory"},
      {"file-over-folder.tar", build_tar(file_over_folder), "File exists"},
      {"late-escape.zip",
       build_zip({{.name = "a", .content = "1"},
                  {.name = "b/c", .content = "2"},
                  {.name = "b/../../x", .content = "3"}}),
       "archive entry escapes its destination"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    write_file(dir / c.name, c.bytes);
    const auto before = tree_snapshot(dir.path());
    auto extracted = extract_archive(dir / c.name, dir / "out");
    ASSERT_FALSE(extracted) << c.name;
    EXPECT_EQ(extracted.error(), c.error) << c.name;
    EXPECT_EQ(tree_snapshot(dir.path()), before) << c.name;
  }
}

// Neither a FIFO nor a folder may hang or half-create anything. Each returns the reader's or the
// system's error text.
TEST(Extract, ArchiveNamesOnThingsThatAreNotFilesFailWithoutHanging) {
  TempFolder dir;
  // A FIFO nobody writes to would block a plain open for ever.
  ASSERT_EQ(::mkfifo((dir / "pipe.tar").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.zip");
  const auto before = tree_snapshot(dir.path());
  EXPECT_EQ(extract_archive(dir / "pipe.tar", dir / "pipe").error(), "Unrecognized archive format");
  EXPECT_EQ(extract_archive(dir / "folder.zip", dir / "folder").error(), "Is a directory");
  EXPECT_EQ(extract_archive(dir / "missing.zip", dir / "missing").error(),
            "No such file or directory");
  EXPECT_EQ(tree_snapshot(dir.path()), before);
}

// The map "0,5,20,5" places 5 bytes at offset 0 and 5 at offset 20, and the real size is 30. That
// gives "abcde", 15 zeros for 5..19, "ABCDE" for 20..24 and 5 trailing zeros.
TEST(Extract, SparseTarMembersKeepTheirHoles) {
  TempFolder dir;
  write_file(dir / "s.tar", build_tar({{.name = "s",
                                        .content = "abcdeABCDE",
                                        .pax = {{"GNU.sparse.major", "0"},
                                                {"GNU.sparse.minor", "1"},
                                                {"GNU.sparse.name", "s"},
                                                {"GNU.sparse.realsize", "30"},
                                                {"GNU.sparse.map", "0,5,20,5"}}}}));
  auto extracted = extract_archive(dir / "s.tar", dir / "out");
  ASSERT_TRUE(extracted) << extracted.error();
  EXPECT_EQ(read_file(dir / "out/s"),
            "abcde" + std::string(15, '\0') + "ABCDE" + std::string(5, '\0'));
}

}  // namespace
}  // namespace files::archive_ops
