/*
 * Tests list_folder and the functions around it against real folders. The listing reads each
 * entry's own metadata without following links and keeps modification times far outside the usual
 * range. Names that are not UTF-8 are shown with replacement characters while the raw path is
 * kept, entries are typed by their last extension, and failures are reported as the system's error
 * text. Passing a view (show hidden, key, order) must give the same result as applying
 * hide_dot_files and sort_entries to the plain listing, also for a folder big enough to be built
 * by two threads. load_folder_entries creates the trash folder on first open and asks its callback
 * whether the folder is in the workspace.
 */
#include "model/folder_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <string>

#include "model/entry_sort.h"
#include "model_test_support.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace files::model {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using testing::write_file;

// Linear search by display name; returns nullptr when no entry has that name.
const FileEntry* find(const std::vector<FileEntry>& entries, std::string_view name) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const FileEntry& e) { return e.name == name; });
  return it == entries.end() ? nullptr : &*it;
}

TEST(ListFolderTest, EmptyFolderIsAnEmptyList) {
  TempFolder dir;
  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
}

TEST(ListFolderTest, KeepsModificationTimesFarFromToday) {
  // tmpfs keeps any 64-bit time; nanosecond counts in 64 bits end in 1677 and 2262.
  TempFolder dir("/dev/shm");
  struct Case {
    const char* name;
    std::int64_t seconds;
    long nanoseconds;
    std::int64_t unix_ms;
  };
  // unix_ms is seconds × 1000 plus whole milliseconds. For example, -9223372037 s and 5000000 ns
  // give -9223372037000 + 5 = -9223372036995, and 999999999 ns adds 999. At ±2^62 seconds the
  // milliseconds no longer fit in 64 bits, and the expected values are INT64_MAX and INT64_MIN.
  const Case cases[] = {
      {"1600", -11676096000, 0, -11676096000000},
      {"1677 minus a second", -9223372037, 5000000, -9223372036995},
      {"2300", 10413792000, 999999999, 10413792000999},
      {"far future", std::int64_t{1} << 62, 0, INT64_MAX},
      {"far past", -(std::int64_t{1} << 62), 0, INT64_MIN},
  };
  for (const auto& c : cases) {
    write_file(dir / c.name);
    // UTIME_OMIT leaves the access time as it is and sets only the modification time;
    // AT_SYMLINK_NOFOLLOW acts on the path itself. If the file system refuses a time, the test is
    // skipped rather than failed.
    const timespec times[2] = {{0, UTIME_OMIT}, {c.seconds, c.nanoseconds}};
    if (::utimensat(AT_FDCWD, (dir / c.name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      GTEST_SKIP() << "this file system refuses the time of " << c.name;
    }
  }
  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  for (const auto& c : cases) {
    const FileEntry* entry = find(*listed, c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    ASSERT_TRUE(entry->modified.has_value()) << c.name;
    EXPECT_EQ(entry->modified->seconds, c.seconds) << c.name;
    EXPECT_EQ(entry->modified->nanoseconds, static_cast<std::uint32_t>(c.nanoseconds)) << c.name;
    EXPECT_EQ(to_unix_ms(*entry->modified), c.unix_ms) << c.name;
  }
}

TEST(ListFolderTest, ReadsMetadataWithoutFollowingLinks) {
  TempFolder dir;
  write_file(dir / "notes.txt", "12345");
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "sub", dir / "link-to-sub");
  fs::create_symlink(dir / "missing", dir / "dangling");
  // Sets the modification time to 1000000000 s and 500000 µs, that is 500 ms, so to_unix_ms below
  // gives 1000000000500.
  const timeval times[2] = {{1000000000, 0}, {1000000000, 500000}};
  ASSERT_EQ(::utimes((dir / "notes.txt").c_str(), times), 0);

  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  // The dangling link is listed along with the file, the folder and the other link.
  ASSERT_EQ(listed->size(), 4u);
  const FileEntry* notes = find(*listed, "notes.txt");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->path, dir / "notes.txt");
  EXPECT_FALSE(notes->is_dir);
  EXPECT_EQ(notes->size, 5u);
  ASSERT_TRUE(notes->modified.has_value());
  EXPECT_EQ(to_unix_ms(*notes->modified), 1000000000500);
  EXPECT_EQ(notes->mime_type, "text/plain");

  EXPECT_TRUE(find(*listed, "sub")->is_dir);
  // A folder without an extension is typed application/octet-stream, like a file without one.
  EXPECT_EQ(find(*listed, "sub")->mime_type, "application/octet-stream");
  const FileEntry* link = find(*listed, "link-to-sub");
  // The link to a folder is not a folder, because its flag comes from the link itself, but it
  // still has a time.
  EXPECT_FALSE(link->is_dir);
  EXPECT_TRUE(link->modified.has_value());
  EXPECT_FALSE(find(*listed, "dangling")->is_dir);

  // Sorted, the link to a folder stays among the files.
  std::vector<FileEntry> sorted = *listed;
  sort_entries(sorted, SortKey::Name, SortOrder::Ascending);
  // The folder comes first, then "dangling" before "link-to-sub" by name.
  EXPECT_EQ(sorted[0].name, "sub");
  EXPECT_EQ(sorted[1].name, "dangling");
  EXPECT_EQ(sorted[2].name, "link-to-sub");
}

TEST(ListFolderTest, InvalidUtf8NamesKeepTheirExactPath) {
  TempFolder dir;
  // 0xE9 and 0xFF are invalid UTF-8 here. The display name replaces each with U+FFFD (EF BF BD),
  // while path keeps the raw bytes, which lstat then finds. The .txt extension still gives
  // text/plain.
  const std::string raw = "caf\xe9-\xff.txt";  // Latin-1 bytes, not UTF-8
  write_file(dir.path() / raw);
  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "caf\xef\xbf\xbd-\xef\xbf\xbd.txt");
  EXPECT_EQ((*listed)[0].path.native(), (dir.path() / raw).native());
  EXPECT_EQ((*listed)[0].mime_type, "text/plain");
  struct stat st {};
  EXPECT_EQ(::lstat((*listed)[0].path.c_str(), &st), 0);
}

