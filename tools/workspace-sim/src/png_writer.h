#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace workspace_sim {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

/// A PNG image (8-bit RGB) whose pixels come from `pixel(x, y)`: the sample photos and their
/// embedded thumbnails.
std::string encode_png(std::uint32_t width, std::uint32_t height,
                       const std::function<Rgb(std::uint32_t x, std::uint32_t y)>& pixel);

}  // namespace workspace_sim
