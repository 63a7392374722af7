#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collab_types/history_projection.h"
#include "collab_types/keys.h"
#include "collab_types/uuid.h"

/// The records of the history transport: what the workspace filesystem answers on reads of the
/// history query attributes and in the checked restore exchange ("user.nox.history-review",
/// "-restore", "-result.<intent id>"), and the restore intent the program writes. Reading is
/// strict: objects only, unknown or repeated keys refuse a record, every key of a variant is
/// required and no key of another variant may appear.
namespace collab_types {

/// The answers of the transport's attributes are bounded by this many bytes.
inline constexpr std::size_t kHistoryResponseMaxBytes = 61440;
/// A content query answers the raw bytes of a version, at most this many.
inline constexpr std::size_t kHistoryContentMaxBytes = 49152;
/// The restore intent written to "user.nox.history-restore".
inline constexpr std::size_t kRestoreIntentMaxBytes = 1024;

/// Why a history read failed. JSON: the enumerator's name.
enum class FileHistoryReadErrorV1 : std::uint8_t {
  Stale,
  NotVisible,
  MissingVersion,
  InvalidRequest,
  Unavailable,
  TooLarge,
  NoContent
};
std::string_view to_json_name(FileHistoryReadErrorV1 error);

/// A version as the transport lists it: the keys of the projection's versions.
using FileVersionV1 = HistoryVersion;

/// Which history an answer describes: the workspace, this mount of it, the record and the
/// heads it was read at.
struct FileHistoryReadScopeV1 {
  Uuid workspace_id;
  Uuid mount_lifetime;
  Uuid record_id;
  std::vector<Uuid> frontier;
  friend bool operator==(const FileHistoryReadScopeV1&, const FileHistoryReadScopeV1&) = default;
};

/// One page of versions, newest first; `next_after` names the last version listed when older
/// ones follow.
struct FileHistoryPageV1 {
  FileHistoryReadScopeV1 scope;
  std::vector<FileVersionV1> versions;
  std::uint64_t total_versions = 0;
  std::vector<Uuid> heads;
  std::uint64_t current_revision = 0;
  std::optional<Uuid> next_after;
  friend bool operator==(const FileHistoryPageV1&, const FileHistoryPageV1&) = default;
};

/// One version read by id.
struct FileHistoryVersionV1 {
  FileHistoryReadScopeV1 scope;
  FileVersionV1 version;
  friend bool operator==(const FileHistoryVersionV1&, const FileHistoryVersionV1&) = default;
};

/// JSON: an object tagged by "kind": "Page" or "Version".
using FileHistoryReadValueV1 = std::variant<FileHistoryPageV1, FileHistoryVersionV1>;

/// JSON: {"schema_version": n, "result": {"Ok": value} | {"Err": error name}}.
struct FileHistoryReadResponseV1 {
  std::uint16_t schema_version = 0;
  std::expected<FileHistoryReadValueV1, FileHistoryReadErrorV1> result =
      std::unexpected(FileHistoryReadErrorV1::Unavailable);
  friend bool operator==(const FileHistoryReadResponseV1&,
                         const FileHistoryReadResponseV1&) = default;
};

/// What a checked restore is checked against: the history as the user saw it.
struct FileRestoreReviewV1 {
  std::uint16_t schema_version = 0;
  Uuid workspace_id;
  Uuid mount_lifetime;
  Uuid record_id;
  std::vector<Uuid> frontier;