TEST(ListFolderTest, MimeTypesComeFromTheLastExtension) {
  TempFolder dir;
  struct Case {
    const char* name;
    bool folder;
    const char* type;
  };
  // The last extension decides, matched regardless of case, so .JPG gives image/jpeg. A leading
  // dot, a trailing dot, an unknown extension or one outside ASCII gives application/octet-stream.
  const std::vector<Case> cases = {
      {"photo.JPG", false, "image/jpeg"},
      {"archive.tar.gz", false, "application/gzip"},
      {"page.html.txt", false, "text/plain"},
      {"README", false, "application/octet-stream"},
      {".profile", false, "application/octet-stream"},
      {"trailing.", false, "application/octet-stream"},
      {"data.unknownext", false, "application/octet-stream"},
      {"caf\xc3\xa9.\xc3\xa9", false, "application/octet-stream"},
      {"album.zip", true, "application/zip"},  // folders are typed by name like files
  };
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directory(dir / c.name);
    } else {
      write_file(dir / c.name);
    }
  }
  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  for (const auto& c : cases) {
    const FileEntry* e = find(*listed, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->mime_type, c.type) << c.name;
    EXPECT_EQ(e->is_dir, c.folder) << c.name;
  }
}

// The error is the system's text for the failure: a missing path gives "No such file or
// directory", and a regular file gives "Not a directory".
TEST(ListFolderTest, UnreadableFolderGivesTheSystemErrorText) {
  TempFolder dir;
  write_file(dir / "file");
  const auto missing = list_folder(dir / "missing", InWorkspace::No);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "No such file or directory");
  const auto not_folder = list_folder(dir / "file", InWorkspace::No);
  ASSERT_FALSE(not_folder.has_value());
  EXPECT_EQ(not_folder.error(), "Not a directory");
}

TEST(HideDotFilesTest, RemovesDotNamesKeepingOrder) {
  TempFolder dir;
  for (const char* name : {"b", ".hidden", "a", ".config"})
    write_file(dir / name);
  auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  std::vector<FileEntry> shown = *listed;
  // Removes names starting with '.' from the copy only; the unfiltered listing is used again
  // below.
  hide_dot_files(shown);
  sort_entries(shown, SortKey::Name, SortOrder::Ascending);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].name, "a");
  EXPECT_EQ(shown[1].name, "b");
  // Shown again, they take their sorted places.
  sort_entries(*listed, SortKey::Name, SortOrder::Ascending);
  ASSERT_EQ(listed->size(), 4u);
  EXPECT_EQ((*listed)[0].name, ".config");
  EXPECT_EQ((*listed)[1].name, ".hidden");
}

