#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab_types/uuid.h"

/// The record index a workspace filesystem publishes on each workspace root: which record id
/// lives at which path. Three forms exist side by side: a paged v3 index with opaque cursors,
/// a paged v2 index with numeric offsets and a single v1 document. These readers check the
/// shape of one document (exact keys, schema version, revision text, page size); the order of
/// the records and the usability of their paths are the index reader's to judge.
namespace collab_types {

/// One record: its id, its path relative to the root (beginning with "/") and its kind.
struct RecordIndexEntry {
  Uuid record_id;
  std::string path;
  bool is_dir = false;
  friend bool operator==(const RecordIndexEntry&, const RecordIndexEntry&) = default;
};

/// "user.vask.record-index": every record in one document.
struct RecordIndexProjection {
  bool truncated = false;  ///< the writer left records out
  std::vector<RecordIndexEntry> records;
};

/// "user.vask.record-index.v2".
struct RecordIndexManifestV2 {
  std::string revision;  ///< 64 hex digits, either case
  std::uint64_t records = 0;
  std::uint64_t page_entries = 0;
  friend bool operator==(const RecordIndexManifestV2&, const RecordIndexManifestV2&) = default;
};

/// "user.vask.record-index.v2." revision "." offset.
struct RecordIndexPageV2 {
  std::string revision;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> next_offset;  ///< none on the last page
  std::vector<RecordIndexEntry> records;
};

/// "user.vask.record-index.v3".
struct RecordIndexManifestV3 {
  std::string revision;
  Uuid initial_cursor;
  std::uint64_t page_entries = 0;
  friend bool operator==(const RecordIndexManifestV3&, const RecordIndexManifestV3&) = default;
};

/// "user.vask.record-index.v3." revision "." cursor.
struct RecordIndexPageV3 {
  std::string revision;
  std::optional<Uuid> next_cursor;  ///< none on the last page
  std::vector<RecordIndexEntry> records;
};

inline constexpr std::size_t kRecordIndexPagedMaxBytes = 49152;
inline constexpr std::size_t kRecordIndexV1MaxBytes = 61440;
inline constexpr std::size_t kRecordIndexV1MaxRecords = 256;
inline constexpr std::uint64_t kRecordIndexPageEntries = 32;

/// Strict readers: a document above its bound, with an unknown or repeated key, a missing
/// required key, the wrong schema version, a revision that is not 64 hex digits, a page size
/// other than 32, or more records than its form allows is none.
std::optional<RecordIndexProjection> parse_record_index_v1(std::string_view json);
std::optional<RecordIndexManifestV2> parse_record_index_manifest_v2(std::string_view json);
std::optional<RecordIndexPageV2> parse_record_index_page_v2(std::string_view json);
std::optional<RecordIndexManifestV3> parse_record_index_manifest_v3(std::string_view json);
std::optional<RecordIndexPageV3> parse_record_index_page_v3(std::string_view json);

}  // namespace collab_types
