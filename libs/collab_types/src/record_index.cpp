/*
 * Parses the record index documents: a single v1 index, and the paged v2 and v3 forms, each a
 * manifest plus pages. Each public parse function passes its reader and a byte cap to
 * parse_document. Each reader goes through read_object and pins its own schema_version through
 * read_schema. v2 pages carry a numeric offset and v3 pages a UUID cursor, and manifests and pages
 * of both forms carry a 64-hex-digit revision.
 */
#include "collab_types/record_index.h"

#include <algorithm>

#include "collab_types/detail/record_reader.h"

namespace collab_types {
namespace {

using detail::FieldNames;
using detail::JsonCursor;
using detail::read_record;
using detail::required_fields;

// Index documents are JSON objects only, with exactly their keys.
template <std::size_t N, class ReadField>
bool read_object(JsonCursor& c, const FieldNames<N>& names, std::uint32_t required,
                 ReadField&& read_field) {
  return read_record(c, names, required, read_field, detail::UnknownKeys::Refuse,
                     detail::RecordForms::ObjectOnly);
}

// Succeeds only when the number equals the version this reader expects, so a v2 document handed to
// a v3 parser fails here. The version itself is not stored.
bool read_schema(JsonCursor& c, std::uint64_t expected) {
  std::uint64_t version = 0;
  return c.read_u64(version) && version == expected;
}

bool read_revision(JsonCursor& c, std::string& out) {
  // A revision is exactly 64 hex digits. Both upper and lower case are accepted and kept as
  // written, so two texts can spell the same revision.
  if (!c.read_string(out) || out.size() != 64) return false;
  return std::all_of(out.begin(), out.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
  });
}

bool read_page_entries(JsonCursor& c, std::uint64_t& out) {
  // page_entries must equal kRecordIndexPageEntries exactly, so any other page size fails the
  // whole document.
  return c.read_u64(out) && out == kRecordIndexPageEntries;
}

bool read_entry(JsonCursor& c, RecordIndexEntry& out) {
  static constexpr FieldNames<3> kFields{"record_id", "path", "is_dir"};
  return read_object(c, kFields, required_fields({0, 1, 2}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_uuid(c, out.record_id);
      case 1:
        return c.read_string(out.path);
      default:
        return c.read_bool(out.is_dir);
    }
  });
}

bool read_entries(JsonCursor& c, std::vector<RecordIndexEntry>& out, std::size_t max_records) {
  // The count is checked only after the whole array has been read, so an oversized list is parsed
  // in full, then refused with out still holding its entries.
  return detail::read_array(c, out, read_entry) && out.size() <= max_records;
}

bool read_v1(JsonCursor& c, RecordIndexProjection& out) {
  static constexpr FieldNames<3> kFields{"schema_version", "truncated", "records"};
  return read_object(c, kFields, required_fields({0, 1, 2}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return read_schema(c, 1);
      case 1:
        return c.read_bool(out.truncated);
      default:
        return read_entries(c, out.records, kRecordIndexV1MaxRecords);
    }
  });
}

bool read_manifest_v2(JsonCursor& c, RecordIndexManifestV2& out) {
  static constexpr FieldNames<4> kFields{"schema_version", "revision", "records", "page_entries"};
  return read_object(c, kFields, required_fields({0, 1, 2, 3}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return read_schema(c, 2);
      case 1:
        return read_revision(c, out.revision);
      case 2:
        return c.read_u64(out.records);
      default:
        return read_page_entries(c, out.page_entries);
    }
  });
}

bool read_page_v2(JsonCursor& c, RecordIndexPageV2& out) {
  static constexpr FieldNames<5> kFields{"schema_version", "revision", "offset", "next_offset",
                                         "records"};
  // next_offset (index 3) is optional. When the key is present, emplace engages it before the
  // number is read; when the key is absent, it is left as it was.
  return read_object(c, kFields, required_fields({0, 1, 2, 4}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return read_schema(c, 2);
      case 1:
        return read_revision(c, out.revision);
      case 2:
        return c.read_u64(out.offset);
      case 3:
        return c.read_u64(out.next_offset.emplace());
      default:
        // A page holds at most kRecordIndexPageEntries records, the same count the manifest's
        // page_entries must equal.
        return read_entries(c, out.records, kRecordIndexPageEntries);
    }
  });
}

bool read_manifest_v3(JsonCursor& c, RecordIndexManifestV3& out) {
  static constexpr FieldNames<4> kFields{"schema_version", "revision", "initial_cursor",
                                         "page_entries"};
  return read_object(c, kFields, required_fields({0, 1, 2, 3}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return read_schema(c, 3);
      case 1:
        return read_revision(c, out.revision);
      case 2:
        return detail::read_uuid(c, out.initial_cursor);
      default:
        return read_page_entries(c, out.page_entries);
    }
  });
}

bool read_page_v3(JsonCursor& c, RecordIndexPageV3& out) {
  static constexpr FieldNames<4> kFields{"schema_version", "revision", "next_cursor", "records"};
  // next_cursor (index 2) is optional and is engaged only when its key appears. The last page is
  // the one without it.
  return read_object(c, kFields, required_fields({0, 1, 3}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return read_schema(c, 3);
      case 1:
        return read_revision(c, out.revision);
      case 2:
        return detail::read_uuid(c, out.next_cursor.emplace());
      default:
        return read_entries(c, out.records, kRecordIndexPageEntries);
    }
  });
}

}  // namespace

// v1 documents have their own byte cap, while all paged documents share kRecordIndexPagedMaxBytes.
std::optional<RecordIndexProjection> parse_record_index_v1(std::string_view json) {
  return detail::parse_document<RecordIndexProjection>(json, kRecordIndexV1MaxBytes, read_v1);
}

std::optional<RecordIndexManifestV2> parse_record_index_manifest_v2(std::string_view json) {
  return detail::parse_document<RecordIndexManifestV2>(json, kRecordIndexPagedMaxBytes,
                                                       read_manifest_v2);
}

std::optional<RecordIndexPageV2> parse_record_index_page_v2(std::string_view json) {
  return detail::parse_document<RecordIndexPageV2>(json, kRecordIndexPagedMaxBytes, read_page_v2);
}

std::optional<RecordIndexManifestV3> parse_record_index_manifest_v3(std::string_view json) {
  return detail::parse_document<RecordIndexManifestV3>(json, kRecordIndexPagedMaxBytes,
                                                       read_manifest_v3);
}

std::optional<RecordIndexPageV3> parse_record_index_page_v3(std::string_view json) {
  return detail::parse_document<RecordIndexPageV3>(json, kRecordIndexPagedMaxBytes, read_page_v3);
}

}  // namespace collab_types
