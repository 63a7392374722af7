#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sys/error.h"
#include "thumbnail/image.h"

namespace thumbnail::cache {

/// Names one thumbnail: what it shows (a content hash, or a file's path with its modification
/// time and size) at which edge size. Two files with the same content hash share a key, and
/// so share one cached thumbnail; a file that changes gets a new key, so a stale thumbnail is
/// never shown. The parts are hashed into one digest, which is also the disk entry's name.
class ThumbKey {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  static ThumbKey of_content_hash(std::span<const std::uint8_t, 32> content_hash, int edge);
  /// `mtime_ms` in milliseconds since the Unix epoch, 0 when the file has none.
  static ThumbKey of_path_meta(const std::filesystem::path& path, std::int64_t mtime_ms,
                               std::uint64_t size, int edge);

  int edge() const { return edge_; }
  const Digest& digest() const { return digest_; }
  /// The digest in lower-case hex: the disk entry's file name.
  std::string hex() const;

  friend bool operator==(const ThumbKey&, const ThumbKey&) = default;

 private:
  ThumbKey(const Digest& digest, int edge) : digest_(digest), edge_(edge) {}

  Digest digest_{};
  int edge_ = 0;
};

struct ThumbKeyHash {
  std::size_t operator()(const ThumbKey& key) const;
};

/// A finished thumbnail, shared read-only between the caches and every caller that draws it.
using Thumbnail = std::shared_ptr<const RgbaImage>;

/// The store behind the service: the most recently used thumbnails in memory and every made
/// thumbnail on disk, each with its own bound on the number of entries. Memory entries also
/// remember that a key has no preview, so a broken file is not decoded again on every frame.
/// On disk an entry is a small JPEG (opaque images) or PNG (images with transparency) named by
/// its key's digest; the least recently used entries are removed when there are too many.
/// All calls are safe from any thread.
class CacheStore {
 public:
  /// Creates `folder` and its parents when missing, makes it private (mode 0700) and checks
  /// that entries can be written there. A folder that is a symbolic link (NotAFolder) or belongs
  /// to another user (PermissionDenied) is refused; the error names the folder.
  static std::expected<std::shared_ptr<CacheStore>, sys::Error> open(
      const std::filesystem::path& folder, std::size_t memory_entries, std::size_t disk_entries);

  ~CacheStore();
  CacheStore(const CacheStore&) = delete;
  CacheStore& operator=(const CacheStore&) = delete;

  /// Nothing when the key is not in memory; a null thumbnail when it is known to have none.
  /// Marks the entry as just used.
  std::optional<Thumbnail> find_in_memory(const ThumbKey& key);
  /// Keeps `thumbnail` (null: no preview) in memory, dropping the least recently used entry
  /// when the memory bound is reached.
  void remember(const ThumbKey& key, Thumbnail thumbnail);

  /// The disk entry for `key`, decoded; null when there is none or it is unreadable (an
  /// unreadable entry is removed). Marks the entry as just used.
  Thumbnail load(const ThumbKey& key);
  /// Writes the disk entry for `key`; failures are ignored (the thumbnail is made again).
  void save(const ThumbKey& key, const RgbaImage& image);

  const std::filesystem::path& folder() const;
  /// The number of disk entries as last counted (after a save).
  std::size_t disk_entries() const;

 private:
  struct State;
  explicit CacheStore(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace thumbnail::cache
