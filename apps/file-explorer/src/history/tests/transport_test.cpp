// The transport over a plain file on tmpfs, where the test writes the filesystem's answers as
// ordinary attributes (tmpfs keeps up to 64 KiB per value, enough for every bound here), and
// the error mappings by number.
#include "history/history_transport.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstring>

#include <collab_types/attribute_names.h>

#include <cerrno>
#include <string>
#include <vector>

#include "collab_types/history_samples.h"
#include "temp_folder.h"

namespace files::history {
namespace {

using namespace collab_types;
using namespace collab_types::testing;
namespace names = attribute_names;

// The first page of 16 versions. Its xattr_name is the attribute the transport reads, and the
// tests write that attribute directly.
const FileHistoryReadQueryV1 kFirstPage{HistoryPageQuery{std::nullopt, 16}};

// Each test gets a fresh file holding "x" in a temporary folder on /dev/shm. Attributes written
// with set are exactly what the transport reads back.
class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.file("notes.txt", "x");
    transport_ = XattrHistoryTransport::open(file_);
    ASSERT_TRUE(transport_);
  }
  // A failing ASSERT here returns from this helper only, not from the calling test. The strerror
  // text explains a refusal such as a value above tmpfs's limit.
  void set(const std::string& name, const std::string& value) {
    ASSERT_EQ(::setxattr(file_.c_str(), name.c_str(), value.data(), value.size(), 0), 0)
        << name << ": " << std::strerror(errno);
  }
  bool has(const std::string& name) const {
    // getxattr with a null buffer and size 0 asks only for the value's length, so any non-negative
    // result means the attribute exists.
    return ::getxattr(file_.c_str(), name.c_str(), nullptr, 0) >= 0;
  }
  // Turns sample version id n from the shared samples into a Uuid.
  static Uuid id(int n) { return *Uuid::parse(version_id(n)); }

  files::testing::TempFolder dir_{"/dev/shm"};
  std::filesystem::path file_;
  std::shared_ptr<XattrHistoryTransport> transport_;
};

TEST_F(TransportTest, AHistoryResponseIsParsedUpToItsBoundAndRefusedAboveIt) {
  const std::string doc = read_response_json(ok_json(page_value_json()));
  set(kFirstPage.xattr_name(), padded_to(doc, kHistoryResponseMaxBytes));
  auto read = transport_->read_history(kFirstPage);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(std::get<FileHistoryPageV1>(*read->result).versions.size(), 3u);

  set(kFirstPage.xattr_name(), padded_to(doc, kHistoryResponseMaxBytes + 1));
  // One byte over the bound is already refused.
  EXPECT_EQ(transport_->read_history(kFirstPage), std::unexpected(ReadError::TooLarge));
  set(kFirstPage.xattr_name(), padded_to(doc, 65536));
  EXPECT_EQ(transport_->read_history(kFirstPage), std::unexpected(ReadError::TooLarge))
      << "a value larger than the buffer (ERANGE) is too large too";
}

TEST_F(TransportTest, AHistoryResponseThatIsNotSchemaOneOrMalformedIsAnInvalidRequest) {
  set(kFirstPage.xattr_name(), read_response_json(ok_json(page_value_json()), 2));
  EXPECT_EQ(transport_->read_history(kFirstPage), std::unexpected(ReadError::InvalidRequest));
  set(kFirstPage.xattr_name(), "{\"schema_version\":1");
  EXPECT_EQ(transport_->read_history(kFirstPage), std::unexpected(ReadError::InvalidRequest));
  // The heads query names an attribute this test never set. getxattr fails with ENODATA, which
  // maps to MissingVersion.
  EXPECT_EQ(transport_->read_history(FileHistoryReadQueryV1{HistoryHeadsQuery{}}),
            std::unexpected(ReadError::MissingVersion))
      << "a query attribute that does not exist";
}

TEST_F(TransportTest, ContentIsReturnedUnchangedUpToItsBound) {
  const Digest hash = Digest{7};
  const FileHistoryReadQueryV1 content{HistoryContentQuery{hash, id(2)}};
  // Content is raw bytes: a leading NUL and exactly kHistoryContentMaxBytes bytes come back
  // unchanged, and one byte more is TooLarge. Version 3 names a different attribute that was never
  // written, so it is MissingVersion.
  std::string bytes(kHistoryContentMaxBytes, 'c');
  bytes[0] = '\0';
  set(content.xattr_name(), bytes);
  EXPECT_EQ(transport_->read_content(hash, id(2)), bytes);
  set(content.xattr_name(), bytes + "c");
  EXPECT_EQ(transport_->read_content(hash, id(2)), std::unexpected(ReadError::TooLarge));
  EXPECT_EQ(transport_->read_content(hash, id(3)), std::unexpected(ReadError::MissingVersion));
}

TEST_F(TransportTest, AReviewMustBeCompleteAndSchemaOne) {
  const std::string name(names::kHistoryReview);
  // read_review reports failures as CheckedOutcomes, not ReadErrors. A missing attribute is
  // Unavailable, while a malformed review, schema 2 and an oversized value all become
  // InvalidRequest.
  EXPECT_EQ(transport_->read_review(), std::unexpected(CheckedOutcome(checked::Unavailable{})))
      << "no review attribute";
  set(name, read_response_json(ok_json(review_json())));
  ASSERT_TRUE(transport_->read_review().has_value());
  set(name, read_response_json(ok_json(review_json("00000000-0000-0000-0000-000000000000"))));
  EXPECT_EQ(transport_->read_review(), std::unexpected(CheckedOutcome(checked::InvalidRequest{})));
  set(name, read_response_json(ok_json(review_json()), 2));
  EXPECT_EQ(transport_->read_review(), std::unexpected(CheckedOutcome(checked::InvalidRequest{})));
  set(name, padded_to(read_response_json(ok_json(review_json())), kHistoryResponseMaxBytes + 1));
  EXPECT_EQ(transport_->read_review(), std::unexpected(CheckedOutcome(checked::InvalidRequest{})));
  set(name, read_response_json(R"({"Err":{"outcome":"pending_writes"}})"));
  EXPECT_EQ(transport_->read_review(), std::unexpected(CheckedOutcome(checked::PendingWrites{})));
}

