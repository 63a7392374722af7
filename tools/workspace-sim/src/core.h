#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "item_state.h"
#include "state_store.h"
#include "workspace_data.h"
#include "workspace_sim/workspace.h"

namespace workspace_sim {

/// The record index documents of one structure generation, built once and kept until the
/// next item is added, removed or renamed.
struct RecordIndexCache {
  std::uint64_t generation = UINT64_MAX;
  RecordIndexMode mode = RecordIndexMode::None;
  std::map<std::string, std::string, std::less<>> attributes;  ///< name → value
};

/// The content of versions kept for history, merges and restores is bounded: larger files
/// get versions without stored content.
inline constexpr std::size_t kMaxStoredContent = 1u << 20;

/// The state behind a `Workspace`. Callers hold `mutex` for every member access.
class WorkspaceCore {
 public:
  WorkspaceCore(const std::filesystem::path& backing, Options options, WorkspaceData data);

  const std::filesystem::path backing;
  const StateStore store;
  const Options options;
  const Uuid mount_lifetime;
  WorkspaceData data;
  std::vector<std::string> content_reads;
  std::uint64_t structure_generation = 0;
  RecordIndexCache index_cache;
  mutable std::mutex mutex;
  std::condition_variable transfer_changed;

  std::uint64_t now() const;
  std::filesystem::path path_of(std::string_view rel) const;

  ItemState* find(std::string_view rel);
  /// The record of an item that exists in the backing folder, made on first sight; none for
  /// items that do not exist or are not files or folders.
  ItemState* ensure(std::string_view rel);
  /// A parent folder of the item is pinned.
  bool inherited_pin(std::string_view rel) const;
  /// Brings the content hash up to date with the backing file. Without `force` a hash whose
  /// file kept its size and modification time is taken as current; after a write it is
  /// recomputed anyway, since two writes within one timestamp tick keep both.
  void refresh_hash(std::string_view rel, ItemState& item, bool force = false);
  /// Finishes a transfer whose bytes have all arrived by now.
  void settle_transfer(ItemState& item);
  /// Starts fetching the content (at once when the item has no speed limit).
  void start_download(ItemState& item, std::uint64_t bytes_per_second);

  /// Appends a version with the given content (stored when small enough) and makes it the
  /// current version and a head in place of its parents.
  Version& append_version(ItemState& item, const std::optional<std::string>& content,
                          const HistoryActor& actor, collab_types::FileProvenance provenance,
                          std::vector<Uuid> parents);
  const Version* find_version(const ItemState& item, const Uuid& id) const;
  /// The stored content of a version, when it has content and it is stored.
  std::optional<std::string> version_content(const Version& version) const;
  /// A file's content in the backing folder, when it can be read and is at most
  /// kMaxStoredContent long.
  std::optional<std::string> current_content(std::string_view rel) const;
  /// Replaces a file's content in the backing folder and updates its hash.
  std::expected<void, int> replace_content(std::string_view rel, ItemState& item,
                                           std::string_view content);

  /// Re-reads the backing folder: records for new items, none for vanished ones.
  void scan();
  void save_or_log();
};

/// "a/b/c" → "a/b"; "a" → ""; "" → none.
std::optional<std::string> parent_of(std::string_view rel);
/// The last component of a relative path.
std::string_view name_of(std::string_view rel);

}  // namespace workspace_sim
