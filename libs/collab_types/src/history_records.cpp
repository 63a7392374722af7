/*
 * Reads and writes the JSON messages of the file-history transport: responses to history reads,
 * restore-review responses, restore responses, and the restore intents sent out. Each response is
 * read by a tree of small readers built on read_record, all routed through read_object, so every
 * level must be an object and unknown keys are refused. Tagged variants (a read value's kind, an
 * outcome's tag) are read as one flat object and then checked against the exact key set their tag
 * allows. Results are {"Ok": …} or {"Err": …}. The encoders build intent text by concatenating ids
 * and fixed names.
 */
#include "collab_types/history_records.h"

#include <array>

#include "collab_types/detail/record_reader.h"

namespace collab_types {
namespace {

using detail::FieldNames;
using detail::JsonCursor;
using detail::required_fields;

// Positions follow FileHistoryReadErrorV1's numeric values both when reading and in to_json_name,
// so the order must follow the enum.
constexpr FieldNames<7> kReadErrorNames{"Stale",          "NotVisible",  "MissingVersion",
                                        "InvalidRequest", "Unavailable", "TooLarge",
                                        "NoContent"};
// Each name's position is its alternative's index in CheckedHistoryOutcomeV1. outcome_name looks
// names up by variant index, and outcome_of builds alternatives by the same index.
constexpr FieldNames<10> kOutcomeNames{
    "applied",   "unchanged",      "recovery_pending",  "review_required", "not_visible",
    "read_only", "pending_writes", "unsupported_owner", "unavailable",     "invalid_request"};
// Only the counts are compared; the order of names against the alternatives is not.
static_assert(kOutcomeNames.size() == std::variant_size_v<CheckedHistoryOutcomeV1>);

/// Every record of the transport is an object; the array form of other records is not taken.
template <std::size_t N, class ReadField>
bool read_object(JsonCursor& c, const FieldNames<N>& names, std::uint32_t required,
                 ReadField&& read_field) {
  return detail::read_record(c, names, required, std::forward<ReadField>(read_field),
                             detail::UnknownKeys::Refuse, detail::RecordForms::ObjectOnly);
}

bool read_uuid_list(JsonCursor& c, std::vector<Uuid>& out) {
  return detail::read_array(c, out, detail::read_uuid);
}

bool read_scope(JsonCursor& c, FileHistoryReadScopeV1& out) {
  static constexpr FieldNames<4> kFields{"workspace_id", "mount_lifetime", "record_id", "frontier"};
  // All four scope keys are required.
  return read_object(c, kFields, required_fields({0, 1, 2, 3}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_uuid(c, out.workspace_id);
      case 1:
        return detail::read_uuid(c, out.mount_lifetime);
      case 2:
        return detail::read_uuid(c, out.record_id);
      default:
        return read_uuid_list(c, out.frontier);
    }
  });
}

/// {"kind": "Page", …the page's keys} or {"kind": "Version", "scope", "version"}.
bool read_value(JsonCursor& c, FileHistoryReadValueV1& out) {
  static constexpr FieldNames<8> kFields{"kind",           "scope",  "versions",
                                         "total_versions", "heads",  "current_revision",
                                         "next_after",     "version"};
  static constexpr FieldNames<2> kKinds{"Page", "Version"};
  // Both key sets below include "kind", so a document without it fails rather than taking this
  // default.
  enum Kind : std::uint8_t { Page, Version } kind = Page;
  FileHistoryPageV1 page;
  FileVersionV1 version;
  const auto given = detail::read_tagged_object(c, kFields, [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_enum(c, kKinds, kind);
      case 1:
        // The scope is read into page.scope for both kinds and is moved into the version result
        // when the kind is Version.
        return read_scope(c, page.scope);
      case 2:
        return detail::read_array(c, page.versions, detail::read_history_version);
      case 3:
        return detail::read_u64(c, page.total_versions);
      case 4:
        return read_uuid_list(c, page.heads);
      case 5:
        return detail::read_u64(c, page.current_revision);
      case 6:
        return detail::read_optional(c, page.next_after, detail::read_uuid);
      default:
        return detail::read_history_version(c, version);
    }
  });
  if (!given) return false;
  if (kind == Version) {
    // A Version value carries only kind, scope and version; any page key alongside them fails.
    if (*given != required_fields({0, 1, 7})) return false;
    out = FileHistoryVersionV1{std::move(page.scope), std::move(version)};
    return true;
  }
  // A Page needs every page key, including next_after, whose value is optional. A "version" key
  // alongside them fails.
  if (*given != required_fields({0, 1, 2, 3, 4, 5, 6})) return false;
  out = std::move(page);
  return true;
}

