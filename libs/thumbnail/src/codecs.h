#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "thumbnail/decode.h"
#include "thumbnail/image.h"

/// The encoders the disk cache writes with, and the PNG decoder's text chunks, which the shared
/// freedesktop cache needs and nobody else does.
namespace thumbnail::detail {

/// An opaque image as a JPEG of `quality` (1 to 100); empty when encoding fails.
std::vector<std::uint8_t> encode_jpeg(const RgbaImage& image, int quality);
/// Any image as an 8-bit RGBA PNG (straight alpha, as PNG stores it); empty on failure.
std::vector<std::uint8_t> encode_png(const RgbaImage& image);

struct PngText {
  std::string keyword;
  std::string text;
};
/// decode::png that also hands back the PNG's tEXt chunks.
std::optional<RgbaImage> decode_png(decode::Bytes bytes, int edge, const DecodeLimits& limits,
                                    std::vector<PngText>* text);

}  // namespace thumbnail::detail
