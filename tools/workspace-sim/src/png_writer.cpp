/*
 * Encodes an 8-bit RGB image as a minimal PNG: unfiltered scanlines compressed with zlib and
 * wrapped in IHDR, IDAT and IEND chunks after the PNG signature, each chunk built by chunk() from
 * put_u32 and a CRC.
 */
#include "png_writer.h"

#include <zlib.h>

#include <cassert>
#include <vector>

namespace workspace_sim {
namespace {

// Writes the most significant byte first, as PNG stores integers.
void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Each chunk is its data length, the four-byte type, the data, then a CRC over type and data but
// not the length.
void chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  put_u32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encode_png(std::uint32_t width, std::uint32_t height,
                       const std::function<Rgb(std::uint32_t, std::uint32_t)>& pixel) {
  std::string raw;
  raw.reserve((width * 3 + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each scanline begins with its filter byte, so a row takes width × 3 + 1 bytes.
    raw.push_back(0);  // no filter
    for (std::uint32_t x = 0; x < width; ++x) {
      auto p = pixel(x, y);
      raw.push_back(static_cast<char>(p.r));
      raw.push_back(static_cast<char>(p.g));
      raw.push_back(static_cast<char>(p.b));
    }
  }
  // compress2 lowers packed_size to the bytes it actually wrote, and only those go into IDAT.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> packed(packed_size);
  [[maybe_unused]] int rc =
      compress2(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6);
  assert(rc == Z_OK && "zlib failed to compress an image");
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packed_size));
  // IEND has no data, so it is just a zero length, its type and its CRC.
  chunk(out, "IEND", {});
  return out;
}

}  // namespace workspace_sim
