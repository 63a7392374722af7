/*
 * Implements the history transport over the extended attributes of one open, read-only descriptor.
 * Pages, contents, the restore review and restore results are read with `fgetxattr`, and restore
 * intents are written with `fsetxattr`. Errno values are mapped to `ReadError` for reads and to
 * `CheckedOutcome` for review and restore. Every attribute read has a size bound: a value over the
 * bound comes back as an empty optional, which each caller turns into `TooLarge` or an
 * `InvalidRequest` or `Unavailable` outcome.
 */
#include "history/history_transport.h"

#include <collab_types/attribute_names.h>
#include <fcntl.h>
#include <sys/xattr.h>

#include <cerrno>

#include "sys/system_error.h"

namespace files::history {
namespace {

namespace names = collab_types::attribute_names;
namespace checked = collab_types::checked;
using collab_types::kHistoryContentMaxBytes;
using collab_types::kHistoryResponseMaxBytes;

}  // namespace

// Permission errors and a missing file both read as not visible. Every errno without a case reads
// as unavailable.
ReadError read_error_of(int error_number) {
  switch (error_number) {
    case EBUSY:
      return ReadError::Stale;
    case EPERM:
    case ENOENT:
    case EACCES:
      return ReadError::NotVisible;
    case ENODATA:
      return ReadError::MissingVersion;
    case EINVAL:
      return ReadError::InvalidRequest;
    case E2BIG:
      return ReadError::TooLarge;
    default:
      return ReadError::Unavailable;
  }
}

// Unlike the read mapping, `EPERM` and `EACCES` here mean read-only, along with `EROFS`. `ENOENT`
// alone means not visible, and `EBUSY` asks for a new review.
CheckedOutcome checked_outcome_of(int error_number) {
  switch (error_number) {
    case EBUSY:
      return checked::ReviewRequired{};
    case ENOENT:
      return checked::NotVisible{};
    case EPERM:
    case EACCES:
    case EROFS:
      return checked::ReadOnly{};
    case EAGAIN:
      return checked::PendingWrites{};
    case EOPNOTSUPP:
      return checked::UnsupportedOwner{std::string(kUnsupportedOwnerMapping)};
    case EINVAL:
      return checked::InvalidRequest{};
    default:
      return checked::Unavailable{};
  }
}

std::shared_ptr<XattrHistoryTransport> XattrHistoryTransport::open(
    const std::filesystem::path& path) {
  // The file is opened read-only and close-on-exec. Attributes are read and set on this
  // descriptor, and a failed open returns null.
  const int fd = sys::retry_eintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return nullptr;
  return std::make_shared<XattrHistoryTransport>(sys::UniqueFd(fd));
}

std::expected<std::optional<std::string>, int> XattrHistoryTransport::read_attribute(
    const std::string& name, std::size_t bound) const {
  // The buffer is one byte larger than the bound, so that a longer value can be told apart from
  // one that fits. For example, with bound 4 the buffer has 5 bytes, and n = 5 means the value is
  // over the bound.
  std::string value(bound + 1, '\0');
  const ssize_t n = sys::retry_eintr(
      [&] { return ::fgetxattr(fd_.get(), name.c_str(), value.data(), value.size()); });
  if (n < 0) {
    // `ERANGE` means the value did not fit the buffer at all. It is reported like an over-bound
    // value rather than as an errno.
    if (errno == ERANGE) return std::optional<std::string>();
    return std::unexpected(errno);
  }
  if (static_cast<std::size_t>(n) > bound) return std::optional<std::string>();
  value.resize(static_cast<std::size_t>(n));
  return std::optional<std::string>(std::move(value));
}

std::expected<collab_types::FileHistoryReadResponseV1, ReadError>
XattrHistoryTransport::read_history(const collab_types::FileHistoryReadQueryV1& query) const {
  auto value = read_attribute(query.xattr_name(), kHistoryResponseMaxBytes);
  if (!value) return std::unexpected(read_error_of(value.error()));
  // An empty optional from `read_attribute` always means the value was over the bound.
  if (!*value) return std::unexpected(ReadError::TooLarge);
  auto response = collab_types::parse_history_read_response(**value);
  // Only schema version 1 is accepted. An unparsable response and any other version both count as
  // an invalid request.
  if (!response || response->schema_version != 1) {
    return std::unexpected(ReadError::InvalidRequest);
  }
  return std::move(*response);
}

std::expected<std::string, ReadError> XattrHistoryTransport::read_content(
    const collab_types::Digest& content_hash, const collab_types::Uuid& version) const {
  const collab_types::FileHistoryReadQueryV1 query{
      collab_types::HistoryContentQuery{content_hash, version}};
  auto value = read_attribute(query.xattr_name(), kHistoryContentMaxBytes);
  if (!value) return std::unexpected(read_error_of(value.error()));
  if (!*value) return std::unexpected(ReadError::TooLarge);
  // Content is returned as the raw attribute bytes, without parsing.
  return std::move(**value);
}

std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome>
XattrHistoryTransport::read_review() const {
  auto value = read_attribute(std::string(names::kHistoryReview), kHistoryResponseMaxBytes);
  if (!value) return std::unexpected(checked_outcome_of(value.error()));
  std::optional<collab_types::CheckedHistoryReviewResponseV1> response;
  // An over-bound review leaves `response` empty, so it fails as an invalid request just like an
  // unparsable one.
  if (*value) response = collab_types::parse_history_review_response(**value);
  if (!response || response->schema_version != 1) {
    return std::unexpected(checked::InvalidRequest{});
  }
  // A refusal reported inside the review response is passed on as that outcome unchanged.
  if (!response->result) return std::unexpected(std::move(response->result.error()));
  // A review the filesystem could never check a restore against is refused here already.
  if (!response->result->is_complete()) return std::unexpected(checked::InvalidRequest{});
  return std::move(*response->result);
}

CheckedOutcome XattrHistoryTransport::submit_restore(
    const collab_types::FileRestoreIntentV1& intent) const {
  // Incomplete or oversized intents are refused here, before anything is written to the
  // filesystem.
  if (!intent.is_complete()) return checked::InvalidRequest{};
  const std::string encoded = collab_types::encode_restore_intent(intent);
  if (encoded.size() > collab_types::kRestoreIntentMaxBytes) return checked::InvalidRequest{};
  const std::string name(names::kHistoryRestore);
  const int rc = sys::retry_eintr(
      [&] { return ::fsetxattr(fd_.get(), name.c_str(), encoded.data(), encoded.size(), 0); });
  // After a successful write, the outcome is read back from the intent's own result attribute.
  if (rc == 0) return read_restore_result(intent.intent_id);
  // The filesystem saw this intent before: it was carried out once, and stays so.
  if (errno == EALREADY) return checked::Unchanged{intent.intent_id, intent.review};
  return checked_outcome_of(errno);
}

CheckedOutcome XattrHistoryTransport::read_restore_result(
    const collab_types::Uuid& intent_id) const {
  auto value = read_attribute(names::history_result(intent_id), kHistoryResponseMaxBytes);
  if (!value) return checked_outcome_of(value.error());
  std::optional<collab_types::CheckedHistoryResponseV1> response;
  if (*value) response = collab_types::parse_history_restore_response(**value);
  // A result that is over the bound, unparsable or of another schema counts as unavailable rather
  // than invalid.
  if (!response || response->schema_version != 1) return checked::Unavailable{};
  return std::move(response->outcome);
}

}  // namespace files::history
