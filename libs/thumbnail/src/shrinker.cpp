/*
 * Shrinks images that arrive one row at a time by averaging the premultiplied pixels each target
 * pixel covers, and turns finished images upright by EXIF orientation. The Shrinker constructor
 * maps every source column to a target column and works out a weight for each target column.
 * push_row then takes one of two paths. When the sizes match, it copies each row as it comes.
 * Otherwise it adds each row into a single row of per-column sums, and flush_row turns those sums
 * into a target row when the target row changes or the last source row arrives. take hands over
 * the image only once every source row has been pushed.
 */
#include "shrinker.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <utility>

namespace thumbnail {

// Reads only every fourth byte, the alpha, so an image with no pixels counts as opaque.
bool RgbaImage::opaque() const {
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != 255) return false;
  }
  return true;
}

RgbaImage RgbaImage::blank(int width, int height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  // The width is cast to size_t before multiplying, so width × height × 4 is computed in size_t
  // rather than int. The pixels start zeroed, which is transparent black.
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return image;
}

Size2 fit_within(int width, int height, int edge) {
  // Any non-positive input gives a default Size2, which the tests expect to be 0 × 0.
  if (width <= 0 || height <= 0 || edge <= 0) return {};
  // Images already within the edge keep their size and are never enlarged.
  if (width <= edge && height <= edge) return {width, height};
  const auto scaled = [edge](int side, int longer) {
    // The product is computed in 64 bits, and adding half of `longer` rounds to the nearest pixel.
    // For example, 4000 × 3000 at edge 256 gives (3000 × 256 + 2000) / 4000 = 192.
    const auto v = (static_cast<std::int64_t>(side) * edge + longer / 2) / longer;
    // A very thin side is kept at one pixel or more: for 10000 × 1, (256 + 5000) / 10000 is 0, so
    // the result is raised to 1.
    return static_cast<int>(std::max<std::int64_t>(1, v));
  };
  // Square images take this branch, so 300 × 300 becomes 256 × 256.
  if (width >= height) return {edge, scaled(height, width)};
  return {scaled(width, height), edge};
}

}  // namespace thumbnail

namespace thumbnail::detail {

Shrinker::Shrinker(int source_width, int source_height, Size2 target)
    : source_width_(source_width),
      source_height_(source_height),
      same_size_(target.width == source_width && target.height == source_height),
      out_(RgbaImage::blank(target.width, target.height)) {
  assert(target.width <= source_width && target.height <= source_height && "never enlarges");
  // An equal size needs no column map, weights or sums, because push_row copies rows straight into
  // the output.
  if (same_size_) return;
  column_of_.resize(static_cast<std::size_t>(source_width));
  std::vector<int> span(static_cast<std::size_t>(target.width), 0);
  for (int x = 0; x < source_width; ++x) {
    // The target column is the floor of x × target width / source width, so columns map in order,
    // each source column to exactly one target column. For example, 3 columns shrunk to 1 all map
    // to column 0.
    const int column = static_cast<int>(static_cast<std::int64_t>(x) * target.width / source_width);
    column_of_[static_cast<std::size_t>(x)] = column;
    ++span[static_cast<std::size_t>(column)];
  }
  column_weight_.reserve(span.size());
  for (const int n : span)
    column_weight_.push_back(n == 0 ? 0.0f : 1.0f / static_cast<float>(n));
  // Four sums per target column, reused for each target row in turn.
  sums_.assign(static_cast<std::size_t>(target.width) * 4, 0);
}

namespace {

/// One pixel as premultiplied R, G, B, A.
template <RowFormat format>
inline void premultiplied(const std::uint8_t* p, std::uint32_t out[4]) {
  // The fourth byte is ignored and the alpha is forced to 255.
  if constexpr (format == RowFormat::Rgbx) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
  } else if constexpr (format == RowFormat::Rgba) {
    const std::uint32_t a = p[3];
    // v × a / 255, rounded, without a division.
    const auto mul = [a](std::uint32_t v) { return ((v * a + 128) * 257) >> 16; };
    // For example, v = 255 and a = 128 give (32640 + 128) × 257 >> 16 = 128.
    out[0] = mul(p[0]), out[1] = mul(p[1]), out[2] = mul(p[2]), out[3] = a;
  } else {
    // Already premultiplied, so this only reorders the bytes from B, G, R to R, G, B.
    out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
  }
}

}  // namespace

template <RowFormat format>
void Shrinker::accumulate(const std::uint8_t* row) {
  std::uint32_t* sums = sums_.data();
  const int* column_of = column_of_.data();
  std::uint32_t px[4];
  // Every source pixel in the row adds its premultiplied channels to the sums of its target
  // column.
  for (int x = 0; x < source_width_; ++x, row += 4) {
    premultiplied<format>(row, px);
    std::uint32_t* s = sums + static_cast<std::size_t>(column_of[x]) * 4;
    s[0] += px[0], s[1] += px[1], s[2] += px[2], s[3] += px[3];
  }
}

