/*
 * Looks up a thumbnail that other desktop programs left in a shared cache folder. The entry name
 * is the hex MD5 digest of the file's percent-encoded URI plus .png. Size folders are tried from
 * small to large, skipping any smaller than the wanted edge. An entry counts only when its text
 * chunks name the file's URI and its current modification time and size.
 */
#include "shared_cache.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <span>
#include <string_view>

#include "codecs.h"
#include "sys/fd_io.h"
#include "sys/hex.h"
#include "sys/percent.h"

namespace thumbnail::detail {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSharedEntry = 4u << 20;

struct SizeFolder {
  std::string_view name;
  int edge;
};
// Ordered by size: for edge 256 the search tries large, then x-large, then xx-large, and the first
// entry that still describes the file wins.
constexpr std::array<SizeFolder, 4> kSizeFolders = {
    {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

bool same_number(const std::string& text, std::int64_t expected) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse as a number equal to expected, so "12a" or an empty text fails.
  return error == std::errc() && end == text.data() + text.size() && value == expected;
}

/// True when the entry's text chunks describe the file as it is now.
bool describes(const std::vector<PngText>& text, const std::string& uri, const struct stat& st) {
  bool uri_matches = false, mtime_matches = false;
  for (const PngText& chunk : text) {
    if (chunk.keyword == "Thumb::URI") uri_matches = chunk.text == uri;
    if (chunk.keyword == "Thumb::MTime") mtime_matches = same_number(chunk.text, st.st_mtime);
    // Size is optional, but a stated size that differs rejects the entry at once; URI and MTime
    // must both be present and match.
    if (chunk.keyword == "Thumb::Size" && !same_number(chunk.text, st.st_size)) return false;
  }
  return uri_matches && mtime_matches;
}

}  // namespace

std::string file_uri(const fs::path& absolute) {
  // Unreserved characters and the ones GLib leaves alone in a path stay as they are, so the
  // key matches the one other desktop programs write.
  return "file://" + sys::percent_encode(absolute.native(), sys::kPercentPathCharacters);
}

std::string shared_entry_name(const std::string& uri) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // An empty name tells the caller that hashing failed, and it then looks for no entry.
  if (EVP_Digest(uri.data(), uri.size(), digest.data(), &size, EVP_md5(), nullptr) != 1) return {};
  return sys::to_hex(std::span(digest).first(size)) + ".png";
}

std::optional<RgbaImage> shared_thumbnail(const fs::path& root, const fs::path& file, int edge) {
  struct stat st {};
  if (root.empty() || !file.is_absolute() || ::stat(file.c_str(), &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  const std::string uri = file_uri(file.lexically_normal());
  const std::string name = shared_entry_name(uri);
  if (name.empty()) return std::nullopt;
  for (const SizeFolder& folder : kSizeFolders) {
    if (folder.edge < edge) continue;
    const auto bytes = sys::read_file(root / folder.name / name, kMaxSharedEntry);
    if (!bytes) continue;
    std::vector<PngText> text;
    auto image = decode_png(sys::byte_view(*bytes), edge, DecodeLimits{}, &text);
    if (image && describes(text, uri, st)) return image;
  }
  return std::nullopt;
}

}  // namespace thumbnail::detail