bool read_review(JsonCursor& c, FileRestoreReviewV1& out) {
  static constexpr FieldNames<5> kFields{"schema_version", "workspace_id", "mount_lifetime",
                                         "record_id", "frontier"};
  return read_object(c, kFields, required_fields({0, 1, 2, 3, 4}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_uint(c, out.schema_version);
      case 1:
        return detail::read_uuid(c, out.workspace_id);
      case 2:
        return detail::read_uuid(c, out.mount_lifetime);
      case 3:
        return detail::read_uuid(c, out.record_id);
      default:
        return read_uuid_list(c, out.frontier);
    }
  });
}

bool read_prior_reference(JsonCursor& c, FileRestorePriorReferenceV1& out) {
  static constexpr FieldNames<2> kFields{"observed_revision", "legacy_content_representative"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    if (field == 0) return detail::read_u64(c, out.observed_revision);
    return detail::read_optional(c, out.legacy_content_representative, detail::read_bytes32);
  });
}

bool read_receipt(JsonCursor& c, FileRestoreReceiptV1& out) {
  static constexpr FieldNames<10> kFields{
      "schema_version",   "intent_id",      "workspace_id",    "mount_lifetime",    "record_id",
      "selected_version", "prior_revision", "prior_reference", "restored_revision", "compensates"};
  // Fields 1 to 5 are all ids, so they are read through this table; for example, field 3 fills
  // ids[2], mount_lifetime.
  Uuid* const ids[] = {&out.intent_id, &out.workspace_id, &out.mount_lifetime, &out.record_id,
                       &out.selected_version};
  // All ten keys are required; compensates must appear even though its value is optional.
  return read_object(c, kFields, required_fields({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                     [&](std::size_t field) {
                       if (field >= 1 && field <= 5) return detail::read_uuid(c, *ids[field - 1]);
                       switch (field) {
                         case 0:
                           return detail::read_uint(c, out.schema_version);
                         case 6:
                           return detail::read_u64(c, out.prior_revision);
                         case 7:
                           return read_prior_reference(c, out.prior_reference);
                         case 8:
                           return detail::read_u64(c, out.restored_revision);
                         default:
                           return detail::read_optional(c, out.compensates, detail::read_uuid);
                       }
                     });
}

/// The fields an outcome of each tag carries, by index into the outcome's field names.
constexpr std::array<std::uint32_t, 10> kOutcomeFields = {
    required_fields({0, 1}), required_fields({0, 2, 3}), required_fields({0, 2}),
    required_fields({0}),    required_fields({0}),       required_fields({0}),
    required_fields({0}),    required_fields({0, 4}),    required_fields({0}),
    required_fields({0})};

// Builds the alternative for a tag from the parts read_outcome collected. The tag is the name's
// index in kOutcomeNames, so case n must produce alternative n. Parts that a tag does not use are
// dropped.
CheckedHistoryOutcomeV1 outcome_of(std::size_t tag, checked::Applied applied,
                                   checked::Unchanged unchanged, Uuid intent_id,
                                   std::string mapping) {
  switch (tag) {
    case 0:
      return applied;
    case 1:
      return unchanged;
    case 2:
      return checked::RecoveryPending{intent_id};
    case 3:
      return checked::ReviewRequired{};
    case 4:
      return checked::NotVisible{};
    case 5:
      return checked::ReadOnly{};
    case 6:
      return checked::PendingWrites{};
    case 7:
      return checked::UnsupportedOwner{std::move(mapping)};
    case 8:
      return checked::Unavailable{};
    default:
      return checked::InvalidRequest{};
  }
}

bool read_outcome(JsonCursor& c, CheckedHistoryOutcomeV1& out) {
  static constexpr FieldNames<5> kFields{"outcome", "receipt", "intent_id", "review", "mapping"};
  // tag starts at 0, but every set in kOutcomeFields includes "outcome", so a missing tag fails
  // the check below.
  std::uint8_t tag = 0;
  checked::Applied applied;
  checked::Unchanged unchanged;
  std::string mapping;
  const auto given = detail::read_tagged_object(c, kFields, [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_enum(c, kOutcomeNames, tag);
      case 1:
        return read_receipt(c, applied.receipt);
      case 2:
        return detail::read_uuid(c, unchanged.intent_id);
      case 3:
        return read_review(c, unchanged.review);
      default:
        return c.read_string(mapping);
    }
  });
  // The keys given must equal the tag's set exactly. "applied" needs receipt; "unchanged" needs
  // intent_id and review; "recovery_pending" needs intent_id; "unsupported_owner" needs mapping;
  // every other tag allows no key but "outcome".
  if (!given || *given != kOutcomeFields[tag]) return false;
  // One intent_id key serves both Unchanged and RecoveryPending, so the value read into unchanged
  // is passed for both.
  out = outcome_of(tag, std::move(applied), unchanged, unchanged.intent_id, std::move(mapping));
  return true;
}

/// {"Ok": ok} or {"Err": err}: exactly one of the two keys.
template <class T, class E, class ReadOk, class ReadErr>
bool read_result(JsonCursor& c, std::expected<T, E>& out, ReadOk&& read_ok, ReadErr&& read_err) {
  static constexpr FieldNames<2> kFields{"Ok", "Err"};
  std::uint32_t given = 0;
  // With an empty required set, the object may hold either key; `given` records which keys
  // appeared.
  const bool ok = read_object(c, kFields, 0, [&](std::size_t field) {
    given |= 1u << field;
    if (field == 0) {
      T value{};
      // Each value is built fresh, so `out` changes only after its reader succeeds.
      if (!read_ok(c, value)) return false;
      out = std::move(value);
      return true;
    }
    E error{};
    if (!read_err(c, error)) return false;
    out = std::unexpected(std::move(error));
    return true;
  });
  // Exactly one key is allowed. {} gives 0 and both keys give 3, and both fail even though `out`
  // may already hold a value.
  return ok && (given == 1u || given == 2u);
}

bool read_error_name(JsonCursor& c, FileHistoryReadErrorV1& out) {
  return detail::read_enum(c, kReadErrorNames, out);
}

bool read_read_response(JsonCursor& c, FileHistoryReadResponseV1& out) {
  static constexpr FieldNames<2> kFields{"schema_version", "result"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    if (field == 0) return detail::read_uint(c, out.schema_version);
    // A read yields a page or version value on Ok and one error name on Err.
    return read_result(c, out.result, read_value, read_error_name);
  });
}

