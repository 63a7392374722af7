/*
 * Decodes PNG thumbnails and encodes images back to PNG with libspng. Decoding checks the header
 * against the limits. It then streams rows into the Shrinker, or decodes an interlaced picture
 * whole within a memory budget, and gathers text chunks after the pixels. Encoding turns
 * premultiplied pixels into straight alpha and copies out the buffer libspng wrote.
 */
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codecs.h"
#include "shrinker.h"

namespace thumbnail {

namespace {

struct CtxFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

// Metadata chunks (text, profiles) are kept in memory by the decoder; these bound them.
constexpr std::size_t kMaxChunk = 1u << 20;
// The first constant bounds a single chunk and the second bounds all chunks the decoder keeps
// together; decode_png counts the second against the memory budget.
constexpr std::size_t kMaxChunkCache = 8u << 20;

/// Feeds the whole image, decoded at once, to the shrinker. Interlaced images need this: their
/// rows arrive pass by pass, spread over the picture.
bool shrink_whole(spng_ctx* ctx, detail::Shrinker& shrinker, const spng_ihdr& ihdr,
                  std::size_t budget) {
  std::size_t size = 0;
  // The size is for RGBA8 output, width × height × 4 bytes, so an image larger than the budget is
  // refused before any pixel buffer is allocated.
  if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0 || size > budget) return false;
  std::vector<std::uint8_t> pixels(size);
  if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
    return false;
  }
  for (std::uint32_t y = 0; y < ihdr.height; ++y) {
    shrinker.push_row(pixels.data() + static_cast<std::size_t>(y) * ihdr.width * 4,
                      detail::RowFormat::Rgba);
  }
  return true;
}

/// Streams the rows one by one into the shrinker, holding a single row.
bool shrink_rows(spng_ctx* ctx, detail::Shrinker& shrinker, const spng_ihdr& ihdr,
                 const DecodeLimits& limits) {
  // With no buffer this call only starts progressive decoding; the rows then come one at a time
  // from spng_decode_row.
  if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                        SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
    return false;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(ihdr.width) * 4);
  for (;;) {
    limits.give_way();
    const int status = spng_decode_row(ctx, row.data(), row.size());
    if (status != 0 && status != SPNG_EOI) return false;
    shrinker.push_row(row.data(), detail::RowFormat::Rgba);
    // SPNG_EOI arrives with the last row already decoded into the buffer, so that row is pushed
    // before returning.
    if (status == SPNG_EOI) return true;
  }
}

void collect_text(spng_ctx* ctx, std::vector<detail::PngText>& out) {
  std::uint32_t count = 0;
  // The first call, with no array, only reports how many text chunks there are; the second call
  // fills them.
  if (spng_get_text(ctx, nullptr, &count) != 0 || count == 0) return;
  std::vector<spng_text> chunks(count);
  if (spng_get_text(ctx, chunks.data(), &count) != 0) return;
  for (const spng_text& chunk : chunks) {
    out.push_back({std::string(chunk.keyword, strnlen(chunk.keyword, sizeof chunk.keyword)),
                   std::string(chunk.text, chunk.length)});
  }
}

}  // namespace

std::optional<RgbaImage> detail::decode_png(decode::Bytes bytes, int edge,
                                            const DecodeLimits& limits,
                                            std::vector<PngText>* text) {
  if (edge <= 0 || bytes.size() > limits.max_memory) return std::nullopt;
  Ctx ctx(spng_ctx_new(0));
  if (!ctx) return std::nullopt;
  spng_set_image_limits(ctx.get(), static_cast<std::uint32_t>(limits.max_side),
                        static_cast<std::uint32_t>(limits.max_side));
  spng_set_chunk_limits(ctx.get(), kMaxChunk, kMaxChunkCache);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || !limits.admits(ihdr.width, ihdr.height)) {
    return std::nullopt;
  }
  const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
  Shrinker shrinker(width, height, fit_within(width, height, edge));
  // The input and the largest possible chunk cache count as held. With max_memory 64 MiB and a 2
  // MiB file, the whole-image budget is 54 MiB; once held reaches max_memory the budget is 0.
  const std::size_t held = bytes.size() + kMaxChunkCache;
  const std::size_t budget = limits.max_memory > held ? limits.max_memory - held : 0;
  limits.give_way();
  const bool decoded = ihdr.interlace_method != 0 ? shrink_whole(ctx.get(), shrinker, ihdr, budget)
                                                  : shrink_rows(ctx.get(), shrinker, ihdr, limits);
  if (!decoded || !shrinker.complete()) return std::nullopt;
  // Text is gathered only after decoding, so that chunks placed after the image data have been
  // read as well.
  if (text != nullptr) collect_text(ctx.get(), *text);
  return shrinker.take();
}

std::optional<RgbaImage> decode::png(Bytes bytes, int edge, const DecodeLimits& limits) {
  return detail::decode_png(bytes, edge, limits, nullptr);
}

namespace {

/// PNG stores straight alpha; ours is premultiplied.
std::vector<std::uint8_t> unpremultiplied(const RgbaImage& image) {
  std::vector<std::uint8_t> out(image.pixels);
  for (std::size_t i = 0; i < out.size(); i += 4) {
    const unsigned a = out[i + 3];
    // Opaque pixels are already straight, and fully transparent ones would divide by zero, so both
    // are left as they are.
    if (a == 0 || a == 255) continue;
    for (int k = 0; k < 3; ++k) {
      // For example, 64 with alpha 128 gives (64 × 255 + 64) / 128 = 128; adding a/2 rounds to
      // nearest, and min clamps channels above their alpha.
      out[i + k] = static_cast<std::uint8_t>(std::min(255u, (out[i + k] * 255u + a / 2) / a));
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> detail::encode_png(const RgbaImage& image) {
  if (image.empty()) return {};
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(image.width);
  ihdr.height = static_cast<std::uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0) return {};
  std::vector<std::uint8_t> straight = unpremultiplied(image);
  if (spng_encode_image(ctx.get(), straight.data(), straight.size(), SPNG_FMT_PNG,
                        SPNG_ENCODE_FINALIZE) != 0) {
    return {};
  }
  std::size_t size = 0;
  int error = 0;
  // The buffer belongs to the caller, so std::free releases it when this pointer goes out of
  // scope.
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &size, &error),
                                                  &std::free);
  if (!png || error != 0) return {};
  const auto* data = static_cast<const std::uint8_t*>(png.get());
  return {data, data + size};
}

}  // namespace thumbnail
