#pragma once

#include <collab_types/attribute_names.h>
#include <collab_types/record_index.h>
#include <collab_types/uuid.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace files::model {

/// One collaborative record found in a record index.
struct IndexedRecord {
  collab_types::Uuid record_id;
  std::filesystem::path path;  ///< absolute: the root joined with the entry's path
  std::string display_name;    ///< last component as text, else the whole path
  bool is_dir = false;
  friend bool operator==(const IndexedRecord&, const IndexedRecord&) = default;
};

/// What one `RecordIndexReader::poll` delivers.
struct RecordIndexBatch {
  std::vector<IndexedRecord> records;  ///< sorted by record id
  bool reset = false;      ///< everything delivered before is stale: replace, do not add
  bool complete = false;   ///< every root has been read to the end
  bool truncated = false;  ///< the v1 document just read says records were left out
};

/// The absolute path of an index entry's path below `root`: the entry path must begin with
/// "/" and the rest must be plain name components ("/" alone is the root itself). None for
/// anything else ("a/b", "//a", "/a/../b", "/a/./b", "/a/", a NUL byte).
std::optional<std::filesystem::path> record_path(const std::filesystem::path& root,
                                                 std::string_view entry_path);

/// Ids strictly ascending, compared bytewise.
bool strictly_ascending(std::span<const collab_types::RecordIndexEntry> entries);

/// The usable entries as records, sorted by id; entries with unusable paths are left out.
std::vector<IndexedRecord> convert_records(const std::filesystem::path& root,
                                           std::span<const collab_types::RecordIndexEntry> entries);

/// A v1 document is usable when every path is usable and the ids are strictly ascending.
bool is_usable_v1(const std::filesystem::path& root, const collab_types::RecordIndexProjection& v1);

/// The root's generation: lower-case hex of a SHA-256 digest over the root path and its index
/// attributes (or, without a v3 manifest, its metadata), so that any change of the index a
/// root publishes changes the text.
std::string root_generation(const std::filesystem::path& root);

/// Loads the record indexes of the workspace roots a little at a time: each `poll` examines
/// one root while discovering, or reads one page of the current root (one manifest read and
/// one page read) while reading. Nothing it meets is an error: unusable roots and pages are
/// passed over and the consumer sees fewer records. Not thread-safe; the owner may move it
/// to a worker between polls.
class RecordIndexReader {
 public:
  static constexpr std::size_t kRootsPerGenerationPoll = 8;

  explicit RecordIndexReader(std::vector<std::filesystem::path> roots);

  RecordIndexBatch poll();
  /// Recomputes the generation of up to 8 roots, continuing where the last call stopped.
  /// True when one changed: discovery then starts over and the next batch carries `reset`.
  bool poll_generations();

  /// "watching" once a generation poll has run, else empty.
  const std::string& status() const { return status_; }
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

 private:
  using Manifest =
      std::variant<collab_types::RecordIndexManifestV3, collab_types::RecordIndexManifestV2>;
  struct IndexedRoot {
    std::filesystem::path root;
    std::optional<Manifest> manifest;  ///< none for a v1 root
    std::optional<collab_types::Uuid> next_cursor;
    std::uint64_t next_offset = 0;
    std::optional<collab_types::Uuid> last_delivered;
  };

  void discover_one();
  RecordIndexBatch read_step();
  RecordIndexBatch read_page(IndexedRoot& root);
  RecordIndexBatch read_v1(const IndexedRoot& root);
  RecordIndexBatch restart_reading(IndexedRoot& root, Manifest manifest);
  std::optional<std::vector<collab_types::RecordIndexEntry>> fetch_page(IndexedRoot& root,
                                                                        bool& last);
  void move_to_next_root();
  void restart_discovery();

  std::vector<std::filesystem::path> roots_;
  std::deque<std::filesystem::path> queue_;
  std::vector<IndexedRoot> indexed_;
  std::size_t position_ = 0;
  std::map<std::filesystem::path, std::string> generations_;
  std::size_t rotation_ = 0;
  bool generations_polled_ = false;
  bool reset_pending_ = false;
  std::string status_;
};

}  // namespace files::model
