#include "entry_previews/entry_thumbnails.h"

#include <cstring>
#include <span>
#include <variant>

#include "thumbnail/category.h"

namespace files::thumbnails {

namespace service = thumbnail::service;
using thumbnail::cache::ThumbKey;

namespace {

// Keys of a folder the user scrolled all through are kept; a folder beyond this many drawn
// files starts over rather than hold every path it ever drew.
constexpr std::size_t kMaxKeys = 20000;
// Final answers kept here: more than a screenful, and few enough that the pictures they keep
// alive stay a fraction of the service's memory entries.
constexpr std::size_t kMaxAnswered = 256;

std::int64_t mtime_ms(const model::FileEntry& entry) {
  return entry.modified ? model::to_unix_ms(*entry.modified) : 0;
}

}  // namespace

bool content_on_device(const model::FileEntry& entry) {
  if (const auto* availability = entry.availability.get()) {
    return std::holds_alternative<collab_types::ResidencyResident>(availability->residency);
  }
  return !entry.sync_state || *entry.sync_state == model::SyncState::Local;
}

PreviewOrigin preview_origin(const model::FileEntry& entry, FolderKind folder) {
  if (entry.is_dir) return PreviewOrigin::None;
  switch (folder) {
    case FolderKind::Local:
      return PreviewOrigin::Content;
    case FolderKind::Workspace:
      return content_on_device(entry) ? PreviewOrigin::EmbeddedFirst : PreviewOrigin::EmbeddedOnly;
    case FolderKind::NoPreviews:
      break;
  }
  return PreviewOrigin::None;
}

views::PreviewFit preview_fit(const model::FileEntry& entry) {
  using thumbnail::category::Category;
  switch (thumbnail::category::category_for_name(entry.name)) {
    case Category::Image:
    case Category::Video:
      return views::PreviewFit::Cover;
    default:
      return views::PreviewFit::Contain;
  }
}

ThumbKey thumb_key(const model::FileEntry& entry, int edge) {
  if (const auto* hash = entry.content_hash.get()) {
    return ThumbKey::of_content_hash(std::span<const std::uint8_t, 32>(*hash), edge);
  }
  return ThumbKey::of_path_meta(entry.path.fs(), mtime_ms(entry), entry.size, edge);
}

EntryThumbnails::EntryThumbnails(service::ThumbnailService& service) : service_(service) {}

void EntryThumbnails::show_folder(FolderKind kind) {
  folder_ = kind;
  keys_.clear();
  answered_.clear();
}

const ThumbKey& EntryThumbnails::key_of(const model::FileEntry& entry) {
  const std::int64_t mtime = mtime_ms(entry);
  std::optional<collab_types::Digest> hash;
  if (entry.content_hash) hash = *entry.content_hash;
  auto found = keys_.find(entry.path.native());
  if (found != keys_.end() && found->second.mtime_ms == mtime && found->second.size == entry.size &&
      found->second.content_hash == hash) {
    return found->second.key;
  }
  if (found == keys_.end() && keys_.size() >= kMaxKeys) keys_.clear();
  ++keys_made_;
  KeyedEntry keyed{mtime, entry.size, hash, thumb_key(entry, service_.edge())};
  return keys_.insert_or_assign(entry.path.native(), std::move(keyed)).first->second.key;
}

service::Answer EntryThumbnails::ask(const ThumbKey& key, const model::FileEntry& entry,
                                     PreviewOrigin origin) {
  const std::filesystem::path path = entry.path.fs();
  switch (origin) {
    case PreviewOrigin::Content:
      return service_.request_file(key, thumbnail::category::category_for_name(entry.name), path);
    case PreviewOrigin::EmbeddedFirst:
      return service_.request_file(key, thumbnail::category::category_for_name(entry.name), path,
                                   service::embedded_thumbnail_loader(path));
    case PreviewOrigin::EmbeddedOnly:
      return service_.request_embedded(key, service::embedded_thumbnail_loader(path));
    case PreviewOrigin::None:
      break;
  }
  return {};
}

std::optional<views::Preview> EntryThumbnails::preview(const model::FileEntry& entry) {
  const PreviewOrigin origin = preview_origin(entry, folder_);
  if (origin == PreviewOrigin::None) return std::nullopt;
  const ThumbKey& key = key_of(entry);
  if (const auto known = answered_.find(key); known != answered_.end()) return known->second;
  service::Answer answer = ask(key, entry, origin);
  if (answer.status == service::Status::Pending) return std::nullopt;
  std::optional<views::Preview> preview;
  if (answer.status == service::Status::Ready && answer.image && !answer.image->empty()) {
    const thumbnail::RgbaImage& image = *answer.image;
    // The key's digest names the picture, so copies with one content hash share what the view
    // paints of it too.
    std::uint64_t id = 0;
    std::memcpy(&id, key.digest().data(), sizeof id);
    // The view shares the service's pixels; the image keeps them alive while it is drawn.
    preview = views::Preview{vask_ui::Image::wrap_premultiplied_rgba(
                                 image.width, image.height, image.pixels, std::move(answer.image)),
                             id, preview_fit(entry)};
  }
  if (answered_.size() >= kMaxAnswered) answered_.clear();
  answered_.emplace(key, preview);
  return preview;
}

}  // namespace files::thumbnails
