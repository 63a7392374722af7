#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/collab_state.h"
#include "model/entry_path.h"
#include "model/mime_types.h"
#include "model/optional_box.h"

namespace files::model {

/// A modification time as the file system keeps it: seconds since the Unix epoch (any 64-bit
/// value, so years before 1677 and after 2262 are kept) and nanoseconds within the second.
/// Local-time presentation happens when it is formatted.
struct FileTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

/// One listed item: a local file or folder, an archive member or a remote item.
struct FileEntry {
  /// The file name as text; bytes that are not UTF-8 are shown as U+FFFD.
  std::string name;
  /// The exact path (byte path); for an archive member, its archive view path.
  EntryPath path;
  /// Bytes; 0 when the metadata could not be read.
  std::uint64_t size = 0;
  /// Absent when the metadata or the time is unavailable, and for archive members.
  std::optional<FileTime> modified;
  MimeType mime_type;
  /// Only what the item's own metadata says: a link to a folder is not a folder.
  bool is_dir = false;

  // Collaborative fields, read only in workspace folders (see read_collab_state). All but the
  // sync state are boxed (see OptionalBox): outside the workspace they are absent, and a
  // listing of 100,000 entries should not carry their room.
  std::optional<SyncState> sync_state;
  OptionalBox<collab_types::Digest> content_hash;
  OptionalBox<collab_types::Uuid> record_id;
  OptionalBox<collab_types::AvailabilityProjection> availability;
  OptionalBox<collab_types::ShareProjection> share;
  OptionalBox<collab_types::HistoryProjection> history;
  OptionalBox<collab_types::MetadataProjection> metadata;

  /// Moves the members of a CollabState into the entry's collaborative fields.
  void set_collab_state(CollabState state);

  /// Equal when every field is equal; the silent reload uses this to see whether anything
  /// changed.
  friend bool operator==(const FileEntry&, const FileEntry&) = default;
};

enum class SortKey : std::uint8_t { Name, Size, Modified, Type };
enum class SortOrder : std::uint8_t { Ascending, Descending };
enum class ViewMode : std::uint8_t { List, Grid };

/// True when the entry has a history with an open conflict.
bool has_open_conflict(const FileEntry& entry);

/// Milliseconds since the Unix epoch of a modification time (for format_time), rounded down and
/// saturated at the ends of the 64-bit range.
std::int64_t to_unix_ms(FileTime time);

}  // namespace files::model
