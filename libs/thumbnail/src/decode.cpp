/*
 * Recognises an image format from its leading magic bytes and hands the data to the matching
 * decoder. file() first filters by extension through category::decodable. EPUBs are then read
 * through their path, and other files are read whole before being decoded as PDF or by sniffing.
 * Because dispatch goes by content, a ".png" file that holds JPEG bytes decodes as JPEG.
 */
#include <algorithm>
#include <array>

#include "sys/fd_io.h"
#include "thumbnail/decode.h"

namespace thumbnail::decode {

namespace {

// The length check runs before std::equal, so a short head never reads past its end. Each char is
// cast to uint8_t, so magic bytes above 0x7F such as 0xFF compare correctly.
bool starts_with(Bytes bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

Format sniff(Bytes head) {
  if (starts_with(head, "\xFF\xD8\xFF")) return Format::Jpeg;
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return Format::Png;
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return Format::Gif;
  // RIFF sits at offset 0 and "WEBP" at offset 8, which needs at least 12 bytes. The size field in
  // bytes 4 to 7 is not checked.
  if (starts_with(head, "RIFF") && starts_with(head, "WEBP", 8)) return Format::WebP;
  return Format::Unknown;
}

std::optional<RgbaImage> image(Bytes bytes, int edge, const DecodeLimits& limits) {
  switch (sniff(bytes)) {
    case Format::Jpeg:
      return jpeg(bytes, edge, limits);
    case Format::Png:
      return png(bytes, edge, limits);
    case Format::Gif:
      return gif(bytes, edge, limits);
    case Format::WebP:
      return webp(bytes, edge, limits);
    case Format::Unknown:
      break;
  }
  return std::nullopt;
}

std::optional<RgbaImage> file(const std::filesystem::path& path, category::Category category,
                              int edge, const DecodeLimits& limits) {
  // The path's extension decides eligibility, while the caller's category decides the route below.
  if (!category::decodable(path)) return std::nullopt;
  if (category == category::Category::Ebook) return epub_file(path, edge, limits);
  const auto bytes = sys::read_file(path, limits.max_memory);
  if (!bytes) return std::nullopt;
  if (category == category::Category::Pdf) return pdf(sys::byte_view(*bytes), edge, limits);
  // Non-PDF bytes go through sniff, so the content, not the extension, picks the image decoder.
  return image(sys::byte_view(*bytes), edge, limits);
}

}  // namespace thumbnail::decode
