/*
 * Tests for cache keys, file categories and the thumbnail cache store. For ThumbKey, the tests
 * check when two keys are equal. For file paths, they check the category and whether the content
 * can be decoded. For CacheStore, they cover the in-memory recency bound, including remembered
 * absence, and disk round trips of opaque and transparent images. They also cover pruning to the
 * disk bound, removal of unreadable entries, and refusal of a folder that cannot be made, is a
 * link, or belongs to another user.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "image_fixtures.h"
#include "temp_folder.h"
#include "thumbnail/cache.h"
#include "thumbnail/category.h"

namespace thumbnail {
namespace {

using cache::CacheStore;
using cache::ThumbKey;
using files::testing::TempFolder;

// A 32-byte content hash filled with one seed byte, so distinct seeds give distinct hashes.
std::array<std::uint8_t, 32> hash_of(std::uint8_t seed) {
  std::array<std::uint8_t, 32> hash{};
  hash.fill(seed);
  return hash;
}

// Distinct n give distinct paths and modification times, so the keys differ; the size is 1 and the
// edge 256.
ThumbKey key(int n) {
  return ThumbKey::of_path_meta("/photos/" + std::to_string(n), n, 1, 256);
}

// An 8 × 6 image whose colour channels never exceed its alpha, as premultiplied pixels require.
RgbaImage image(std::uint8_t shade, std::uint8_t alpha = 255) {
  RgbaImage out = RgbaImage::blank(8, 6);
  for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
    out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = std::min(shade, alpha);
    out.pixels[i + 3] = alpha;
  }
  return out;
}

TEST(ThumbKeyTest, KeysAreEqualExactlyWhenWhatTheyShowIsTheSame) {
  const auto path = [](const char* p, std::int64_t mtime, std::uint64_t size, int edge) {
    return ThumbKey::of_path_meta(p, mtime, size, edge);
  };
  const ThumbKey base = path("/a/b.jpg", 1000, 10, 256);
  // Changing any one input gives a different key, and a content-hash key never equals a path key.
  const std::vector<std::tuple<const char*, ThumbKey, bool>> cases = {
      {"same path, time and size", path("/a/b.jpg", 1000, 10, 256), true},
      {"other path", path("/a/c.jpg", 1000, 10, 256), false},
      {"modified later", path("/a/b.jpg", 1001, 10, 256), false},
      {"other size", path("/a/b.jpg", 1000, 11, 256), false},
      {"other edge", path("/a/b.jpg", 1000, 10, 128), false},
      {"content hash", ThumbKey::of_content_hash(hash_of(1), 256), false},
  };
  for (const auto& [name, other, equal] : cases)
    EXPECT_EQ(other == base, equal) << name;
  EXPECT_EQ(ThumbKey::of_content_hash(hash_of(1), 256), ThumbKey::of_content_hash(hash_of(1), 256));
  EXPECT_NE(ThumbKey::of_content_hash(hash_of(1), 256), ThumbKey::of_content_hash(hash_of(2), 256));
  EXPECT_NE(ThumbKey::of_content_hash(hash_of(1), 256), ThumbKey::of_content_hash(hash_of(1), 128));
  // A 32-byte digest is 64 hex characters.
  EXPECT_EQ(base.hex().size(), 64u);
}

TEST(CategoryTest, ExtensionsDecideTheCategoryAndWhetherContentCanBePreviewed) {
  using category::Category;
  // Upper-case extensions still count. A name that is only ".png", or that ends in a bare dot, is
  // Other.
  const std::vector<std::tuple<const char*, Category, bool>> cases = {
      {"/p/IMG_1.JPG", Category::Image, true},
      {"/p/a.jpeg", Category::Image, true},
      {"/p/a.png", Category::Image, true},
      {"/p/a.webp", Category::Image, true},
      {"/p/a.gif", Category::Image, true},
      {"/p/scan.tiff", Category::Image, false},
      {"/p/Field guide.pdf", Category::Pdf, true},
      {"/p/book.epub", Category::Ebook, true},
      {"/p/book.mobi", Category::Ebook, false},
      {"/p/song.flac", Category::Audio, false},
      {"/p/clip.mkv", Category::Video, false},
      {"/p/main.rs", Category::Code, false},
      {"/p/README", Category::Other, false},
      {"/p/.png", Category::Other, false},
      {"/p/archive.tar.gz", Category::Archive, false},
      {"/p/a.", Category::Other, false},
  };
  for (const auto& [path, expected, decodable] : cases) {
    EXPECT_EQ(category::category_for_path(path), expected) << path;
    EXPECT_EQ(category::decodable(path), decodable) << path;
  }
}

TEST(CacheStoreTest, MemoryKeepsTheMostRecentlyUsedEntries) {
  TempFolder scratch;
  // Room for two entries in memory and ten on disk.
  auto store = CacheStore::open(scratch.path() / "cache", 2, 10);
  ASSERT_TRUE(store.has_value()) << store.error();
  auto& s = **store;
  s.remember(key(1), std::make_shared<const RgbaImage>(image(10)));
  // Remembering nullptr records that no preview exists. It is found as a present optional holding
  // nullptr, unlike an unknown key, which gives an empty optional.
  s.remember(key(2), nullptr);                        // known to have no preview
  // The lookup makes key 1 recent, so key 2 is the least recent when key 3 arrives and is the one
  // evicted.
  ASSERT_TRUE(s.find_in_memory(key(1)).has_value());  // now the most recent
  s.remember(key(3), std::make_shared<const RgbaImage>(image(30)));
  EXPECT_FALSE(s.find_in_memory(key(2)).has_value());
  ASSERT_TRUE(s.find_in_memory(key(1)).has_value());
  EXPECT_EQ((*s.find_in_memory(key(1)))->pixels[0], 10);
  s.remember(key(4), nullptr);
  const auto none = s.find_in_memory(key(4));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, nullptr);
}

TEST(CacheStoreTest, DiskEntriesRoundTripOpaqueAndTransparentImages) {
  TempFolder scratch;
  auto store = CacheStore::open(scratch.path() / "cache", 4, 10);
  ASSERT_TRUE(store.has_value());
  (*store)->save(key(1), image(200));
  (*store)->save(key(2), image(200, 100));
  const auto opaque = (*store)->load(key(1));
  const auto clear = (*store)->load(key(2));
  ASSERT_TRUE(opaque && clear);
  EXPECT_EQ(opaque->width, 8);
  // The opaque image is stored lossily, hence the tolerance of 3.
  EXPECT_NEAR(opaque->pixels[0], 200, 3);  // a JPEG entry
  EXPECT_EQ(clear->pixels[3], 100);        // a PNG entry keeps the alpha exactly
  // The colour channel was min(200, 100) = 100 when saved.
  EXPECT_NEAR(clear->pixels[0], 100, 1);
  // A key never saved loads as nullptr.
  EXPECT_EQ((*store)->load(key(3)), nullptr);
}

TEST(CacheStoreTest, DiskKeepsAtMostItsBoundRemovingTheLeastRecentlyUsed) {
  TempFolder scratch;
  const auto folder = scratch.path() / "cache";
  auto store = CacheStore::open(folder, 4, 8);
  ASSERT_TRUE(store.has_value());
  // Spaces the saves and the reload apart in time, so each has a distinct moment of use.
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(12)); };
  for (int i = 0; i < 8; ++i, pause())
    (*store)->save(key(i), image(static_cast<std::uint8_t>(i)));
  ASSERT_NE((*store)->load(key(0)), nullptr);  // used again: now the most recent
  pause();
  (*store)->save(key(8), image(8));
  EXPECT_EQ(files::testing::files_in(folder).size(), 7u);  // down to 7/8 of the bound
  EXPECT_EQ((*store)->disk_entries(), 7u);
  EXPECT_NE((*store)->load(key(0)), nullptr);
  EXPECT_NE((*store)->load(key(8)), nullptr);
  EXPECT_EQ((*store)->load(key(1)), nullptr);
  EXPECT_EQ((*store)->load(key(2)), nullptr);
}

TEST(CacheStoreTest, AnUnreadableDiskEntryIsRemoved) {
  TempFolder scratch;
  auto store = CacheStore::open(scratch.path() / "cache", 4, 8);
  ASSERT_TRUE(store.has_value());
  // A file under the key's hex name whose content is not a readable image.
  const auto entry = scratch.file("cache/" + key(1).hex(), std::string("\xFF\xD8\xFF not really"));
  EXPECT_EQ((*store)->load(key(1)), nullptr);
  EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(CacheStoreTest, OpeningFailsWhereNothingCanBeWritten) {
  TempFolder scratch;
  // A plain file where a folder is expected makes opening fail with NotAFolder, and the error
  // names the full requested path.
  const auto file = scratch.file("plain-file", std::string("x"));
  const auto store = CacheStore::open(file / "thumbnails", 4, 8);
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(store.error().subject, (file / "thumbnails").string()) << store.error();
  EXPECT_EQ(store.error().code, sys::ErrorCode::NotAFolder) << store.error();
}

TEST(CacheStoreTest, TheFolderIsMadePrivateAndALinkInItsPlaceIsRefused) {
  TempFolder scratch;
  const auto shared = scratch.path() / "shared";
  std::filesystem::create_directories(shared);
  // The folder starts open to everyone, and opening must narrow it to owner_all.
  std::filesystem::permissions(shared, std::filesystem::perms::all);
  ASSERT_TRUE(CacheStore::open(shared, 4, 8).has_value());
  EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms::owner_all);
  const auto link = scratch.path() / "planted";
  // A link to an acceptable folder is still refused as NotAFolder.
  std::filesystem::create_directory_symlink(shared, link);
  const auto refused = CacheStore::open(link, 4, 8);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, sys::ErrorCode::NotAFolder) << refused.error();
  EXPECT_EQ(refused.error().subject, link.string());
}

TEST(CacheStoreTest, AFolderOfAnotherUserIsRefused) {
  // Giving a folder to another user needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  TempFolder scratch;
  const auto theirs = scratch.path() / "theirs";
  std::filesystem::create_directories(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  const auto refused = CacheStore::open(theirs, 4, 8);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, sys::ErrorCode::PermissionDenied) << refused.error();
  EXPECT_NE(refused.error().detail.find("another user"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace thumbnail