bool read_review_response(JsonCursor& c, CheckedHistoryReviewResponseV1& out) {
  static constexpr FieldNames<2> kFields{"schema_version", "result"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    if (field == 0) return detail::read_uint(c, out.schema_version);
    // A review response carries a review on Ok and, on Err, an outcome in the same form as a
    // restore response.
    return read_result(c, out.result, read_review, read_outcome);
  });
}

bool read_restore_response(JsonCursor& c, CheckedHistoryResponseV1& out) {
  static constexpr FieldNames<2> kFields{"schema_version", "outcome"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    if (field == 0) return detail::read_uint(c, out.schema_version);
    return read_outcome(c, out.outcome);
  });
}

// Writes "key":"value" without escaping; every caller here passes fixed keys and UUID text or
// fixed names.
void append_quoted(std::string& out, std::string_view key, std::string_view value) {
  out += '"';
  out += key;
  out += "\":\"";
  out += value;
  out += '"';
}

std::string encode_review(const FileRestoreReviewV1& review) {
  // schema_version is written as stored and not checked here; is_complete checks it.
  std::string out = "{\"schema_version\":" + std::to_string(review.schema_version) + ",";
  append_quoted(out, "workspace_id", review.workspace_id.to_string());
  out += ',';
  append_quoted(out, "mount_lifetime", review.mount_lifetime.to_string());
  out += ',';
  append_quoted(out, "record_id", review.record_id.to_string());
  out += ",\"frontier\":[";
  // Frontier ids are joined with commas: [] for none, ["a","b"] for two.
  for (std::size_t i = 0; i < review.frontier.size(); ++i) {
    if (i > 0) out += ',';
    out += '"' + review.frontier[i].to_string() + '"';
  }
  return out + "]}";
}

