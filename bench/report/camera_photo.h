#pragma once

#include <algorithm>
#include <cstdint>

#include "image_fixtures.h"

namespace files::bench {

/// A photo-like picture: broad gradients that differ per photo, fine detail and sensor noise,
/// so that its JPEG is as large and as slow to decode as a camera's of the same size.
inline thumbnail::testing::Picture camera_photo(int seed) {
  return [seed](int x, int y) {
    std::uint32_t n = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u ^ seed * 83492791u);
    n ^= n >> 13;
    n *= 0x5bd1e995u;
    const int noise = static_cast<int>(n >> 27) - 16;
    const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    const int detail = ((x / 3 + y / 5 + seed) % 17) * 3;
    return thumbnail::testing::Rgba{clamp((x / 16 + seed * 40) % 256 + noise),
                                    clamp((y / 12 + seed * 17) % 256 + detail + noise),
                                    clamp(((x + y) / 28) % 256 - detail + noise), 255};
  };
}

}  // namespace files::bench
