#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "thumbnail/frame_gate.h"

namespace thumbnail {

/// A decoded thumbnail: 8-bit RGBA with premultiplied alpha, rows tightly packed (width × 4
/// bytes each). Premultiplied so that scaling and painting never darken the edges of
/// transparent images; most thumbnails are opaque photos, where it makes no difference.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  bool opaque() const;
  std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 4; }
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width * 4;
  }

  static RgbaImage blank(int width, int height);
};

/// What one decode may cost. Dimensions are checked against these as soon as a header is read,
/// before any pixel buffer exists, so a file that claims 65,535 × 65,535 pixels is refused
/// without allocating anything; `max_memory` bounds every buffer a decode holds at once (the
/// file's bytes, the decoder's own working memory where the library lets us bound it, and the
/// intermediate rows).
struct DecodeLimits {
  int max_side = 32768;
  std::uint64_t max_pixels = 268'435'456;  // 16,384 × 16,384
  std::size_t max_memory = 256u << 20;
  /// Where a decode gives way to the window's frames (between rows); none: never.
  const FrameGate* gate = nullptr;

  /// A safe point of the decode: waits while the window draws.
  void give_way() const {
    if (gate != nullptr) gate->pass();
  }

  /// True when an image of this size may be decoded at all.
  bool admits(std::uint64_t width, std::uint64_t height) const {
    return width > 0 && height > 0 && width <= static_cast<std::uint64_t>(max_side) &&
           height <= static_cast<std::uint64_t>(max_side) && width * height <= max_pixels;
  }
};

/// The size of a thumbnail of a `width` × `height` image: its longer side becomes `edge`,
/// the shorter one keeps the proportion (at least one pixel); images already that small keep
/// their size, since enlarging adds nothing a painter could not do at draw time.
struct Size2 {
  int width = 0;
  int height = 0;
};
Size2 fit_within(int width, int height, int edge);

}  // namespace thumbnail
