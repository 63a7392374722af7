/*
 * Decodes a WebP into a thumbnail with libwebp. It reads the header features first and refuses
 * sizes outside the limits. For an animation, it pulls the first frame's bitstream out through the
 * demux API and decodes it as a still. decode_still has libwebp scale straight into a preallocated
 * image of the fitted size, as premultiplied RGBA.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "thumbnail/decode.h"

namespace thumbnail {

namespace {

// Deleter for unique_ptr, so the demuxer is freed on every return path.
struct DemuxFree {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

/// The bitstream of an animation's first frame (without its offset on the canvas, which a
/// thumbnail does without).
std::optional<decode::Bytes> first_frame(decode::Bytes bytes) {
  const WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemux(&data));
  if (!demux) return std::nullopt;
  WebPIterator frame{};
  // Frames in the demux API are numbered from 1.
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return std::nullopt;
  // The fragment points into `bytes`, which outlives the demuxer.
  decode::Bytes fragment(frame.fragment.bytes, frame.fragment.size);
  WebPDemuxReleaseIterator(&frame);
  return fragment;
}

std::optional<RgbaImage> decode_still(decode::Bytes bytes, const WebPBitstreamFeatures& features,
                                      int edge, const DecodeLimits& limits) {
  // The dimensions are checked before anything of that size is allocated.
  if (!limits.admits(features.width, features.height)) return std::nullopt;
  limits.give_way();
  // An alpha plane is decoded at full size before scaling.
  const std::uint64_t alpha_plane =
      features.has_alpha ? static_cast<std::uint64_t>(features.width) * features.height : 0;
  // The memory estimate is the input plus one byte per pixel of alpha plane. A 4000 × 3000 image
  // with alpha adds 12,000,000 bytes.
  if (bytes.size() + alpha_plane > limits.max_memory) return std::nullopt;
  const Size2 target = fit_within(features.width, features.height, edge);
  RgbaImage image = RgbaImage::blank(target.width, target.height);
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return std::nullopt;
  // Images already within the edge are decoded at their own size, without scaling.
  config.options.use_scaling = target.width != features.width || target.height != features.height;
  config.options.scaled_width = target.width;
  config.options.scaled_height = target.height;
  config.output.colorspace = MODE_rgbA;  // premultiplied, as our images are
  // libwebp writes into image.pixels, so WebPFreeDecBuffer releases only what libwebp allocated
  // itself, not the image.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  // Rows are packed with no padding, four bytes per pixel.
  config.output.u.RGBA.stride = target.width * 4;
  config.output.u.RGBA.size = image.pixels.size();
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return std::nullopt;
  return image;
}

}  // namespace

std::optional<RgbaImage> decode::webp(Bytes bytes, int edge, const DecodeLimits& limits) {
  // A non-positive edge, or input larger than the memory bound, is refused before any parsing.
  if (edge <= 0 || bytes.size() > limits.max_memory) return std::nullopt;
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return std::nullopt;
  }
  if (!features.has_animation) return decode_still(bytes, features, edge, limits);
  const auto frame = first_frame(bytes);
  // The features are read again from the frame alone, and a frame that still claims animation is
  // refused.
  if (!frame || WebPGetFeatures(frame->data(), frame->size(), &features) != VP8_STATUS_OK ||
      features.has_animation) {
    return std::nullopt;
  }
  return decode_still(*frame, features, edge, limits);
}

}  // namespace thumbnail
