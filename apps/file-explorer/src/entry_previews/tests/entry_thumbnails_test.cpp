/*
 * Checks where each entry's preview may come from, how thumbnails are named, and how
 * EntryThumbnails behaves over a real ThumbnailService, a private cache and real files in a
 * scratch folder. The first two tests call preview_origin and thumb_key on hand-built entries. The
 * fixture tests list the folder with model::list_folder and call show_folder before asking for
 * previews. The helper settled turns a first pending answer into the final one by waiting for the
 * service to go idle. Workspace state (sync state, embedded thumbnail, content hash) reaches the
 * listing through extended attributes set on the files.
 */
#include "entry_previews/entry_thumbnails.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "image_fixtures.h"
#include "model/folder_listing.h"
#include "temp_folder.h"

namespace files::thumbnails {
namespace {

namespace tt = thumbnail::testing;
using collab_types::AvailabilityProjection;
using files::testing::TempFolder;
using model::FileEntry;
using model::SyncState;

// How long each block_until_idle may wait before the expectation fails.
constexpr auto kPatience = std::chrono::seconds(20);

// A file entry named photo.jpg; an availability projection is attached only when a residency is
// given, and content_on_device then decides by residency alone.
FileEntry file_entry(std::optional<SyncState> sync, std::optional<collab_types::Residency> r) {
  FileEntry entry;
  entry.name = "photo.jpg";
  entry.path = "/somewhere/photo.jpg";
  entry.sync_state = sync;
  if (r) {
    AvailabilityProjection availability;
    availability.residency = *r;
    entry.availability = availability;
  }
  return entry;
}

// Each case is checked in all three folder kinds: only Workspace depends on sync state and
// residency, Local gives Content and NoPreviews gives None whatever they say.
TEST(PreviewOrigin, WorkspaceContentIsReadOnlyWhenItIsOnThisDevice) {
  using collab_types::ResidencyNotResident;
  using collab_types::ResidencyPartial;
  using collab_types::ResidencyResident;
  struct Case {
    const char* name;
    std::optional<SyncState> sync;
    std::optional<collab_types::Residency> residency;
    PreviewOrigin in_workspace;
  };
  const std::vector<Case> cases = {
      {"no collaborative state", std::nullopt, std::nullopt, PreviewOrigin::EmbeddedFirst},
      {"sync local", SyncState::Local, std::nullopt, PreviewOrigin::EmbeddedFirst},
      {"sync projected", SyncState::Projected, std::nullopt, PreviewOrigin::EmbeddedOnly},
      {"sync downloading", SyncState::Downloading, std::nullopt, PreviewOrigin::EmbeddedOnly},
      {"resident", std::nullopt, ResidencyResident{10}, PreviewOrigin::EmbeddedFirst},
      // Residency is the better witness: it wins over a sync state that says otherwise.
      {"resident, sync projected", SyncState::Projected, ResidencyResident{10},
       PreviewOrigin::EmbeddedFirst},
      {"not resident, sync local", SyncState::Local, ResidencyNotResident{},
       PreviewOrigin::EmbeddedOnly},
      // Reading half-present content would fetch the rest.
      {"partly resident", std::nullopt, ResidencyPartial{4}, PreviewOrigin::EmbeddedOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileEntry entry = file_entry(c.sync, c.residency);
    EXPECT_EQ(preview_origin(entry, FolderKind::Workspace), c.in_workspace);
    EXPECT_EQ(preview_origin(entry, FolderKind::Local), PreviewOrigin::Content);
    EXPECT_EQ(preview_origin(entry, FolderKind::NoPreviews), PreviewOrigin::None);
  }
  // A directory gets None before the folder kind is looked at.
  FileEntry folder = file_entry(std::nullopt, std::nullopt);
  folder.is_dir = true;
  EXPECT_EQ(preview_origin(folder, FolderKind::Local), PreviewOrigin::None);
  EXPECT_EQ(preview_origin(folder, FolderKind::Workspace), PreviewOrigin::None);
}

// Without a content hash the differing path and size give different keys; with one shared hash
// both entries get one key, while the edge still separates 256 from 128.
TEST(ThumbKeyOfEntry, TheContentHashNamesTheThumbnailWhateverThePath) {
  FileEntry a = file_entry(std::nullopt, std::nullopt);
  FileEntry b = a;
  b.path = "/elsewhere/copy.jpg";
  b.size = 99;
  EXPECT_NE(thumb_key(a, 256), thumb_key(b, 256)) << "path, time and size name the thumbnail";
  collab_types::Digest hash{};
  hash[0] = 42;
  a.content_hash = hash;
  b.content_hash = hash;
  EXPECT_EQ(thumb_key(a, 256), thumb_key(b, 256));
  EXPECT_NE(thumb_key(a, 256), thumb_key(a, 128));
}

/// Real files listed as the window lists them, and a real service over a private cache.
class EntryThumbnailsTest : public ::testing::Test {
 protected:
  // The service's edge is 256, which the photo test sees as a 256-pixel-wide thumbnail. service_
  // is declared before previews_, so previews_ is destroyed first and the service outlives it as
  // EntryThumbnails requires.
  void SetUp() override {
    auto store = thumbnail::cache::CacheStore::open(cache_folder(), 512, 4096);
    ASSERT_TRUE(store.has_value()) << store.error();
    service_ = std::make_unique<thumbnail::service::ThumbnailService>(
        *store, 2, 256, [this] { ++wakes_; }, std::filesystem::path());
    previews_ = std::make_unique<EntryThumbnails>(*service_);
  }
  std::filesystem::path cache_folder() const { return scratch_.path() / "cache"; }
  // A listing failure fails the expectation and yields an empty list, so the caller's size
  // assertion reports it.
  std::vector<FileEntry> list(model::InWorkspace in_workspace) const {
    auto entries = model::list_folder(folder(), in_workspace, model::ListingView{});
    EXPECT_TRUE(entries.has_value());
    return entries.value_or(std::vector<FileEntry>{});
  }
  std::filesystem::path folder() const { return scratch_.path() / "folder"; }
  std::filesystem::path photo(const std::string& name, tt::Rgba colour) const {
    return scratch_.file("folder/" + name, tt::jpeg(640, 480, tt::solid(colour)));
  }
  /// The preview once the service has made it.
  std::optional<views::Preview> settled(const FileEntry& entry) {
    // The first call queues the work and usually answers nothing. After the service is idle the
    // second call finds the finished answer. A final "no preview" is then also returned, from
    // answered_.
    if (auto now = previews_->preview(entry)) return now;
    EXPECT_TRUE(service_->block_until_idle(kPatience));
    return previews_->preview(entry);
  }

  // Declared first, so the scratch folder and its cache outlive the service and the previews.
  TempFolder scratch_;
  // Times the service woke the window: once for each finished request, and once more whenever
  // the window was refused the service's lock meanwhile (it is then asked to try again).
  std::atomic<int> wakes_ = 0;
  std::unique_ptr<thumbnail::service::ThumbnailService> service_;
  std::unique_ptr<EntryThumbnails> previews_;
};

// The 640×480 photo is scaled to fit the 256 edge: 480 × 256 / 640 = 192. Later frames match the
// kept key (same path, time, size, no hash) and the kept answer, so keys_made stays 1 and nothing
// is queued.
TEST_F(EntryThumbnailsTest, APhotoIsPendingThenReadyAndItsKeyIsMadeOnce) {
  photo("a.jpg", tt::kRed);
  const auto entries = list(model::InWorkspace::No);
  ASSERT_EQ(entries.size(), 1u);
  previews_->show_folder(FolderKind::Local);
  EXPECT_FALSE(previews_->preview(entries[0])) << "the first frame draws the type tile";
  const auto image = settled(entries[0]);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->image.width(), 256);
  EXPECT_EQ(image->image.height(), 192);
  EXPECT_TRUE(service_->block_until_idle(kPatience));
  EXPECT_GE(wakes_.load(), 1) << "the window is woken when the photo is ready";
  // Drawn again and again, the photo keeps its one key and leaves nothing pending (that the
  // service starts no new work for a key it has is counted in its own tests).
  for (int frame = 0; frame < 20; ++frame)
    EXPECT_TRUE(previews_->preview(entries[0]));
  EXPECT_EQ(previews_->keys_made(), 1u) << "a key is made once, not on every frame";
  EXPECT_EQ(service_->pending(), 0u);

  // One byte more no longer matches the kept key, so key_of makes a second one. The returned
  // preview is ignored.
  FileEntry changed = entries[0];
  changed.size += 1;
  (void)previews_->preview(changed);
  EXPECT_EQ(previews_->keys_made(), 2u) << "a changed file gets a new key";
}

// Both files are projected, so neither is on this device and both get EmbeddedOnly. The 96-pixel
// width shows the embedded picture was used. The bare file has nothing embedded, so its final
// answer is no preview.
TEST_F(EntryThumbnailsTest, AnOnlineOnlyFileShowsItsEmbeddedThumbnailAndNeverItsContent) {
  // Red content with a blue embedded thumbnail: the colour tells which one was used.
  const auto with_thumb = photo("online.jpg", tt::kRed);
  const tt::Bytes blue = tt::png(96, 72, tt::solid(tt::kBlue));
  // 9 is the length of "projected", without a terminating zero.
  ASSERT_EQ(::lsetxattr(with_thumb.c_str(), "user.vask.thumb", blue.data(), blue.size(), 0), 0);
  ASSERT_EQ(::lsetxattr(with_thumb.c_str(), "user.vask.sync", "projected", 9, 0), 0);
  const auto without_thumb = photo("online-bare.jpg", tt::kRed);
  ASSERT_EQ(::lsetxattr(without_thumb.c_str(), "user.vask.sync", "projected", 9, 0), 0);

  auto entries = list(model::InWorkspace::Yes);
  ASSERT_EQ(entries.size(), 2u);
  previews_->show_folder(FolderKind::Workspace);
  const FileEntry& bare = entries[0].name == "online-bare.jpg" ? entries[0] : entries[1];
  const FileEntry& online = entries[0].name == "online.jpg" ? entries[0] : entries[1];
  const auto image = settled(online);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->image.width(), 96) << "the embedded thumbnail, not one made of the content";
  EXPECT_FALSE(settled(bare)) << "without an embedded thumbnail the content is not read";
}

// Equal content and an equal content hash give both entries one ThumbKey. The second entry is
// answered at once from answered_. Its id equals the first because the id is read from the key's
// digest. The cache folder holds one entry.
TEST_F(EntryThumbnailsTest, TwoEntriesWithOneContentHashShareOneCachedThumbnail) {
  const auto first = photo("first.jpg", tt::kGreen);
  const auto second = folder() / "second.jpg";
  std::filesystem::copy_file(first, second);
  collab_types::Digest hash{};
  hash.fill(0x5A);
  for (const auto& path : {first, second})
    ASSERT_EQ(::lsetxattr(path.c_str(), "user.vask.content-hash", hash.data(), hash.size(), 0), 0);

  const auto entries = list(model::InWorkspace::Yes);
  ASSERT_EQ(entries.size(), 2u);
  previews_->show_folder(FolderKind::Workspace);
  const auto made = settled(entries[0]);
  ASSERT_TRUE(made);
  const auto shared = previews_->preview(entries[1]);
  ASSERT_TRUE(shared) << "ready at once: the other entry's thumbnail";
  EXPECT_EQ(shared->id, made->id) << "and the view paints it once for both";
  const auto cached = std::filesystem::directory_iterator(cache_folder());
  EXPECT_EQ(std::distance(begin(cached), end(cached)), 1);
}

// In a NoPreviews folder no entry is asked for. In a Local folder only the directories are asked,
// and they get None, so the service queues no work.
TEST_F(EntryThumbnailsTest, FoldersAndEntriesOfFoldersWithoutPreviewsAskForNothing) {
  photo("a.jpg", tt::kRed);
  std::filesystem::create_directories(folder() / "sub");
  const auto entries = list(model::InWorkspace::No);
  previews_->show_folder(FolderKind::NoPreviews);
  for (const FileEntry& entry : entries)
    EXPECT_FALSE(previews_->preview(entry)) << entry.name;
  previews_->show_folder(FolderKind::Local);
  for (const FileEntry& entry : entries) {
    if (entry.is_dir) {
      EXPECT_FALSE(previews_->preview(entry));
    }
  }
  EXPECT_EQ(service_->pending(), 0u);
}

}  // namespace
}  // namespace files::thumbnails
