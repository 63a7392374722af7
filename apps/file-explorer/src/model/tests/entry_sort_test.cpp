/*
 * Tests sort_entries and name_sort_key. Every key keeps folders ahead of files in both orders, and
 * entries with equal keys keep their input order even when descending. Names compare by their full
 * Unicode lowercase form as bytes, while times, sizes and MIME types follow the rules traced in
 * each test. The Latin-1 test checks the name key against ICU directly. The large randomized test
 * checks every key and order against a stable sort built from each key's definition.
 */
#include "model/entry_sort.h"

#include <gtest/gtest.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace files::model {
namespace {

// Sets only name, path and folder flag. The path is "/f/" plus the name, so entries with the same
// name also share a path unless a test sets it.
FileEntry entry(std::string name, bool is_dir = false) {
  FileEntry e;
  e.name = std::move(name);
  e.path = "/f/" + e.name;
  e.is_dir = is_dir;
  return e;
}

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(e.name);
  return out;
}

// Takes the vector by value, so each call sorts its own copy and the caller's list stays in input
// order for the next call.
std::vector<std::string> sorted_names(std::vector<FileEntry> entries, SortKey key,
                                      SortOrder order) {
  sort_entries(entries, key, order);
  return names(entries);
}

using Names = std::vector<std::string>;

// Ascending: the folders Adir and zdir come first, by lowercase name, then the files a, B, C.
// Descending reverses each group, but the folders still lead.
TEST(EntrySortTest, NameIgnoresCaseAndKeepsFoldersFirst) {
  const std::vector<FileEntry> entries = {entry("B"), entry("zdir", true), entry("a"), entry("C"),
                                          entry("Adir", true)};
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Ascending),
            (Names{"Adir", "zdir", "a", "B", "C"}));
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Descending),
            (Names{"zdir", "Adir", "C", "B", "a"}));
}

// README, readme and ReadMe share the key "readme", so they keep their input order. Descending
// reverses the keys, not the tied entries.
TEST(EntrySortTest, NamesEqualIgnoringCaseKeepTheirOrderInBothDirections) {
  const std::vector<FileEntry> entries = {entry("b"), entry("README"), entry("a"), entry("readme"),
                                          entry("ReadMe")};
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Ascending),
            (Names{"a", "b", "README", "readme", "ReadMe"}));
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Descending),
            (Names{"README", "readme", "ReadMe", "b", "a"}));
}

TEST(EntrySortTest, NameUsesTheFullLowerCaseMappingComparedAsBytes) {
  // "É" lowers to "é" (0xC3 0xA9), which sorts after every ASCII letter; no collation, no
  // numeric order ("10" before "9").
  EXPECT_EQ(sorted_names(
                {entry("Éclair"), entry("zebra"), entry("eclair"), entry("file10"), entry("file9")},
                SortKey::Name, SortOrder::Ascending),
            (Names{"eclair", "file10", "file9", "zebra", "Éclair"}));
  EXPECT_EQ(name_sort_key("ÀÉÎ"), "àéî");
  // Longer than a short string holds, so the key's buffer grows (to more than is asked for).
  EXPECT_EQ(name_sort_key("Twenty Byte Name.TXT"), "twenty byte name.txt");
  EXPECT_EQ(name_sort_key("İ"), "i\xcc\x87");  // the full mapping: i + COMBINING DOT ABOVE
  EXPECT_EQ(name_sort_key("ΟΔΟΣ"), "οδος");    // final sigma
  // U+FFFD has no case mapping and passes through unchanged.
  EXPECT_EQ(name_sort_key("\xef\xbf\xbd"), "\xef\xbf\xbd");
}