// Checks run before anything is written. For both incomplete intents below, the restore attribute
// must still be absent afterwards.
TEST_F(TransportTest, AnIncompleteIntentIsRefusedAndNothingIsWritten) {
  FileRestoreIntentV1 intent;
  intent.intent_id = id(700);
  intent.review =
      *parse_history_review_response(
           read_response_json(ok_json(review_json("00000000-0000-0000-0000-000000000000"))))
           ->result;
  intent.operation = {RestoreOperationV1::Kind::Restore, id(1)};
  EXPECT_EQ(transport_->submit_restore(intent), CheckedOutcome(checked::InvalidRequest{}));
  EXPECT_FALSE(has(std::string(names::kHistoryRestore)));

  // The review is repaired, but intent_id is now a default-constructed Uuid. That intent is
  // refused the same way, so a usable intent id is required as well.
  intent.review.record_id = id(5);
  intent.intent_id = Uuid{};
  EXPECT_EQ(transport_->submit_restore(intent), CheckedOutcome(checked::InvalidRequest{}));
  EXPECT_FALSE(has(std::string(names::kHistoryRestore)));
}

TEST_F(TransportTest, AWrittenIntentIsAnsweredByItsResultAttribute) {
  FileRestoreIntentV1 intent;
  intent.intent_id = id(700);
  intent.review =
      *parse_history_review_response(read_response_json(ok_json(review_json())))->result;
  intent.operation = {RestoreOperationV1::Kind::Restore, id(1)};
  // tmpfs stores the intent and answers nothing: a missing result is "unavailable".
  EXPECT_EQ(transport_->submit_restore(intent), CheckedOutcome(checked::Unavailable{}));
  // If the encoded intent outgrew 1024 bytes, getxattr would fail with ERANGE and the ASSERT below
  // would stop the test. The stored bytes must match encode_restore_intent exactly.
  char written[1024];
  const ssize_t n =
      ::getxattr(file_.c_str(), names::kHistoryRestore.data(), written, sizeof written);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(written, static_cast<std::size_t>(n)), encode_restore_intent(intent));

  // The result attribute's name is derived from the intent id. Once a response is written there,
  // resubmitting the same intent reads it and reports Applied.
  const std::string result = names::history_result(id(700));
  set(result, restore_response_json(R"({"outcome":"applied","receipt":)" + receipt_json() + "}"));
  EXPECT_TRUE(std::holds_alternative<checked::Applied>(transport_->submit_restore(intent)));
  set(result, restore_response_json(R"({"outcome":"read_only"})", 2));
  // A result with schema 2, or one over the size bound, reads as Unavailable rather than
  // InvalidRequest.
  EXPECT_EQ(transport_->read_restore_result(id(700)), CheckedOutcome(checked::Unavailable{}));
  set(result,
      padded_to(restore_response_json(R"({"outcome":"read_only"})"), kHistoryResponseMaxBytes + 1));
  EXPECT_EQ(transport_->read_restore_result(id(700)), CheckedOutcome(checked::Unavailable{}));
}

// One errno, the ReadError it becomes for reads, and the name of its checked outcome for restores.
struct ErrnoCase {
  int error;
  ReadError read;
  std::string_view checked;
};

// Numbers can share a read kind but differ as outcomes. EPERM, ENOENT and EACCES are all
// NotVisible when reading, yet EPERM and EACCES are read_only for a restore while ENOENT is
// not_visible. EIO and 0 both fall to Unavailable.
const std::vector<ErrnoCase> kErrnoCases = {
    {EBUSY, ReadError::Stale, "review_required"},
    {EPERM, ReadError::NotVisible, "read_only"},
    {ENOENT, ReadError::NotVisible, "not_visible"},
    {EACCES, ReadError::NotVisible, "read_only"},
    {ENODATA, ReadError::MissingVersion, "unavailable"},
    {EINVAL, ReadError::InvalidRequest, "invalid_request"},
    {E2BIG, ReadError::TooLarge, "unavailable"},
    {EROFS, ReadError::Unavailable, "read_only"},
    {EAGAIN, ReadError::Unavailable, "pending_writes"},
    {EOPNOTSUPP, ReadError::Unavailable, "unsupported_owner"},
    {EIO, ReadError::Unavailable, "unavailable"},
    {0, ReadError::Unavailable, "unavailable"},
};

TEST(TransportErrorsTest, EveryErrorNumberMapsToItsKindAndOutcome) {
  for (const ErrnoCase& c : kErrnoCases) {
    EXPECT_EQ(read_error_of(c.error), c.read) << c.error;
    EXPECT_EQ(outcome_name(checked_outcome_of(c.error)), c.checked) << c.error;
  }
  // EOPNOTSUPP's outcome also carries a fixed explanation, which is checked word for word.
  EXPECT_EQ(std::get<checked::UnsupportedOwner>(checked_outcome_of(EOPNOTSUPP)).mapping,
            "The filesystem has no checked restore mapping for this content owner");
}

}  // namespace
}  // namespace files::history
