#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "thumbnail/category.h"
#include "thumbnail/image.h"

/// The decoders. Each takes untrusted bytes and answers a thumbnail whose longer side is at
/// most `edge`, or nothing: truncated, corrupt, oversized and unsupported input all give
/// nothing, and none of them may crash, hang or allocate beyond the limits.
namespace thumbnail::decode {

using Bytes = std::span<const std::uint8_t>;

enum class Format { Unknown, Jpeg, Png, Gif, WebP };

/// The raster format the bytes start with (by their signature, never by a file name).
Format sniff(Bytes head);

/// JPEG through libjpeg-turbo, decoded at the smallest DCT scale that still covers `edge` and
/// turned upright by its EXIF orientation.
std::optional<RgbaImage> jpeg(Bytes bytes, int edge, const DecodeLimits& limits = {});
/// PNG through libspng, streamed row by row into the shrinker.
std::optional<RgbaImage> png(Bytes bytes, int edge, const DecodeLimits& limits = {});
/// WebP through libwebp, scaled while decoding; an animation gives its first frame.
std::optional<RgbaImage> webp(Bytes bytes, int edge, const DecodeLimits& limits = {});
/// GIF through giflib: the first frame on its logical screen.
std::optional<RgbaImage> gif(Bytes bytes, int edge, const DecodeLimits& limits = {});
/// Whichever of the four formats the bytes hold (embedded thumbnails, cover images, cache
/// entries).
std::optional<RgbaImage> image(Bytes bytes, int edge, const DecodeLimits& limits = {});

/// The first page of a PDF document through poppler, rendered at thumbnail size.
std::optional<RgbaImage> pdf(Bytes bytes, int edge, const DecodeLimits& limits = {});
/// The cover image an EPUB's package document names, read through libarchive.
std::optional<RgbaImage> epub(Bytes bytes, int edge, const DecodeLimits& limits = {});
std::optional<RgbaImage> epub_file(const std::filesystem::path& path, int edge,
                                   const DecodeLimits& limits = {});

/// The orientation (1 to 8) an EXIF block (the APP1 payload after "Exif\0\0") gives, 1 when it
/// names none or cannot be read.
int exif_orientation(Bytes tiff);

/// A file of `category`, read here (at most `limits.max_memory` bytes of it); nothing for
/// categories without a decoder.
std::optional<RgbaImage> file(const std::filesystem::path& path, category::Category category,
                              int edge, const DecodeLimits& limits = {});

}  // namespace thumbnail::decode