template <RowFormat format>
void Shrinker::copy(const std::uint8_t* row) {
  // Source row next_row_ becomes the output row with the same number, since the sizes match.
  std::uint8_t* out = out_.row(next_row_);
  if constexpr (format == RowFormat::Rgbx) {
    // The common case of cached and small photos: a plain copy with the alpha bytes set.
    std::memcpy(out, row, static_cast<std::size_t>(source_width_) * 4);
    for (int x = 0; x < source_width_; ++x)
      out[x * 4 + 3] = 255;
    return;
  }
  std::uint32_t px[4];
  for (int x = 0; x < source_width_; ++x, row += 4, out += 4) {
    premultiplied<format>(row, px);
    // For Rgba this writes premultiplied values, and for BGRA it only reorders the bytes.
    out[0] = static_cast<std::uint8_t>(px[0]), out[1] = static_cast<std::uint8_t>(px[1]);
    out[2] = static_cast<std::uint8_t>(px[2]), out[3] = static_cast<std::uint8_t>(px[3]);
  }
}

namespace {

/// Calls `body` with the row format as a compile-time constant, so that the per-pixel loops
/// are compiled once for each format.
template <typename Body>
void with_format(RowFormat format, Body&& body) {
  // Each case passes a distinct compile-time constant, and calling f() inside the lambda yields
  // the enum value used as the template argument.
  switch (format) {
    case RowFormat::Rgbx:
      return body(std::integral_constant<RowFormat, RowFormat::Rgbx>{});
    case RowFormat::Rgba:
      return body(std::integral_constant<RowFormat, RowFormat::Rgba>{});
    case RowFormat::BgraPremultiplied:
      return body(std::integral_constant<RowFormat, RowFormat::BgraPremultiplied>{});
  }
}

}  // namespace

void Shrinker::push_row(const std::uint8_t* row, RowFormat format) {
  // Rows pushed after the last one are ignored.
  if (complete()) return;
  if (same_size_) {
    with_format(format, [&](auto f) { copy<f()>(row); });
    ++next_row_;
    return;
  }
  // The target row is the floor of the source row × target height / source height, so consecutive
  // source rows share a target row. In a 2-row source shrunk to 1 row, both rows map to row 0.
  const int target_row =
      static_cast<int>(static_cast<std::int64_t>(next_row_) * out_.height / source_height_);
  // A new target row means the previous one has received all its source rows, so its sums must be
  // written out before this row adds to them. On the first row, nothing has been added yet, so
  // flush_row does nothing.
  if (target_row != current_target_row_) {
    flush_row();
    current_target_row_ = target_row;
  }
  with_format(format, [&](auto f) { accumulate<f()>(row); });
  ++rows_in_current_;
  // No later row will trigger the flush of the last target row, so it is flushed here.
  if (++next_row_ == source_height_) flush_row();
}

// Each sum is divided by the number of source columns × source rows it covered, rounding half up.
// For 3 × 2 to 1 × 1, the red sums 0, 30, 60, 90, 0 and 0 make 180, and 180 × 1/3 × 1/2 gives 30.
void Shrinker::flush_row() {
  if (rows_in_current_ == 0) return;
  std::uint8_t* out = out_.row(current_target_row_);
  const float row_weight = 1.0f / static_cast<float>(rows_in_current_);
  std::uint32_t* s = sums_.data();
  for (int c = 0; c < out_.width; ++c, s += 4, out += 4) {
    const float weight = column_weight_[static_cast<std::size_t>(c)] * row_weight;
    for (int k = 0; k < 4; ++k) {
      out[k] = static_cast<std::uint8_t>(static_cast<float>(s[k]) * weight + 0.5f);
      // The sums are cleared for the next target row.
      s[k] = 0;
    }
  }
  rows_in_current_ = 0;
}

RgbaImage Shrinker::take() {
  if (!complete()) return {};
  // The exchange leaves out_ empty, so a second take returns an empty image.
  return std::exchange(out_, RgbaImage{});
}

namespace {

/// Where the pixel at (x, y) of the turned image comes from, for an image of `w` × `h` before
/// turning. Orientations 5 to 8 swap the sides.
std::pair<int, int> source_of(int orientation, int x, int y, int w, int h) {
  // Maps a pixel of the output back to the source. For example, with orientation 6 on a 64 × 32
  // image, the output is 32 × 64 and output (0, 0) reads source (0, 31), the bottom-left pixel.
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

RgbaImage apply_orientation(RgbaImage image, int orientation) {
  // Orientation 1, any value outside 2 to 8, and an empty image all return the image unchanged.
  if (orientation < 2 || orientation > 8 || image.empty()) return image;
  const bool swaps = orientation >= 5;
  RgbaImage out =
      RgbaImage::blank(swaps ? image.height : image.width, swaps ? image.width : image.height);
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* dst = out.row(y);
    for (int x = 0; x < out.width; ++x) {
      const auto [sx, sy] = source_of(orientation, x, y, image.width, image.height);
      std::copy_n(image.row(sy) + static_cast<std::size_t>(sx) * 4, 4, dst + x * 4);
    }
  }
  return out;
}

}  // namespace thumbnail::detail
