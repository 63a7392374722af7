#include "shrinker.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace thumbnail {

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
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return image;
}

Size2 fit_within(int width, int height, int edge) {
  if (width <= 0 || height <= 0 || edge <= 0) return {};
  if (width <= edge && height <= edge) return {width, height};
  const auto scaled = [edge](int side, int longer) {
    const auto v = (static_cast<std::int64_t>(side) * edge + longer / 2) / longer;
    return static_cast<int>(std::max<std::int64_t>(1, v));
  };
  if (width >= height) return {edge, scaled(height, width)};
  return {scaled(width, height), edge};
}

}  // namespace thumbnail

namespace thumbnail::detail {

Shrinker::Shrinker(int source_width, int source_height, Size2 target)
    : source_width_(source_width),
      source_height_(source_height),
      out_(RgbaImage::blank(target.width, target.height)),
      column_of_(static_cast<std::size_t>(source_width)),
      column_span_(static_cast<std::size_t>(target.width), 0),
      sums_(static_cast<std::size_t>(target.width) * 4, 0) {
  assert(target.width <= source_width && target.height <= source_height && "never enlarges");
  for (int x = 0; x < source_width; ++x) {
    const int column = static_cast<int>(static_cast<std::int64_t>(x) * target.width / source_width);
    column_of_[static_cast<std::size_t>(x)] = column;
    ++column_span_[static_cast<std::size_t>(column)];
  }
}

void Shrinker::push_row(const std::uint8_t* row, RowFormat format) {
  if (complete()) return;
  const int target_row =
      static_cast<int>(static_cast<std::int64_t>(next_row_) * out_.height / source_height_);
  if (target_row != current_target_row_) {
    flush_row();
    current_target_row_ = target_row;
  }
  std::uint64_t* sums = sums_.data();
  const int* column_of = column_of_.data();
  for (int x = 0; x < source_width_; ++x, row += 4) {
    std::uint64_t* s = sums + static_cast<std::size_t>(column_of[x]) * 4;
    switch (format) {
      case RowFormat::Rgbx:
        s[0] += row[0] * 255u, s[1] += row[1] * 255u, s[2] += row[2] * 255u, s[3] += 255u * 255u;
        break;
      case RowFormat::Rgba: {
        const unsigned a = row[3];
        s[0] += row[0] * a, s[1] += row[1] * a, s[2] += row[2] * a, s[3] += a * 255u;
        break;
      }
      case RowFormat::BgraPremultiplied:
        s[0] += row[2] * 255u, s[1] += row[1] * 255u, s[2] += row[0] * 255u, s[3] += row[3] * 255u;
        break;
    }
  }
  ++rows_in_current_;
  if (++next_row_ == source_height_) flush_row();
}

void Shrinker::flush_row() {
  if (rows_in_current_ == 0) return;
  std::uint8_t* out = out_.row(current_target_row_);
  for (int c = 0; c < out_.width; ++c) {
    const std::uint64_t n = static_cast<std::uint64_t>(column_span_[static_cast<std::size_t>(c)]) *
                            rows_in_current_ * 255u;
    std::uint64_t* s = sums_.data() + static_cast<std::size_t>(c) * 4;
    for (int k = 0; k < 4; ++k) {
      out[c * 4 + k] = static_cast<std::uint8_t>(n == 0 ? 0 : (s[k] + n / 2) / n);
      s[k] = 0;
    }
  }
  rows_in_current_ = 0;
}

RgbaImage Shrinker::take() {
  if (!complete()) return {};
  return std::exchange(out_, RgbaImage{});
}

namespace {

/// Where the pixel at (x, y) of the turned image comes from, for an image of `w` × `h` before
/// turning. Orientations 5 to 8 swap the sides.
std::pair<int, int> source_of(int orientation, int x, int y, int w, int h) {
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

RgbaImage apply_orientation(const RgbaImage& image, int orientation) {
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