  /// Schema 1 with none of the three ids nil: only such a review may be acted on.
  bool is_complete() const;
  friend bool operator==(const FileRestoreReviewV1&, const FileRestoreReviewV1&) = default;
};

struct FileRestorePriorReferenceV1 {
  std::uint64_t observed_revision = 0;
  std::optional<Digest> legacy_content_representative;
  friend bool operator==(const FileRestorePriorReferenceV1&,
                         const FileRestorePriorReferenceV1&) = default;
};

/// The filesystem's record of a restore it carried out.
struct FileRestoreReceiptV1 {
  std::uint16_t schema_version = 0;
  Uuid intent_id;
  Uuid workspace_id;
  Uuid mount_lifetime;
  Uuid record_id;
  Uuid selected_version;
  std::uint64_t prior_revision = 0;
  FileRestorePriorReferenceV1 prior_reference;
  std::uint64_t restored_revision = 0;
  /// The restore (for an undo) or undo (for a redo) that this one compensates.
  std::optional<Uuid> compensates;
  friend bool operator==(const FileRestoreReceiptV1&, const FileRestoreReceiptV1&) = default;
};

// The outcomes of a checked restore, tagged by "outcome" in JSON.
namespace checked {
struct Applied {
  FileRestoreReceiptV1 receipt;
  friend bool operator==(const Applied&, const Applied&) = default;
};
/// The intent was seen before, or changed nothing.
struct Unchanged {
  Uuid intent_id;
  FileRestoreReviewV1 review;
  friend bool operator==(const Unchanged&, const Unchanged&) = default;
};
/// Recorded, and carried out once the filesystem recovers.
struct RecoveryPending {
  Uuid intent_id;
  friend bool operator==(const RecoveryPending&, const RecoveryPending&) = default;
};
struct ReviewRequired {
  friend bool operator==(const ReviewRequired&, const ReviewRequired&) = default;
};
struct NotVisible {
  friend bool operator==(const NotVisible&, const NotVisible&) = default;
};
struct ReadOnly {
  friend bool operator==(const ReadOnly&, const ReadOnly&) = default;
};
struct PendingWrites {
  friend bool operator==(const PendingWrites&, const PendingWrites&) = default;
};
struct UnsupportedOwner {
  std::string mapping;
  friend bool operator==(const UnsupportedOwner&, const UnsupportedOwner&) = default;
};
struct Unavailable {
  friend bool operator==(const Unavailable&, const Unavailable&) = default;
};
struct InvalidRequest {
  friend bool operator==(const InvalidRequest&, const InvalidRequest&) = default;
};
}  // namespace checked

using CheckedHistoryOutcomeV1 =
    std::variant<checked::Applied, checked::Unchanged, checked::RecoveryPending,
                 checked::ReviewRequired, checked::NotVisible, checked::ReadOnly,
                 checked::PendingWrites, checked::UnsupportedOwner, checked::Unavailable,
                 checked::InvalidRequest>;
/// "applied", "unchanged", … "invalid_request": the JSON tag of an outcome.
std::string_view outcome_name(const CheckedHistoryOutcomeV1& outcome);

/// JSON: {"schema_version": n, "result": {"Ok": review} | {"Err": outcome}}.
struct CheckedHistoryReviewResponseV1 {
  std::uint16_t schema_version = 0;
  std::expected<FileRestoreReviewV1, CheckedHistoryOutcomeV1> result =
      std::unexpected(checked::Unavailable{});
  friend bool operator==(const CheckedHistoryReviewResponseV1&,
                         const CheckedHistoryReviewResponseV1&) = default;
};

/// JSON: {"schema_version": n, "outcome": outcome}.
struct CheckedHistoryResponseV1 {
  std::uint16_t schema_version = 0;
  CheckedHistoryOutcomeV1 outcome = checked::Unavailable{};
  friend bool operator==(const CheckedHistoryResponseV1&,
                         const CheckedHistoryResponseV1&) = default;
};

/// What a restore intent asks for: a version put back, a restore undone, an undo redone. The
/// target is the version, the restore intent or the undo intent.
struct RestoreOperationV1 {
  enum class Kind : std::uint8_t { Restore, Undo, Redo };
  Kind kind = Kind::Restore;
  Uuid target;
  friend bool operator==(const RestoreOperationV1&, const RestoreOperationV1&) = default;
};

struct FileRestoreIntentV1 {
  std::uint16_t schema_version = 1;
  Uuid intent_id;
  FileRestoreReviewV1 review;
  RestoreOperationV1 operation;

  /// Schema 1, a complete review and no nil intent or operation id.
  bool is_complete() const;
  friend bool operator==(const FileRestoreIntentV1&, const FileRestoreIntentV1&) = default;
};

/// The intent as written to "user.nox.history-restore": compact JSON, keys in the order
/// schema_version, intent_id, review, operation; ids hyphenated in lower case.
std::string encode_restore_intent(const FileRestoreIntentV1& intent);

// Strict reading. None for anything above kHistoryResponseMaxBytes (checked before parsing),
// any syntax error or any shape other than the record's. The schema versions are returned as
// read; the transport judges them.
std::optional<FileHistoryReadResponseV1> parse_history_read_response(std::string_view json);
std::optional<CheckedHistoryReviewResponseV1> parse_history_review_response(std::string_view json);
std::optional<CheckedHistoryResponseV1> parse_history_restore_response(std::string_view json);

}  // namespace collab_types