TEST(ListFolderTest, AViewHidesAndSortsAsHidingAndSortingTheListingWould) {
  // Every key, both orders, with and without dot-files, on names that tie, differ only in case,
  // are not UTF-8, and on folders, sizes and times that tie.
  TempFolder dir;
  // Two of these become folders, "a folder" and ".config"; the rest are files.
  const char* names[] = {"b.txt", "B.txt", ".dot", "a folder", "Zeta.png", "\xff\xfe bad",
                         "same",  "Same",  "ab",   "a.tar.gz", ".config"};
  int i = 0;
  for (const char* name : names) {
    // name == names[10] compares pointers, so it is true only for the ".config" element of this
    // array.
    if (std::string_view(name).find("folder") != std::string_view::npos || name == names[10]) {
      fs::create_directory(dir / name);
    } else {
      // Sizes cycle through 0, 1 and 2 bytes, and times alternate between 1000 s and 1060 s, so
      // both keys have ties.
      write_file(dir / name, std::string(static_cast<std::size_t>(i % 3), 'x'));
    }
    const timeval times[2] = {{1000, 0}, {1000 + (i % 2) * 60, 0}};
    ASSERT_EQ(::utimes((dir / name).c_str(), times), 0);
    ++i;
  }
  auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  for (SortKey key : {SortKey::Name, SortKey::Size, SortKey::Modified, SortKey::Type}) {
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
      for (bool show_hidden : {false, true}) {
        std::vector<FileEntry> expected = *listed;
        if (!show_hidden) hide_dot_files(expected);
        sort_entries(expected, key, order);
        // The third argument is the view: show hidden, sort key and order.
        const auto viewed = list_folder(dir.path(), InWorkspace::No, {show_hidden, key, order});
        ASSERT_TRUE(viewed.has_value());
        EXPECT_EQ(*viewed, expected)
            << static_cast<int>(key) << " " << static_cast<int>(order) << " hidden " << show_hidden;
      }
    }
  }
}

TEST(ListFolderTest, ABigFolderIsListedWholeAndInOrder) {
  // Big enough that its entries are built by two threads: every item comes out once, with its
  // own path and metadata, in the order the view asks for.
  TempFolder dir;
  constexpr int kItems = 20000;
  for (int i = 0; i < kItems; ++i) {
    // Every seventh name starts with a dot, items 3, 13, 23 and so on are folders, and file sizes
    // cycle from 0 to 4 bytes. Each entry's expected data therefore follows from the number in its
    // name.
    const std::string name = (i % 7 == 0 ? "." : "") + std::string("item ") + std::to_string(i);
    if (i % 10 == 3) {
      ASSERT_TRUE(fs::create_directory(dir / name));
    } else {
      write_file(dir / name, std::string(static_cast<std::size_t>(i % 5), 'x'));
    }
  }
  const auto listed = list_folder(dir.path(), InWorkspace::No);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), static_cast<std::size_t>(kItems));
  for (const FileEntry& entry : *listed) {
    ASSERT_EQ(entry.path.native(), (dir / entry.name).native());
    // The number follows the space in "item N" or ".item N".
    const int i = std::stoi(entry.name.substr(entry.name.find(' ') + 1));
    ASSERT_EQ(entry.is_dir, i % 10 == 3) << entry.name;
    if (!entry.is_dir) {
      ASSERT_EQ(entry.size, static_cast<std::uint64_t>(i % 5)) << entry.name;
    }
  }
  // The same view check as above, here with dot-files hidden and names descending.
  std::vector<FileEntry> expected = *listed;
  hide_dot_files(expected);
  sort_entries(expected, SortKey::Name, SortOrder::Descending);
  const auto viewed =
      list_folder(dir.path(), InWorkspace::No, {false, SortKey::Name, SortOrder::Descending});
  ASSERT_TRUE(viewed.has_value());
  EXPECT_EQ(*viewed, expected);
}

TEST(LoadFolderEntriesTest, TrashIsCreatedOnFirstOpen) {
  TempFolder home;
  // Points XDG_DATA_HOME inside the temp folder for this test, so the trash path is
  // data/Trash/files under it and starts out missing.
  files::testing::ScopedEnv data_home("XDG_DATA_HOME", (home / "data").c_str());
  const auto trash = trash_files_folder();
  ASSERT_TRUE(trash.has_value());
  EXPECT_EQ(*trash, home / "data" / "Trash" / "files");
  ASSERT_FALSE(fs::exists(*trash));
  // Opening the missing trash folder creates it and lists it as empty.
  const auto listed =
      load_folder_entries(*trash, [](const fs::path&) { return InWorkspace::No; }, {});
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_TRUE(listed->empty());
  EXPECT_TRUE(fs::is_directory(*trash));
  // Other missing folders are not created.
  EXPECT_FALSE(load_folder_entries(home / "elsewhere", {}, {}).has_value());
  EXPECT_FALSE(fs::exists(home / "elsewhere"));
}

TEST(LoadFolderEntriesTest, AsksForTheWorkspaceFlagOfTheFolder) {
  TempFolder dir;
  write_file(dir / "f.txt");
  testing::set_attribute(dir / "f.txt", kSyncAttribute, "local");
  fs::path asked;
  // The callback receives the listed folder's own path. Answering Yes makes the listing read the
  // file's sync attribute.
  const auto listed = load_folder_entries(dir.path(),
                                          [&](const fs::path& p) {
                                            asked = p;
                                            return InWorkspace::Yes;
                                          },
                                          {});
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(asked, dir.path());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].sync_state, SyncState::Local);
}

}  // namespace
}  // namespace files::model
