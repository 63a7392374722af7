#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

/// Small images made in memory by the same libraries the decoders read, so that tests and
/// benchmarks need no committed binaries and can make exactly the file a case is about.
namespace thumbnail::testing {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

/// The colour of each pixel of a picture of the given size.
using Picture = std::function<Rgba(int x, int y)>;

/// Red, green on top; blue, white below: which corner went where shows any turn or mirror.
Picture quadrants(int width, int height);
Picture solid(Rgba colour);

struct JpegOptions {
  int quality = 90;
  int orientation = 0;  ///< 0: no EXIF block
  bool progressive = false;
};
Bytes jpeg(int width, int height, const Picture& picture, const JpegOptions& options = {});

struct PngOptions {
  bool interlaced = false;
  std::vector<std::pair<std::string, std::string>> text;  ///< tEXt chunks
};
Bytes png(int width, int height, const Picture& picture, const PngOptions& options = {});

/// A GIF of at most 255 distinct colours; pixels with alpha 0 use the transparent index.
Bytes gif(int width, int height, const Picture& picture, bool interlaced = false);
Bytes webp(int width, int height, const Picture& picture, bool lossless = false);

/// A one-page PDF of `width` × `height` points filled with `colour`.
std::string pdf(double width, double height, Rgba colour);
/// A one-page PDF of `width` × `height` points that draws the page description `content`.
std::string pdf_drawing(double width, double height, const std::string& content);
/// The page description of a rectangle filled with `colour`, its corner at (x, y) from the
/// page's bottom left, in points.
std::string pdf_fill(Rgba colour, double x, double y, double width, double height);

/// How an EPUB names its cover.
enum class CoverMark { Epub3Property, Epub2Meta, None };
/// An EPUB whose package document sits in OEBPS/ and names `cover` (stored as
/// OEBPS/images/<cover_name>, its href percent-escaped) as its cover.
Bytes epub(const Bytes& cover, const std::string& cover_name, CoverMark mark);

/// A PNG signature and header claiming the size, followed by nothing: the header alone must
/// be enough to refuse it.
Bytes png_claiming(std::uint32_t width, std::uint32_t height);
/// A small valid JPEG whose frame header has been changed to claim the size.
Bytes jpeg_claiming(std::uint16_t width, std::uint16_t height);

}  // namespace thumbnail::testing