// The Latin-1 shortcut must give exactly what ICU's full mapping gives.
TEST(EntrySortTest, NameKeysMatchIcuForEveryLatin1Character) {
  // Opens an ICU case map for the root locale. Each code point from 1 to 0xFF is wrapped as "Ab" +
  // character + "Z", so the character is checked between ASCII letters of both cases; NUL is
  // skipped.
  UErrorCode status = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", 0, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  for (unsigned cp = 1; cp < 0x100; ++cp) {
    std::string name = "Ab";
    if (cp < 0x80) {
      name.push_back(static_cast<char>(cp));
    } else {
      // Two-byte UTF-8: for U+00C9, 0xC0 | 0x03 = 0xC3 and 0x80 | 0x09 = 0x89, which gives "É".
      name.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      name.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    name += "Z";
    // The input is at most five bytes, so 32 bytes leaves room for ICU's output; n is the length
    // ICU wrote.
    char lower[32];
    status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, lower, sizeof lower, name.data(),
                                           static_cast<int32_t>(name.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(name_sort_key(name), std::string(lower, static_cast<std::size_t>(n)))
        << "U+" << std::hex << cp;
  }
  ucasemap_close(map);
}

// The folder "dir" leads in both orders. Ascending: the two absent times come first in input
// order, then -5, then 300. Descending: 300, -5, then the absent ones, still with none1 before
// none2.
TEST(EntrySortTest, AbsentTimesComeFirstAscendingAndLastDescendingAfterFolders) {
  auto timed = [](std::string name, std::optional<std::int64_t> seconds, bool dir = false) {
    FileEntry e = entry(std::move(name), dir);
    if (seconds) e.modified = FileTime{*seconds, 0};
    return e;
  };
  const std::vector<FileEntry> entries = {timed("new", 300), timed("none1", std::nullopt),
                                          timed("old", -5), timed("dir", std::nullopt, true),
                                          timed("none2", std::nullopt)};
  EXPECT_EQ(sorted_names(entries, SortKey::Modified, SortOrder::Ascending),
            (Names{"dir", "none1", "none2", "old", "new"}));
  EXPECT_EQ(sorted_names(entries, SortKey::Modified, SortOrder::Descending),
            (Names{"dir", "new", "old", "none1", "none2"}));
}

// Size ascending gives c (0), then a and d tied at 10 in input order, then b (UINT64_MAX);
// descending still keeps a before d. Type ascending puts "Text/plain" before "application/zip",
// "image/png" and "text/plain", because 'T' (0x54) is below 'a' (0x61).
TEST(EntrySortTest, SizeAndType) {
  auto sized = [](std::string name, std::uint64_t size, MimeType type) {
    FileEntry e = entry(std::move(name));
    e.size = size;
    e.mime_type = type;
    return e;
  };
  const std::vector<FileEntry> entries = {
      sized("a", 10, "text/plain"), sized("b", UINT64_MAX, "image/png"),
      sized("c", 0, "Text/plain"), sized("d", 10, "application/zip")};
  EXPECT_EQ(sorted_names(entries, SortKey::Size, SortOrder::Ascending),
            (Names{"c", "a", "d", "b"}));
  EXPECT_EQ(sorted_names(entries, SortKey::Size, SortOrder::Descending),
            (Names{"b", "a", "d", "c"}));
  // Case-sensitive byte order: "Text" before "application".
  EXPECT_EQ(sorted_names(entries, SortKey::Type, SortOrder::Ascending),
            (Names{"c", "d", "b", "a"}));
}

TEST(EntrySortTest, ALinkToAFolderSortsAmongTheFiles) {
  // A listed link to a folder is not a folder (is_dir comes from the link's own metadata).
  const std::vector<FileEntry> entries = {entry("b.txt"), entry("a-link"), entry("z", true)};
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Ascending),
            (Names{"z", "a-link", "b.txt"}));
}

// "report" is a prefix of "report-2024", which is a prefix of both longer lowercase keys, so the
// shorter name sorts first each time. For the last pair, "-a" before "-b" decides, whatever the
// case.
TEST(EntrySortTest, LongSharedPrefixesStillCompareFully) {
  const std::vector<FileEntry> entries = {entry("report-2024-b"), entry("REPORT-2024-a"),
                                          entry("report-2024"), entry("report")};
  EXPECT_EQ(sorted_names(entries, SortKey::Name, SortOrder::Ascending),
            (Names{"report", "report-2024", "REPORT-2024-a", "report-2024-b"}));
}

