/*
 * Reads and compares RGBA pixels of a decoded thumbnail for test assertions. pixel reads one pixel
 * through the image's row pointer, and near compares all four channels within a tolerance.
 * quadrants_are samples the centres of the four quadrants and reports the first one that differs,
 * printed with the stream operator.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>

#include "image_fixtures.h"
#include "thumbnail/image.h"

namespace thumbnail::testing {

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
             << ")";
}

inline Rgba pixel(const RgbaImage& image, int x, int y) {
  // Four bytes per pixel in r, g, b, a order; x and y must lie inside the image.
  const std::uint8_t* p = image.row(y) + static_cast<std::size_t>(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The channels are promoted to int before subtracting, so the differences are signed.
inline bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

/// The colours at the centres of the four quadrants: top left, top right, bottom left,
/// bottom right.
inline std::array<Rgba, 4> quadrant_colours(const RgbaImage& image) {
  // Integer centres: for a 256x192 image the samples are at (64,48), (192,48), (64,144) and
  // (192,144).
  const int w = image.width, h = image.height;
  return {pixel(image, w / 4, h / 4), pixel(image, 3 * w / 4, h / 4),
          pixel(image, w / 4, 3 * h / 4), pixel(image, 3 * w / 4, 3 * h / 4)};
}

inline ::testing::AssertionResult quadrants_are(const RgbaImage& image,
                                                const std::array<Rgba, 4>& expected,
                                                int tolerance) {
  const auto got = quadrant_colours(image);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!near(got[i], expected[i], tolerance)) {
      return ::testing::AssertionFailure()
             << "quadrant " << i << " is " << got[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace thumbnail::testing