std::string encode_operation(const RestoreOperationV1& operation) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kForms = {{
      {"restore", "version_id"},
      {"undo", "restore_intent"},
      {"redo", "undo_intent"},
  }};
  // kind indexes kForms, so the operation kinds must be in restore, undo, redo order. For example,
  // undo with target T gives {"operation":"undo","restore_intent":"T"}.
  const auto& [name, key] = kForms[static_cast<std::size_t>(operation.kind)];
  std::string out = "{";
  append_quoted(out, "operation", name);
  out += ',';
  append_quoted(out, key, operation.target.to_string());
  return out + "}";
}

}  // namespace

std::string_view to_json_name(FileHistoryReadErrorV1 error) {
  return kReadErrorNames[static_cast<std::size_t>(error)];
}

std::string_view outcome_name(const CheckedHistoryOutcomeV1& outcome) {
  // The static_assert keeps every variant index inside the table.
  return kOutcomeNames[outcome.index()];
}

// The frontier is not checked, so an empty frontier still counts as complete.
bool FileRestoreReviewV1::is_complete() const {
  return schema_version == 1 && !workspace_id.is_nil() && !mount_lifetime.is_nil() &&
         !record_id.is_nil();
}

// Requires schema 1, a non-nil intent id and target, and a complete review.
bool FileRestoreIntentV1::is_complete() const {
  return schema_version == 1 && !intent_id.is_nil() && review.is_complete() &&
         !operation.target.is_nil();
}

// Nests the encoded review and operation as objects; it does not call is_complete first.
std::string encode_restore_intent(const FileRestoreIntentV1& intent) {
  std::string out = "{\"schema_version\":" + std::to_string(intent.schema_version) + ",";
  append_quoted(out, "intent_id", intent.intent_id.to_string());
  out += ",\"review\":" + encode_review(intent.review);
  out += ",\"operation\":" + encode_operation(intent.operation);
  return out + "}";
}

// All three response parsers share kHistoryResponseMaxBytes as their byte bound.
std::optional<FileHistoryReadResponseV1> parse_history_read_response(std::string_view json) {
  return detail::parse_document<FileHistoryReadResponseV1>(json, kHistoryResponseMaxBytes,
                                                           read_read_response);
}

std::optional<CheckedHistoryReviewResponseV1> parse_history_review_response(std::string_view json) {
  return detail::parse_document<CheckedHistoryReviewResponseV1>(json, kHistoryResponseMaxBytes,
                                                                read_review_response);
}

std::optional<CheckedHistoryResponseV1> parse_history_restore_response(std::string_view json) {
  return detail::parse_document<CheckedHistoryResponseV1>(json, kHistoryResponseMaxBytes,
                                                          read_restore_response);
}

}  // namespace collab_types
