#pragma once

#include <cstdint>
#include <vector>

#include "thumbnail/image.h"

namespace thumbnail::detail {

/// How the pixels of one pushed row are laid out.
enum class RowFormat {
  Rgbx,               ///< R, G, B and an ignored fourth byte: opaque
  Rgba,               ///< R, G, B, A with straight alpha
  BgraPremultiplied,  ///< B, G, R, A with premultiplied alpha (the native 32-bit ARGB order)
};

/// Shrinks an image that arrives one row at a time, top to bottom, to `target` (never larger
/// than the source), averaging all the source pixels each target pixel covers. Only one row of
/// sums is held, so a decoder can stream a large image through it without ever holding its
/// full-size pixels.
class Shrinker {
 public:
  Shrinker(int source_width, int source_height, Size2 target);

  void push_row(const std::uint8_t* row, RowFormat format);
  /// True once every source row has been pushed.
  bool complete() const { return next_row_ == source_height_; }
  int rows_pushed() const { return next_row_; }
  /// The finished image; empty unless complete.
  RgbaImage take();

 private:
  template <RowFormat format>
  void accumulate(const std::uint8_t* row);
  template <RowFormat format>
  void copy(const std::uint8_t* row);
  void flush_row();

  int source_width_;
  int source_height_;
  bool same_size_;
  RgbaImage out_;
  std::vector<int> column_of_;        // target column of each source column
  std::vector<float> column_weight_;  // 1 / the source columns of each target column
  std::vector<std::uint32_t> sums_;   // per target column: premultiplied R, G, B and A
  int next_row_ = 0;
  int current_target_row_ = 0;
  int rows_in_current_ = 0;
};

/// Turns an image by its EXIF orientation (1 to 8; anything else leaves it as it is).
RgbaImage apply_orientation(RgbaImage image, int orientation);

}  // namespace thumbnail::detail
