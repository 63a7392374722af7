// The history transport through a descriptor of the file, as the history mode uses it, and
// the record index on the root.

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <collab_types/attribute_names.h>
#include <collab_types/history_query.h>

#include <nlohmann/json.hpp>

#include "ids.h"
#include "model/collab_state.h"
#include "sim_test_support.h"
#include "sys/unique_fd.h"

namespace workspace_sim {
namespace {

using namespace collab_types;
namespace model = files::model;
namespace names = attribute_names;
using nlohmann::json;
using testing::MountedTest;

/// An open descriptor of the file, closed at the end.
class Fd {
 public:
  // Opens the file read-only; every attribute call goes through this one descriptor.
  explicit Fd(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  // Reads into a 64 KiB buffer and trims it to the returned length, or yields the errno when the
  // read fails.
  std::expected<std::string, int> get(const std::string& name) const {
    std::string value(64 * 1024, '\0');
    ssize_t n = ::fgetxattr(fd_.get(), name.c_str(), value.data(), value.size());
    if (n < 0) return std::unexpected(errno);
    value.resize(static_cast<std::size_t>(n));
    return value;
  }
  // Returns 0 on success or the errno, so tests can compare error codes directly.
  int set(const std::string& name, const std::string& value) const {
    return ::fsetxattr(fd_.get(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
  }

 private:
  // Closes the descriptor when the Fd is destroyed.
  sys::UniqueFd fd_;
};

class Transport : public MountedTest {
 protected:
  /// A file with three versions: "one", "two", "three".
  void SetUp() override {
    // Skipped where FUSE is missing, so no mount is attempted.
    MountedTest::SetUp();
    if (IsSkipped()) return;
    mount();
    path = ws().path("story.txt");
    // Three edits after creation, so the history holds the empty version plus "one", "two" and
    // "three".
    for (const char* text : {"one", "two", "three"})
      ASSERT_TRUE(write_through(path, text));
    history = *model::read_history(path);
    // Index 0 is the empty creation, index 1 "one", 2 "two" and 3 "three".
    ASSERT_EQ(history.versions.size(), 4u) << "created empty, then three edits";
  }
  // Builds a restore or undo intent as schema version 1: the intent id, the review read earlier
  // and the requested operation.
  std::string intent(const Uuid& id, const json& review, const json& operation) const {
    return json{{"schema_version", 1},
                {"intent_id", id.to_string()},
                {"review", review},
                {"operation", operation}}
        .dump();
  }

  std::filesystem::path path;
  HistoryProjection history;
};

TEST_F(Transport, PagesVersionsAndContentAreAnsweredForTheirQueryNames) {
  Fd fd(path);
  // The query, here the first page of up to 3 versions with no cursor, is encoded in the attribute
  // name itself.
  auto page = fd.get(FileHistoryReadQueryV1{HistoryPageQuery{std::nullopt, 3}}.xattr_name());
  ASSERT_TRUE(page);
  auto doc = json::parse(*page);
  EXPECT_EQ(doc["schema_version"], 1);
  const auto& ok = doc["result"]["Ok"];
  EXPECT_EQ(ok["kind"], "Page");
  EXPECT_EQ(ok["total_versions"], 4);
  ASSERT_EQ(ok["versions"].size(), 3u);
  // Pages run newest first, so the first entry is index 3, the "three" edit.
  EXPECT_EQ(ok["versions"][0]["id"], history.versions[3].id) << "newest first";
  EXPECT_EQ(ok["scope"]["record_id"], history.record_id);
  // next_after is the cursor passed to the next page query.
  auto next = Uuid::parse(ok["next_after"].get<std::string>());
  ASSERT_TRUE(next);
  // The second page holds what is left: 4 − 3 = 1 version.
  auto rest = json::parse(*fd.get(FileHistoryReadQueryV1{HistoryPageQuery{next, 3}}.xattr_name()));
  ASSERT_EQ(rest["result"]["Ok"]["versions"].size(), 1u);
  // A null next_after marks the last page.
  EXPECT_TRUE(rest["result"]["Ok"]["next_after"].is_null());

  // Index 2 is the version whose content is "two".
  auto version_id = *Uuid::parse(history.versions[2].id);
  auto one =
      json::parse(*fd.get(FileHistoryReadQueryV1{HistoryVersionQuery{version_id}}.xattr_name()));
  EXPECT_EQ(one["result"]["Ok"]["kind"], "Version");
  EXPECT_EQ(one["result"]["Ok"]["version"]["id"], history.versions[2].id);
  auto missing =
      json::parse(*fd.get(FileHistoryReadQueryV1{HistoryVersionQuery{random_uuid()}}.xattr_name()));
  // An unknown version answers with a JSON Err value rather than an errno.
  EXPECT_EQ(missing["result"]["Err"], "MissingVersion");

  // Content is fetched by hash and version together and comes back as raw bytes, not JSON.
  auto content =
      fd.get(FileHistoryReadQueryV1{HistoryContentQuery{sha256("two"), version_id}}.xattr_name());
  EXPECT_EQ(content, "two");
  auto wrong =
      fd.get(FileHistoryReadQueryV1{HistoryContentQuery{sha256("one"), version_id}}.xattr_name());
  // A hash that does not match the version's content yields ENODATA.
  EXPECT_EQ(wrong.error(), ENODATA);
  // Any name outside the query grammar reads as absent.
  EXPECT_EQ(fd.get("user.nox.history-page.0").error(), ENODATA) << "not a query name";
}

TEST_F(Transport, ACheckedRestoreIsCarriedOutInsideTheWriteAndItsResultIsReadableAtOnce) {
  Fd fd(path);
  // The review is the Ok body of the review attribute and must be passed back in the intent.
  auto review_doc = json::parse(*fd.get(std::string(names::kHistoryReview)));
  json review = review_doc["result"]["Ok"];
  ASSERT_EQ(review["schema_version"], 1);
  auto intent_id = random_uuid();
  // Restores index 1, whose content is "one".
  auto restore =
      intent(intent_id, review, {{"operation", "restore"}, {"version_id", history.versions[1].id}});

  // The restore runs within the attribute write itself, so a 0 here means it was already applied.
  ASSERT_EQ(fd.set(std::string(names::kHistoryRestore), restore), 0);
  // The result is read under a name derived from the intent id.
  auto result = json::parse(*fd.get(names::history_result(intent_id)));
  EXPECT_EQ(result["schema_version"], 1);
  ASSERT_EQ(result["outcome"]["outcome"], "applied") << result.dump();
  const auto& receipt = result["outcome"]["receipt"];
  EXPECT_EQ(receipt["intent_id"], intent_id.to_string());
  EXPECT_EQ(receipt["selected_version"], history.versions[1].id);
  // The history stood at revision 4 and the restore adds a fifth version rather than removing any.
  EXPECT_EQ(receipt["prior_revision"], 4);
  EXPECT_EQ(receipt["restored_revision"], 5);
  EXPECT_TRUE(receipt["compensates"].is_null());
  EXPECT_EQ(testing::slurp(path), "one");
  auto after = *model::read_history(path);
  // The new version records that it was restored from index 1.
  EXPECT_EQ(after.versions.back().provenance,
            (FileProvenance{FileProvenance::Kind::Restore, history.versions[1].id}));

  // Sending the same intent again is refused as already done.
  EXPECT_EQ(fd.set(std::string(names::kHistoryRestore), restore), EALREADY);
  // A new intent that carries the old review is refused as busy, since the heads it names have
  // moved.
  EXPECT_EQ(fd.set(std::string(names::kHistoryRestore),
                   intent(random_uuid(), review,
                          {{"operation", "restore"}, {"version_id", history.versions[2].id}})),
            EBUSY)
      << "the review names heads that are gone";

  // Undo puts the content back that the restore replaced.
  review = json::parse(*fd.get(std::string(names::kHistoryReview)))["result"]["Ok"];
  // Undo needs a fresh review, taken after the restore.
  auto undo_id = random_uuid();
  // The undo names the restore intent it reverses.
  ASSERT_EQ(fd.set(std::string(names::kHistoryRestore),
                   intent(undo_id, review,
                          {{"operation", "undo"}, {"restore_intent", intent_id.to_string()}})),
            0);
  // The content returns to "three", the content the restore replaced.
  EXPECT_EQ(testing::slurp(path), "three");
  auto undone = json::parse(*fd.get(names::history_result(undo_id)));
  EXPECT_EQ(undone["outcome"]["receipt"]["compensates"], intent_id.to_string());
  // No result exists for an intent that was never sent.
  EXPECT_EQ(fd.get(names::history_result(random_uuid())).error(), ENODATA);
  // A document without the intent fields is refused as invalid.
  EXPECT_EQ(fd.set(std::string(names::kHistoryRestore), "{}"), EINVAL);
}

using RecordIndex = MountedTest;

/// The generation of a root in v3 mode: a digest over the root path and the manifest value.
std::string generation(const std::filesystem::path& root) {
  // A missing manifest is hashed as an empty string.
  auto manifest = testing::get(root, "user.vask.record-index.v3").value_or("");
  // Encodes n as 8 big-endian bytes; for example 258 becomes six zero bytes, then 0x01, then 0x02.
  auto be64 = [](std::uint64_t n) {
    std::string out;
    for (int shift = 56; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((n >> shift) & 0xFF));
    return out;
  };
  // Each value is preceded by its length so that the two parts cannot run together: a domain
  // label, the root path, a second label, then the manifest.
  std::string input = "vask.files.record-index-root-generation.v2\\0" + be64(root.string().size()) +
                      root.string() + "opaque-v3\\0" + be64(manifest.size()) + manifest;
  // The generation is the hex form of the SHA-256 of that input.
  return digest_hex(sha256(input));
}

/// Every record of the v3 index, following the cursors from the manifest.
std::vector<json> v3_records(const std::filesystem::path& root) {
  auto manifest = json::parse(*testing::get(root, "user.vask.record-index.v3"));
  EXPECT_EQ(manifest["schema_version"], 3);
  // At most 32 records per page.
  EXPECT_EQ(manifest["page_entries"], 32);
  auto revision = manifest["revision"].get<std::string>();
  // The revision must be 64 characters long; it also selects which pages are read.
  EXPECT_EQ(revision.size(), 64u);
  std::vector<json> out;
  // Walks from the manifest's initial cursor until a page has no next_cursor.
  std::optional<Uuid> cursor = Uuid::parse(manifest["initial_cursor"].get<std::string>());
  while (cursor) {
    // The page's attribute name combines the revision and the cursor.
    auto page = json::parse(*testing::get(root, names::record_index_v3_page(revision, *cursor)));
    EXPECT_EQ(page["revision"], revision);
    EXPECT_LE(page["records"].size(), 32u);
    for (const auto& r : page["records"]) {
      if (!out.empty()) {
        // Record ids rise strictly, across page boundaries too, so no record appears twice.
        EXPECT_LT(out.back()["record_id"].get<std::string>(), r["record_id"].get<std::string>());
      }
      out.push_back(r);
    }
    cursor = page.contains("next_cursor") ? Uuid::parse(page["next_cursor"].get<std::string>())
                                          : std::nullopt;
  }
  return out;
}

TEST_F(RecordIndex, V3PagesListEveryRecordAndTheGenerationFollowsChanges) {
  mount();
  // 40 files plus a folder plus the root make 42 records, which fill two pages (32 and 10).
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(write_through(ws().path("file-" + std::to_string(i) + ".txt"), "x"));
  std::filesystem::create_directory(ws().path("Folder"));
  auto records = v3_records(ws().root());
  ASSERT_EQ(records.size(), 42u) << "the root, 40 files and a folder";
  auto file = std::find_if(records.begin(), records.end(),
                           [](const json& r) { return r["path"] == "/file-7.txt"; });
  ASSERT_NE(file, records.end());
  EXPECT_EQ((*file)["record_id"], model::read_record_id(ws().path("file-7.txt"))->to_string());
  EXPECT_EQ((*file)["is_dir"], false);

  auto before = generation(ws().root());
  // Reading the generation twice without any change gives the same value.
  EXPECT_EQ(generation(ws().root()), before) << "stable while nothing changes";
  // A rename changes the manifest and with it the generation.
  std::filesystem::rename(ws().path("file-7.txt"), ws().path("Folder/file-7.txt"));
  auto renamed = generation(ws().root());
  EXPECT_NE(renamed, before);
  ASSERT_TRUE(write_through(ws().path("new.txt"), "x"));
  // Creating a file changes the generation again.
  EXPECT_NE(generation(ws().root()), renamed);
  // The new file is the 43rd record.
  EXPECT_EQ(v3_records(ws().root()).size(), 43u);
}

TEST_F(RecordIndex, OlderFormatsAreSelectable) {
  // Selects the v2 index format for this mount.
  mount({.record_index = RecordIndexMode::V2});
  // 33 files plus the root make 34 records: one full page of 32, then 2.
  for (int i = 0; i < 33; ++i)
    ASSERT_TRUE(write_through(ws().path(std::to_string(i)), "x"));
  // With v2 selected, the v3 manifest is absent.
  EXPECT_EQ(testing::get(ws().root(), "user.vask.record-index.v3").error(), ENODATA);
  auto manifest = json::parse(*testing::get(ws().root(), "user.vask.record-index.v2"));
  EXPECT_EQ(manifest["records"], 34);
  auto revision = manifest["revision"].get<std::string>();
  // v2 pages are addressed by revision and numeric offset, starting at 0.
  auto first = json::parse(*testing::get(ws().root(), names::record_index_v2_page(revision, 0)));
  EXPECT_EQ(first["offset"], 0);
  EXPECT_EQ(first["records"].size(), 32u);
  // The first page's next_offset leads to the remaining two records.
  auto second = json::parse(
      *testing::get(ws().root(), names::record_index_v2_page(revision, first["next_offset"])));
  EXPECT_EQ(second["records"].size(), 2u);
  // The last page carries no next_offset.
  EXPECT_FALSE(second.contains("next_offset"));
  // Drops the v2 mount before mounting again in v1 mode.
  ws_.reset();

  mount({.record_index = RecordIndexMode::V1});
  auto v1 = json::parse(*testing::get(ws().root(), "user.vask.record-index"));
  EXPECT_EQ(v1["schema_version"], 1);
  // The v1 index is a single document that says whether it was cut short.
  EXPECT_EQ(v1["truncated"], false);
  EXPECT_EQ(v1["records"].size(), 1u);
  // The fresh mount holds only the root's record, with path "/".
  EXPECT_EQ(v1["records"][0]["path"], "/");
}

}  // namespace
}  // namespace workspace_sim
