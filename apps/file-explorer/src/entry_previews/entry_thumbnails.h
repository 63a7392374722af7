#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "model/file_entry.h"
#include "thumbnail/cache.h"
#include "thumbnail/service.h"
#include "views/file_view/preview_source.h"

/// Which thumbnails the listed entries ask the thumbnail service for, and how the answers
/// reach the file view.
namespace files::thumbnails {

/// What the listed folder is, as far as previews are concerned.
enum class FolderKind : std::uint8_t {
  Local,       ///< an ordinary folder: previews are made from the files' content
  Workspace,   ///< inside a workspace root: embedded thumbnails, and content only when here
  NoPreviews,  ///< archive members and other items without a file of their own: icons only
};

/// Where one entry's preview may come from.
enum class PreviewOrigin : std::uint8_t {
  None,           ///< folders, and entries of folders without previews
  Content,        ///< the file's content
  EmbeddedFirst,  ///< the embedded thumbnail, else the content (workspace content that is here)
  EmbeddedOnly,   ///< the embedded thumbnail alone: the content is neither read nor fetched
};

/// Whether a workspace file's content is on this device: its residency says so, or, without
/// residency information, its sync state is local or absent.
bool content_on_device(const model::FileEntry& entry);
PreviewOrigin preview_origin(const model::FileEntry& entry, FolderKind folder);

/// How an entry's preview takes its square, by the kind of file: photos and videos fill it,
/// pages and covers are shown whole.
views::PreviewFit preview_fit(const model::FileEntry& entry);

/// The thumbnail's name: the content hash when the workspace published one (so copies share a
/// thumbnail), else the path with its modification time and size (so a changed file gets a
/// new one).
thumbnail::cache::ThumbKey thumb_key(const model::FileEntry& entry, int edge);

/// The file view's previews, asked of a thumbnail service while the view draws. Every call
/// answers from the service's memory or queues the work, never waiting for it. A key costs a
/// SHA-256, so each entry's key is made once and kept for as long as the entry's path, time,
/// size and content hash stay the same. A key's final answer (a preview or none) is kept here
/// too, so the entries on screen cost a lookup per frame rather than a request.
class EntryThumbnails final : public views::PreviewSource {
 public:
  /// `service` must outlive this object.
  explicit EntryThumbnails(thumbnail::service::ThumbnailService& service);

  /// A new folder is shown: its kind decides where previews come from; keys of the previous
  /// folder are let go.
  void show_folder(FolderKind kind);

  std::optional<views::Preview> preview(const model::FileEntry& entry) override;

  /// Keys kept (for tests: one per drawn file, not one per frame).
  std::size_t keys_made() const { return keys_made_; }

 private:
  struct KeyedEntry {
    std::int64_t mtime_ms;
    std::uint64_t size;
    std::optional<collab_types::Digest> content_hash;
    thumbnail::cache::ThumbKey key;
  };
  const thumbnail::cache::ThumbKey& key_of(const model::FileEntry& entry);
  thumbnail::service::Answer ask(const thumbnail::cache::ThumbKey& key,
                                 const model::FileEntry& entry, PreviewOrigin origin);

  thumbnail::service::ThumbnailService& service_;
  FolderKind folder_ = FolderKind::Local;
  std::unordered_map<std::string, KeyedEntry> keys_;
  std::unordered_map<thumbnail::cache::ThumbKey, std::optional<views::Preview>,
                     thumbnail::cache::ThumbKeyHash>
      answered_;
  std::size_t keys_made_ = 0;
};

}  // namespace files::thumbnails