// Large lists take the sort's fast paths (Name byte at a time, the other keys precomputed); each
// must agree with a plain stable sort by the key's own definition. The names share long starts,
// are starts of each other, differ only in case, repeat exactly, or leave Latin-1; times are
// absent, negative or far apart; types repeat and differ in case.
TEST(EntrySortTest, LargeListsMatchAStableSortOfEachKey) {
  // Name fragments: ASCII in both cases, accented Latin-1, the sigma forms, digits, a long shared
  // start, a capital outside Latin-1, and a lone 0xFF byte that is not UTF-8.
  const std::vector<std::string> parts = {
      "a", "B", "é",   "É", "Σ", "σ", "ς", "0", "1", "_", "long shared start of a name ",
      "z", "İ", "\xff"};
  const std::vector<MimeType> types = {"text/plain", "Text/plain", "image/png",
                                       "application/vnd.oasis.opendocument.text",
                                       "application/vnd.oasis.opendocument.spreadsheet"};
  const std::vector<std::optional<std::int64_t>> seconds = {std::nullopt, -4000000000, -1, 0, 1,
                                                            1700000000,   4000000000};
  // The fixed seed gives the same 6000 entries on every run, so a failure at a given index can be
  // reproduced.
  std::mt19937 random(20261211);
  std::vector<FileEntry> entries;
  for (int i = 0; i < 6000; ++i) {
    std::string name;
    // Names are 1 to 6 fragments long; about one entry in five is a folder.
    const int length = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k)
      name += parts[random() % parts.size()];
    FileEntry e = entry(name, random() % 5 == 0);
    e.path = "/f/" + std::to_string(i);  // tells repeated names apart
    // A quarter of the sizes fall among the three largest values, UINT64_MAX down to UINT64_MAX -
    // 2, so ties at the top end are common; the rest are 0 to 99.
    e.size = random() % 4 == 0 ? UINT64_MAX - random() % 3 : random() % 100;
    e.mime_type = types[random() % types.size()];
    if (const auto s = seconds[random() % seconds.size()])
      e.modified = FileTime{*s, static_cast<std::uint32_t>(random() % 3)};
    entries.push_back(std::move(e));
  }
  // Each key's definition as a three-way comparison of two entries.
  using Compare = std::function<std::weak_ordering(const FileEntry&, const FileEntry&)>;
  const std::vector<std::pair<SortKey, Compare>> keys = {
      {SortKey::Name,
       [](const FileEntry& a, const FileEntry& b) {
         return name_sort_key(a.name) <=> name_sort_key(b.name);
       }},
      {SortKey::Size, [](const FileEntry& a, const FileEntry& b) { return a.size <=> b.size; }},
      {SortKey::Modified,
       [](const FileEntry& a, const FileEntry& b) { return a.modified <=> b.modified; }},
      {SortKey::Type, [](const FileEntry& a,
                         const FileEntry& b) { return a.mime_type.text() <=> b.mime_type.text(); }},
  };
  for (const auto& [key, compare] : keys) {
    for (const SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
      std::vector<const FileEntry*> expected;
      for (const auto& e : entries)
        expected.push_back(&e);
      // Reference order: folders before files, then the key ascending or descending. stable_sort
      // keeps entries with equal keys in input order in both orders, and sort_entries must match
      // that.
      std::ranges::stable_sort(expected, [&](const FileEntry* a, const FileEntry* b) {
        if (a->is_dir != b->is_dir) return a->is_dir;
        const auto c = compare(*a, *b);
        return order == SortOrder::Ascending ? c < 0 : c > 0;
      });
      std::vector<FileEntry> sorted = entries;
      sort_entries(sorted, key, order);
      ASSERT_EQ(sorted.size(), expected.size());
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Entries are matched by path, which is unique per entry, so a swap of two equal names is
        // still caught. ASSERT stops at the first mismatch for each key and order.
        ASSERT_EQ(sorted[i].path, expected[i]->path)
            << "key " << static_cast<int>(key) << " at " << i
            << (order == SortOrder::Ascending ? " ascending" : " descending");
      }
    }
  }
}

// An empty list stays empty, and a single entry comes back unchanged.
TEST(EntrySortTest, EmptyAndSingleLists) {
  std::vector<FileEntry> none;
  sort_entries(none, SortKey::Name, SortOrder::Ascending);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(sorted_names({entry("x")}, SortKey::Type, SortOrder::Descending), (Names{"x"}));
}

}  // namespace
}  // namespace files::model
