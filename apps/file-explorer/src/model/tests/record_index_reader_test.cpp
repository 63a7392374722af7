/*
 * Tests the reader of per-root record indexes kept in extended attributes, and the digest that
 * marks a root's generation. Helpers write v1 documents, v2 manifests with offset-named pages and
 * v3 manifests with cursor-chained pages straight onto temporary folders. A RecordIndexReader over
 * those folders is then polled until it reports completion. The fixture probes for user attributes
 * first and skips when the file system refuses them. Later tests rewrite a root's attributes
 * between polls to check resets and generation changes, and rebuild the generation digest byte by
 * byte from lstat metadata and attribute names and values.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <nlohmann/json.hpp>

#include <collab_types/attribute_names.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/record_index_reader.h"
#include "model_test_support.h"
#include "temp_folder.h"

namespace files::model {
namespace {

using collab_types::Uuid;
using nlohmann::json;
namespace names = collab_types::attribute_names;
using files::testing::TempFolder;

// Puts the low 16 bits of n into the last two bytes, high byte first: id(0x1234) sets bytes[14] to
// 0x12 and bytes[15] to 0x34, and leaves the other bytes as a default Uuid has them.
Uuid id(unsigned n) {
  Uuid out;
  out.bytes[14] = static_cast<std::uint8_t>(n >> 8);
  out.bytes[15] = static_cast<std::uint8_t>(n);
  return out;
}

json entry(unsigned n, std::string path, bool is_dir = false) {
  return {{"record_id", id(n).to_string()}, {"path", std::move(path)}, {"is_dir", is_dir}};
}

/// Entries 0..count-1 at "/file-<n>".
json entries(unsigned first, unsigned count) {
  // Numbering starts at first: entries(32, 2) yields ids 32 and 33 at "/file-32" and "/file-33".
  json out = json::array();
  for (unsigned n = first; n < first + count; ++n)
    out.push_back(entry(n, "/file-" + std::to_string(n)));
  return out;
}

// A revision is 64 copies of one character, so each digit passed in names a different revision.
std::string revision(char digit) {
  return std::string(64, digit);
}

void set(const std::filesystem::path& root, const std::string& name, const std::string& value) {
  testing::set_attribute(root, name.c_str(), value);
}

/// Writes a v3 index of `pages` (each an array of entries) under the revision.
void write_v3(const std::filesystem::path& root, const std::vector<json>& pages, char rev = 'a') {
  // Page cursors are ids from 0x1000 upward, and cursor(0) is the manifest's initial cursor; each
  // page is stored under a name built from the revision and its cursor.
  auto cursor = [](std::size_t k) { return id(0x1000 + static_cast<unsigned>(k)); };
  set(root, std::string(names::kRecordIndexV3),
      json{{"schema_version", 3},
           {"revision", revision(rev)},
           {"initial_cursor", cursor(0).to_string()},
           {"page_entries", 32}}
          .dump());
  for (std::size_t k = 0; k < pages.size(); ++k) {
    json page = {{"schema_version", 3}, {"revision", revision(rev)}, {"records", pages[k]}};
    // Every page but the last links to the next cursor; the last page has no next_cursor, which
    // ends the chain.
    if (k + 1 < pages.size()) page["next_cursor"] = cursor(k + 1).to_string();
    set(root, names::record_index_v3_page(revision(rev), cursor(k)), page.dump());
  }
}

// A page_entries other than the default lets a test write a manifest the reader should reject, as
// 31 does below.
void write_v2_manifest(const std::filesystem::path& root, int page_entries = 32) {
  set(root, std::string(names::kRecordIndexV2),
      json{{"schema_version", 2},
           {"revision", revision('b')},
           {"records", 64},
           {"page_entries", page_entries}}
          .dump());
}

void write_v2_page(const std::filesystem::path& root, std::uint64_t offset, std::uint64_t claimed,
                   const json& records, std::optional<std::uint64_t> next) {
  // offset picks the attribute name while claimed is written into the page body, so a test can
  // make the two disagree.
  json page = {{"schema_version", 2},
               {"revision", revision('b')},
               {"offset", claimed},
               {"records", records}};
  if (next) page["next_offset"] = *next;
  set(root, names::record_index_v2_page(revision('b'), offset), page.dump());
}

void write_v1(const std::filesystem::path& root, const json& records, bool truncated = false) {
  set(root, std::string(names::kRecordIndexV1),
      json{{"schema_version", 1}, {"truncated", truncated}, {"records", records}}.dump());
}

/// Folders on tmpfs, where user attributes hold up to 64 KiB each.
class RecordIndexReaderTest : public ::testing::Test {
 protected:
  // Skips rather than fails where the folder holds no user attributes, since every fixture test
  // depends on them.
  void SetUp() override {
    if (::setxattr(dir_.path().c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no user attributes on /dev/shm here";
  }
  std::filesystem::path root(int k) {
    // Passing the same k again reuses the same folder, so a loop that writes again overwrites the
    // earlier attribute.
    auto path = dir_ / ("root-" + std::to_string(k));
    std::filesystem::create_directories(path);
    return path;
  }
  /// Polls until complete (at most `limit` polls) and gathers the records, honouring resets.
  static std::vector<IndexedRecord> drain(RecordIndexReader& reader, int limit = 100) {
    std::vector<IndexedRecord> out;
    for (int i = 0; i < limit; ++i) {
      auto batch = reader.poll();
      // A reset makes the reader start over, so records gathered before it are discarded.
      if (batch.reset) out.clear();
      out.insert(out.end(), batch.records.begin(), batch.records.end());
      if (batch.complete) return out;
    }
    // Reached only when limit polls pass without a complete batch.
    ADD_FAILURE() << "the reader never completed";
    return out;
  }
  static std::vector<Uuid> ids(const std::vector<IndexedRecord>& records) {
    std::vector<Uuid> out;
    for (const auto& r : records)
      out.push_back(r.record_id);
    return out;
  }

  TempFolder dir_{"/dev/shm"};
};

TEST(RecordPath, MapsOnlyPlainNamesBelowTheRoot) {
  const std::filesystem::path root = "/w";
  struct Case {
    std::string_view entry;
    std::optional<std::filesystem::path> expected;
  };
  // Only absolute entries map. Relative paths, "." or "..", empty components, a trailing slash,
  // empty text and an embedded NUL byte all give no path, while "/" maps to the root itself.
  const Case cases[] = {
      {"/a/b", std::filesystem::path("/w/a/b")},
      {"/", std::filesystem::path("/w")},
      {"/Ünïcode name.txt", std::filesystem::path("/w/Ünïcode name.txt")},
      {"a/b", std::nullopt},
      {"/a/../b", std::nullopt},
      {"/a/./b", std::nullopt},
      {"/..", std::nullopt},
      {"//a", std::nullopt},
      {"/a/", std::nullopt},
      {"/a//b", std::nullopt},
      {"", std::nullopt},
      {std::string_view("/a\0b", 4), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(record_path(root, c.entry), c.expected) << c.entry;
}

TEST_F(RecordIndexReaderTest, ConvertsEntriesAndSkipsUnusablePaths) {
  auto r = root(0);
  // Entries 1 and 2 have unusable paths and are skipped without failing the page, which leaves
  // three records.
  json page = json::array({entry(1, "a/b"), entry(2, "/a/../b"), entry(3, "/a/b", true),
                           entry(4, "/"), entry(5, "/caf\xc3\xa9")});
  write_v3(r, {page});
  RecordIndexReader reader({r});
  auto records = drain(reader);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (IndexedRecord{id(3), r / "a/b", "b", true}));
  // The "/" entry maps to the root, so its display name is the root folder's own name.
  EXPECT_EQ(records[1], (IndexedRecord{id(4), r, "root-0", false}));
  EXPECT_EQ(records[2].display_name, "café");
}

TEST_F(RecordIndexReaderTest, ReadsOnePagePerPollInOrder) {
  auto r = root(0);
  // 69 entries in three pages of 32, 32 and 5; each poll delivers one page, and polls with no
  // records are not counted.
  write_v3(r, {entries(0, 32), entries(32, 32), entries(64, 5)});
  RecordIndexReader reader({r});
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 10; ++i) {
    auto batch = reader.poll();
    if (!batch.records.empty()) sizes.push_back(batch.records.size());
    if (batch.complete) break;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{32, 32, 5}));
  EXPECT_EQ(reader.status(), "watching");
  // Once complete, further polls stay complete and carry nothing.
  auto after = reader.poll();
  EXPECT_TRUE(after.complete);
  EXPECT_TRUE(after.records.empty());
}

TEST_F(RecordIndexReaderTest, V3WinsOverV2) {
  auto r = root(0);
  write_v3(r, {json::array({entry(1, "/from-v3")})});
  write_v2_manifest(r);
  write_v2_page(r, 0, 0, json::array({entry(2, "/from-v2")}), std::nullopt);
  RecordIndexReader reader({r});
  EXPECT_EQ(ids(drain(reader)), std::vector<Uuid>{id(1)});
}

TEST_F(RecordIndexReaderTest, AnInvalidV2ManifestHidesAValidV1Document) {
  auto bad_v2 = root(0);
  // A page size of 31 makes this root's v2 manifest invalid; the v1 document beside it is then not
  // read, so id(1) must not appear.
  write_v2_manifest(bad_v2, 31);
  write_v1(bad_v2, json::array({entry(1, "/x")}));
  auto only_v1 = root(1);
  write_v1(only_v1, json::array({entry(2, "/y")}), true);
  RecordIndexReader reader({bad_v2, only_v1});
  bool truncated = false;
  std::vector<IndexedRecord> out;
  for (int i = 0; i < 10; ++i) {
    auto batch = reader.poll();
    // The truncated flag may arrive on any batch, so it is gathered across all of them.
    truncated = truncated || batch.truncated;
    out.insert(out.end(), batch.records.begin(), batch.records.end());
    if (batch.complete) break;
  }
  EXPECT_EQ(ids(out), std::vector<Uuid>{id(2)});
  EXPECT_TRUE(truncated);
}

TEST_F(RecordIndexReaderTest, UnusableV1DocumentsDropTheRoot) {
  json descending = json::array({entry(2, "/b"), entry(1, "/a")});
  json bad_path = json::array({entry(1, "/a"), entry(2, "b")});
  json too_many = entries(0, 257);
  // Each bad document drops the whole root: descending ids, one relative path among good ones, or
  // 257 entries.
  for (const auto& records : {descending, bad_path, too_many}) {
    auto r = root(0);
    write_v1(r, records);
    RecordIndexReader reader({r});
    EXPECT_TRUE(drain(reader).empty()) << records.dump().substr(0, 120);
  }
}

// A page that breaks the rules ends that root's reading; the next root is still read.
TEST_F(RecordIndexReaderTest, AFaultyPageEndsOnlyItsRoot) {
  struct Case {
    const char* label;
    std::uint64_t claimed_offset;
    json second_page;
  };
  // In every case the first page (ids 0..31, next offset 32) is good and the second breaks a rule.
  // So 32 records survive from this root, plus id(500) from the other root: 33 in all.
  const Case cases[] = {
      {"offset differs from the name", 64, entries(32, 2)},
      {"first id not above the last delivered", 32, entries(31, 2)},
      {"records descending", 32, json::array({entry(40, "/a"), entry(39, "/b")})},
  };
  for (const auto& c : cases) {
    auto r = root(0);
    auto other = root(1);
    write_v2_manifest(r);
    write_v2_page(r, 0, 0, entries(0, 32), 32);
    write_v2_page(r, 32, c.claimed_offset, c.second_page, std::nullopt);
    write_v3(other, {json::array({entry(500, "/other")})});
    RecordIndexReader reader({r, other});
    auto got = ids(drain(reader));
    ASSERT_EQ(got.size(), 33u) << c.label;
    EXPECT_EQ(got.front(), id(0)) << c.label;
    EXPECT_EQ(got.back(), id(500)) << c.label;
  }
}

TEST_F(RecordIndexReaderTest, AChangedV3ValueChangesTheGenerationAndResets) {
  auto r = root(0);
  write_v3(r, {entries(0, 3)});
  RecordIndexReader reader({r});
  ASSERT_EQ(drain(reader).size(), 3u);
  const auto before = root_generation(r);
  // Nothing has changed yet, so no generation change is reported.
  EXPECT_FALSE(reader.poll_generations());

  write_v3(r, {entries(10, 2)}, 'c');
  EXPECT_NE(root_generation(r), before);
  EXPECT_TRUE(reader.poll_generations());
  auto first = reader.poll();
  EXPECT_TRUE(first.reset);
  // The first poll after a change carries the reset but not completion; drain then gathers only
  // the new revision's ids 10 and 11.
  EXPECT_FALSE(first.complete);
  EXPECT_EQ(ids(drain(reader)), (std::vector<Uuid>{id(10), id(11)}));
}

TEST_F(RecordIndexReaderTest, AManifestChangedWhileReadingRestartsWithReset) {
  auto r = root(0);
  write_v3(r, {entries(0, 32), entries(32, 32)});
  RecordIndexReader reader({r});
  // Polls until the first page of 32 arrives, so the second page is still unread when the manifest
  // is replaced.
  while (reader.poll().records.empty()) {
  }
  write_v3(r, {entries(100, 1)}, 'd');
  auto batch = reader.poll();
  EXPECT_TRUE(batch.reset);
  EXPECT_TRUE(batch.records.empty());
  EXPECT_EQ(ids(drain(reader)), std::vector<Uuid>{id(100)});
}

// Generation polls cover 8 roots a call, continuing round the list: with 20 roots the calls
// examine 0-7, 8-15, 16-19 and 0-3, then 4-11. A change is noticed only by a call that examines
// the root, and never on the first sight of a root.
TEST_F(RecordIndexReaderTest, GenerationPollsRotateOverTheRoots) {
  struct Case {
    int calls_before;
    int changed_root;
    bool noticed;
  };
  // Four earlier calls cover 0-7, 8-15, 16-19 with 0-3, and 4-11, so the fifth call examines 12-19
  // and notices root 16. After only one call, the next examines 8-15 and misses 16.
  const Case cases[] = {{1, 16, false}, {2, 3, true},  {2, 0, true},   {2, 4, false},
                        {3, 4, true},   {3, 11, true}, {3, 12, false}, {4, 16, true}};
  int set = 0;
  for (const auto& c : cases) {
    std::vector<std::filesystem::path> roots;
    for (int k = 0; k < 20; ++k) {
      // set grows with each case, so every case gets twenty fresh folders and a reader that has
      // seen none of them.
      roots.push_back(root(100 * ++set + k));
      write_v3(roots.back(), {entries(0, 1)});
    }
    RecordIndexReader reader(roots);
    for (int call = 0; call < c.calls_before; ++call)
      ASSERT_FALSE(reader.poll_generations());
    write_v3(roots[static_cast<std::size_t>(c.changed_root)], {entries(5, 1)}, 'e');
    EXPECT_EQ(reader.poll_generations(), c.noticed)
        << "root " << c.changed_root << " after " << c.calls_before << " calls";
  }
}

// Writes value in the given number of bytes, most significant first: be(25, 8) is seven zero bytes
// followed by 25.
std::string be(std::uint64_t value, int bytes) {
  std::string out(static_cast<std::size_t>(bytes), '\0');
  for (int i = bytes - 1; i >= 0; --i, value >>= 8)
    out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xff);
  return out;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  std::string out;
  char hex[3];
  for (unsigned char b : digest) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

TEST_F(RecordIndexReaderTest, GenerationDigestsExactlyTheDefinedBytes) {
  // "\\0" here is a backslash and a zero character, not a NUL, which the size check of 44 pins
  // down.
  const std::string domain = "vask.files.record-index-root-generation.v2\\0";
  ASSERT_EQ(domain.size(), 44u);
  auto r = root(0);
  const std::string& p = r.native();

  // Without any index: the metadata and the two older names without values.
  struct stat st {};
  ASSERT_EQ(::lstat(r.c_str(), &st), 0);
  // The stream is the domain, the path's length and the path, a metadata marker, then the size (8
  // bytes), modification seconds (8) and nanoseconds (4). Each older attribute name follows with
  // its length.
  std::string expected = domain + be(p.size(), 8) + p + "metadata\\0" + be(st.st_size, 8) +
                         be(st.st_mtim.tv_sec, 8) + be(st.st_mtim.tv_nsec, 4);
  for (std::string name : {"user.vask.record-index.v2", "user.vask.record-index"})
    expected += be(name.size(), 8) + name;
  EXPECT_EQ(root_generation(r), sha256_hex(expected));

  // With a v1 document, its value follows its name (setting it may touch the metadata).
  write_v1(r, json::array());
  ASSERT_EQ(::lstat(r.c_str(), &st), 0);
  const std::string v1 =
      json{{"schema_version", 1}, {"truncated", false}, {"records", json::array()}}.dump();
  // 25 and 22 are the lengths of the two names. Only the v1 name is followed by its value's length
  // and value, because the v2 name has no value.
  expected = domain + be(p.size(), 8) + p + "metadata\\0" + be(st.st_size, 8) +
             be(st.st_mtim.tv_sec, 8) + be(st.st_mtim.tv_nsec, 4) + be(25, 8) +
             "user.vask.record-index.v2" + be(22, 8) + "user.vask.record-index" + be(v1.size(), 8) +
             v1;
  EXPECT_EQ(root_generation(r), sha256_hex(expected));

  // A v3 manifest replaces everything after the path.
  set(r, "user.vask.record-index.v3", "opaque");
  // With a v3 manifest present, the marker and the manifest's length and value follow the path,
  // and the metadata and older names are left out.
  EXPECT_EQ(root_generation(r),
            sha256_hex(domain + be(p.size(), 8) + p + "opaque-v3\\0" + be(6, 8) + "opaque"));
}

TEST(RecordIndexGeneration, AMissingRootHasAGenerationOfItsOwn) {
  const std::string p = "/nonexistent/files-record-index-root";
  std::string expected =
      "vask.files.record-index-root-generation.v2\\0" + be(p.size(), 8) + p + "missing\\0";
  for (std::string name : {"user.vask.record-index.v2", "user.vask.record-index"})
    expected += be(name.size(), 8) + name;
  EXPECT_EQ(root_generation(p), sha256_hex(expected));
}

}  // namespace
}  // namespace files::model
