/*
 * Reads the EXIF orientation, from 1 to 8, out of a TIFF-structured block, and falls back to 1
 * whenever the block is short, malformed or lacks a valid tag. TiffReader learns the byte order
 * from the header, then serves 16- and 32-bit reads in that order, each empty past the end.
 * exif_orientation searches only the first IFD's entries. read_byte_order must run first, since
 * every later read depends on little_.
 */
#include <cstddef>
#include <cstdint>

#include "thumbnail/decode.h"

namespace thumbnail::decode {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kEntrySize = 12;

/// Reads the TIFF structure at the start of an EXIF block in its own byte order; every read is
/// checked against the block's end.
class TiffReader {
 public:
  explicit TiffReader(Bytes tiff) : tiff_(tiff) {}

  bool read_byte_order() {
    if (tiff_.size() < 8) return false;
    if (tiff_[0] == 'I' && tiff_[1] == 'I') {
      little_ = true;
    } else if (tiff_[0] == 'M' && tiff_[1] == 'M') {
      little_ = false;
    } else {
      return false;
    }
    // 42 is the TIFF magic number, read in the byte order just set.
    return u16(2).value_or(0) == 42;
  }
  std::optional<std::uint16_t> u16(std::size_t at) const {
    // Written as a subtraction so that a huge offset taken from the data cannot overflow at + 2.
    // With size 10 and at 9, 1 < 2 and nothing is returned.
    if (at > tiff_.size() || tiff_.size() - at < 2) return std::nullopt;
    const unsigned a = tiff_[at], b = tiff_[at + 1];
    return static_cast<std::uint16_t>(little_ ? a | b << 8 : a << 8 | b);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    // Built from two 16-bit halves. In "II" order the bytes 08 00 00 00 give lo 8 and hi 0, so the
    // result is 8.
    const auto lo = u16(little_ ? at : at + 2), hi = u16(little_ ? at + 2 : at);
    if (!lo || !hi) return std::nullopt;
    return static_cast<std::uint32_t>(*hi) << 16 | *lo;
  }

 private:
  Bytes tiff_;
  bool little_ = true;
};

}  // namespace

int exif_orientation(Bytes tiff) {
  TiffReader reader(tiff);
  if (!reader.read_byte_order()) return 1;
  const auto ifd = reader.u32(4);
  if (!ifd) return 1;
  const auto count = reader.u16(*ifd);
  if (!count) return 1;
  for (std::size_t i = 0; i < *count; ++i) {
    // Each entry sits after the 2-byte count, 12 bytes apart.
    const std::size_t entry = *ifd + 2 + i * kEntrySize;
    const auto tag = reader.u16(entry);
    // An unreadable tag ends the search with 1 instead of skipping ahead.
    if (!tag) return 1;
    if (*tag != kOrientationTag) continue;
    // The orientation must be a single SHORT stored inline at entry + 8. A failed read compares
    // unequal and also gives 1.
    if (reader.u16(entry + 2) != kTypeShort || reader.u32(entry + 4) != 1u) return 1;
    const auto value = reader.u16(entry + 8);
    // Out-of-range values such as 0 or 9 fall back to 1.
    return value && *value >= 1 && *value <= 8 ? *value : 1;
  }
  return 1;
}

}  // namespace thumbnail::decode
