/*
 * Tests the record-index document readers: the v3 manifest, v3 and v2 pages, the v1 index and the
 * v2 manifest. Inputs are assembled from fixed pieces. There is one 64-character revision, one
 * record id, and one record entry that records(n) repeats n times. Most checks are tables of
 * labelled texts that must parse or be refused, and the failure message prints the label.
 */
#include <gtest/gtest.h>

#include <string>

#include "collab_types/record_index.h"

namespace collab_types {
namespace {

// A 64-digit lower-case hex revision. The manifest table shows that upper-case hex is accepted,
// while short or non-hex revisions are not.
const std::string kRev(64, 'a');
const std::string kId = "00000000-0000-0000-0000-000000000001";
const std::string kEntry = R"({"record_id":")" + kId + R"(","path":"/a","is_dir":false})";

// Builds a JSON array of n copies of the same entry. A 32-entry page of identical records parses,
// so record ids need not be distinct.
std::string records(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ",";
    out += kEntry;
  }
  return out + "]";
}

// Wraps body in a schema 3 object carrying kRev. body supplies the members after revision and must
// not begin with a comma.
std::string manifest_v3(const std::string& body) {
  return R"({"schema_version":3,"revision":")" + kRev + R"(",)" + body + "}";
}

struct Case {
  const char* label;
  std::string json;
  bool valid;
};

// Each form is exercised through one table: shape, schema, revision, page size and count bounds.
const std::vector<Case> kV3Manifests = {
    {"valid", manifest_v3(R"("initial_cursor":")" + kId + R"(","page_entries":32)"), true},
    {"upper-case revision",
     R"({"schema_version":3,"revision":")" + std::string(64, 'F') + R"(","initial_cursor":")" +
         kId + R"(","page_entries":32})",
     true},
    {"page size 31", manifest_v3(R"("initial_cursor":")" + kId + R"(","page_entries":31)"), false},
    {"cursor not a UUID", manifest_v3(R"("initial_cursor":"x","page_entries":32)"), false},
    {"unknown key", manifest_v3(R"("initial_cursor":")" + kId + R"(","page_entries":32,"extra":1)"),
     false},
    {"missing cursor", manifest_v3(R"("page_entries":32)"), false},
    {"short revision",
     R"({"schema_version":3,"revision":"abc","initial_cursor":")" + kId + R"(","page_entries":32})",
     false},
    {"non-hex revision",
     R"({"schema_version":3,"revision":")" + std::string(64, 'g') + R"(","initial_cursor":")" +
         kId + R"(","page_entries":32})",
     false},
    {"schema 2",
     R"({"schema_version":2,"revision":")" + kRev + R"(","initial_cursor":")" + kId +
         R"(","page_entries":32})",
     false},
    {"array form", R"([3,")" + kRev + R"(",")" + kId + R"(",32])", false},
};

// The v3 manifest needs a UUID initial_cursor and a page_entries of 32, where 31 is refused. It
// must use the object form with no extra keys and a 64-digit hex revision.
TEST(RecordIndexDocuments, V3ManifestRules) {
  for (const auto& c : kV3Manifests)
    EXPECT_EQ(parse_record_index_manifest_v3(c.json).has_value(), c.valid) << c.label;
}

// A v3 page holds at most 32 records. next_cursor, when present, must be a UUID. Each entry needs
// exactly record_id, path and is_dir.
const std::vector<Case> kPages = {
    {"v3 last page",
     R"({"schema_version":3,"revision":")" + kRev + R"(","records":)" + records(32) + "}", true},
    {"v3 33 records",
     R"({"schema_version":3,"revision":")" + kRev + R"(","records":)" + records(33) + "}", false},
    {"v3 bad next cursor",
     R"({"schema_version":3,"revision":")" + kRev + R"(","next_cursor":"nope","records":[]})",
     false},
    {"v3 entry with extra key",
     R"({"schema_version":3,"revision":")" + kRev + R"(","records":[{"record_id":")" + kId +
         R"(","path":"/a","is_dir":false,"size":1}]})",
     false},
    {"v3 entry without is_dir",
     R"({"schema_version":3,"revision":")" + kRev + R"(","records":[{"record_id":")" + kId +
         R"(","path":"/a"}]})",
     false},
};

TEST(RecordIndexDocuments, PageRules) {
  for (const auto& c : kPages)
    EXPECT_EQ(parse_record_index_page_v3(c.json).has_value(), c.valid) << c.label;
  // v2 pages use numeric offsets instead of cursors. offset is required, and both offsets are read
  // back as given.
  const auto v2 = parse_record_index_page_v2(R"({"schema_version":2,"revision":")" + kRev +
                                             R"(","offset":32,"next_offset":64,"records":[]})");
  ASSERT_TRUE(v2);
  EXPECT_EQ(v2->offset, 32u);
  EXPECT_EQ(v2->next_offset, 64u);
  EXPECT_FALSE(parse_record_index_page_v2(R"({"schema_version":2,"revision":")" + kRev +
                                          R"(","records":[]})"))
      << "offset is required";
}

// The v1 index accepts at most 256 records and keeps its truncated flag.
TEST(RecordIndexDocuments, V1BoundsAndManifestV2) {
  auto v1 = [](std::size_t n) {
    return R"({"schema_version":1,"truncated":true,"records":)" + records(n) + "}";
  };
  ASSERT_TRUE(parse_record_index_v1(v1(256)));
  EXPECT_TRUE(parse_record_index_v1(v1(256))->truncated);
  EXPECT_FALSE(parse_record_index_v1(v1(257)));
  std::string padded = v1(1);
  // Inserting kRecordIndexV1MaxBytes spaces just after the opening brace keeps the JSON valid but
  // pushes its length over the bound. Only the size check can refuse it.
  padded.insert(1, kRecordIndexV1MaxBytes, ' ');
  EXPECT_FALSE(parse_record_index_v1(padded)) << "over the size bound";

  // In the v2 manifest, records is a count, here 70, not an array of entries. An unknown key still
  // refuses the whole document.
  const std::string v2 =
      R"({"schema_version":2,"revision":")" + kRev + R"(","records":70,"page_entries":32})";
  ASSERT_TRUE(parse_record_index_manifest_v2(v2));
  EXPECT_EQ(parse_record_index_manifest_v2(v2)->records, 70u);
  EXPECT_FALSE(parse_record_index_manifest_v2(R"({"schema_version":2,"revision":")" + kRev +
                                              R"(","records":70,"page_entries":32,"x":0})"));
}

}  // namespace
}  // namespace collab_types
