/*
 * Parses a share projection: a record's grants, each with a subject, permission, lifecycle flags,
 * a status and redemption counts. read_share reads the top record and hands each array element to
 * read_grant, which reads its subject through read_subject. Enumerated values are matched by
 * read_enum against fixed lists of names.
 */
#include "collab_types/share_projection.h"

#include "collab_types/detail/record_reader.h"

namespace collab_types {
namespace {

using detail::FieldNames;
using detail::JsonCursor;
using detail::read_record;
using detail::required_fields;

bool read_subject(JsonCursor& c, ShareSubject& out) {
  static constexpr FieldNames<2> kFields{"kind", "person"};
  static constexpr FieldNames<2> kKinds{"person", "bearer_link"};
  // kind starts as Person, so a subject without a "kind" key is judged as a person and then fails
  // the field check below, because bit 0 is missing.
  enum Kind : std::uint8_t { Person, BearerLink } kind = Person;
  ShareSubjectPerson person;
  // given holds the set of fields that appeared, or nothing when the object could not be read. The
  // checks below depend on the kind, so they run only after the whole object is read.
  const auto given = detail::read_tagged_object(c, kFields, [&](std::size_t field) {
    if (field == 0) return detail::read_enum(c, kKinds, kind);
    return detail::read_bytes32(c, person.person);
  });
  if (!given) return false;
  if (kind == BearerLink) {
    // A bearer link carries only "kind", so a "person" key beside it makes the subject invalid.
    if (*given != required_fields({0})) return false;
    out = ShareSubjectBearerLink{};
    return true;
  }
  // A person subject needs both keys. Its 32-byte value is copied into out only after the check
  // passes.
  if (*given != required_fields({0, 1})) return false;
  out = person;
  return true;
}

bool read_grant(JsonCursor& c, ShareGrantProjection& out) {
  static constexpr FieldNames<11> kFields{
      "grant_id", "subject",   "permission", "expires_at_ms", "revoked",        "expired",
      "used",     "exhausted", "status",     "redemptions",   "max_redemptions"};
  static constexpr FieldNames<2> kPermissions{"View", "Edit"};
  static constexpr FieldNames<4> kStatuses{"active", "expired", "revoked", "exhausted"};
  // expires_at_ms and max_redemptions (indexes 3 and 10) are the only fields not required, and
  // both are read through read_optional.
  return read_record(c, kFields, required_fields({0, 1, 2, 4, 5, 6, 7, 8, 9}),
                     [&](std::size_t field) {
                       switch (field) {
                         case 0:
                           return c.read_string(out.grant_id);
                         case 1:
                           return read_subject(c, out.subject);
                         case 2:
                           return detail::read_enum(c, kPermissions, out.permission);
                         case 3:
                           return detail::read_optional(c, out.expires_at_ms, detail::read_u64);
                         case 4:
                           return c.read_bool(out.revoked);
                         case 5:
                           return c.read_bool(out.expired);
                         case 6:
                           return c.read_bool(out.used);
                         case 7:
                           return c.read_bool(out.exhausted);
                         case 8:
                           return detail::read_enum(c, kStatuses, out.status);
                         case 9:
                           return c.read_u64(out.redemptions);
                         default:
                           return detail::read_optional(c, out.max_redemptions, detail::read_u64);
                       }
                     });
}

bool read_share(JsonCursor& c, ShareProjection& out) {
  static constexpr FieldNames<4> kFields{"schema_version", "record_id", "observed_at_ms", "grants"};
  return read_record(c, kFields, required_fields({0, 1, 2, 3}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_uint(c, out.schema_version);
      case 1:
        // record_id is kept as plain text here and is not parsed as a UUID.
        return c.read_string(out.record_id);
      case 2:
        return c.read_u64(out.observed_at_ms);
      default:
        return detail::read_array(c, out.grants, read_grant);
    }
  });
}

}  // namespace

std::optional<ShareProjection> parse_share_projection(std::string_view json) {
  return detail::parse_document<ShareProjection>(json, kShareProjectionMaxBytes, read_share);
}

}  // namespace collab_types
