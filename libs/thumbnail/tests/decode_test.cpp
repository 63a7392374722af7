/*
 * Table-driven decoder tests. Each format case builds a fixture, decodes it at edge 256, and
 * checks the size and the four quadrant colours within a per-case tolerance. The same cases, cut
 * short or corrupted, must decode to nothing, except that a PDF cut in half may be repaired.
 * Further tests cover refusal by claimed header dimensions and by the memory bound, EXIF
 * orientation, premultiplied transparency and EPUB cover lookup. The last tests check fit_within's
 * arithmetic and the Shrinker's averaging.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "image_checks.h"
#include "image_fixtures.h"
#include "shrinker.h"
#include "thumbnail/decode.h"

namespace thumbnail {
namespace {

using testing::Bytes;
using testing::kBlue;
using testing::kGreen;
using testing::kRed;
using testing::kWhite;
using testing::quadrants;
using testing::Rgba;

constexpr int kEdge = 256;

using Decoder = std::function<std::optional<RgbaImage>(decode::Bytes, int, const DecodeLimits&)>;

const Decoder kImage = [](decode::Bytes b, int e, const DecodeLimits& l) {
  return decode::image(b, e, l);
};
const Decoder kPdf = [](decode::Bytes b, int e, const DecodeLimits& l) {
  return decode::pdf(b, e, l);
};
const Decoder kEpub = [](decode::Bytes b, int e, const DecodeLimits& l) {
  return decode::epub(b, e, l);
};

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The tolerance is the allowed difference per channel: larger for lossy formats, 0 for lossless
// ones.
struct FormatCase {
  const char* name;
  std::function<Bytes()> make;
  Decoder decoder;
  Size2 size;
  std::array<Rgba, 4> quadrants;
  int tolerance;
  bool repairable = false;  // poppler repairs a PDF cut short while its first page is there
};

const std::array<Rgba, 4> kQuadrants = {kRed, kGreen, kBlue, kWhite};

// 800 × 600 fits to 256 × 192, and the 40 × 30 case is below the edge and keeps its size.
std::vector<FormatCase> jpeg_cases() {
  const auto q = [](int w, int h) { return quadrants(w, h); };
  return {
      {"jpeg",
       [&] { return testing::jpeg(800, 600, q(800, 600)); },
       kImage,
       {256, 192},
       kQuadrants,
       24},
      {"progressive jpeg",
       [&] { return testing::jpeg(800, 600, q(800, 600), {.progressive = true}); },
       kImage,
       {256, 192},
       kQuadrants,
       24},
      {"jpeg smaller than the edge",
       [&] { return testing::jpeg(40, 30, q(40, 30)); },
       kImage,
       {40, 30},
       kQuadrants,
       24},
      {"portrait jpeg at a DCT scale of 3/8",
       [&] { return testing::jpeg(480, 700, q(480, 700)); },
       kImage,
       {175, 256},
       kQuadrants,
       24},
  };
}

// For the 301 × 299 GIF, (299 × 256 + 150) / 301 = 254, so it fits to 256 × 254.
std::vector<FormatCase> png_gif_webp_cases() {
  const auto q = [](int w, int h) { return quadrants(w, h); };
  return {
      {"png",
       [&] { return testing::png(600, 300, q(600, 300)); },
       kImage,
       {256, 128},
       kQuadrants,
       0},
      {"interlaced png",
       [&] { return testing::png(600, 300, q(600, 300), {.interlaced = true}); },
       kImage,
       {256, 128},
       kQuadrants,
       0},
      {"gif",
       [&] { return testing::gif(300, 300, q(300, 300)); },
       kImage,
       {256, 256},
       kQuadrants,
       0},
      {"interlaced gif",
       [&] { return testing::gif(301, 299, q(301, 299), true); },
       kImage,
       {256, 254},
       kQuadrants,
       0},
      {"lossy webp",
       [&] { return testing::webp(512, 384, q(512, 384)); },
       kImage,
       {256, 192},
       kQuadrants,
       40},
      {"lossless webp",
       [&] { return testing::webp(512, 384, q(512, 384), true); },
       kImage,
       {256, 192},
       kQuadrants,
       0},
  };
}

// The 300 × 400 page fits to 192 × 256. The 360 × 540 covers give (360 × 256 + 270) / 540 = 171
// for their width.
std::vector<FormatCase> document_cases() {
  const auto q = [](int w, int h) { return quadrants(w, h); };
  return {
      {"pdf page",
       [] { return bytes_of(testing::pdf(300, 400, kBlue)); },
       kPdf,
       {192, 256},
       {kBlue, kBlue, kBlue, kBlue},
       8,
       true},
      {"epub 3 cover",
       [&] {
         return testing::epub(testing::png(360, 540, q(360, 540)), "cover.png",
                              testing::CoverMark::Epub3Property);
       },
       kEpub,
       {171, 256},
       kQuadrants,
       0},
      {"epub 2 cover with an escaped name",
       [&] {
         return testing::epub(testing::jpeg(360, 540, q(360, 540)), "my cover.jpg",
                              testing::CoverMark::Epub2Meta);
       },
       kEpub,
       {171, 256},
       kQuadrants,
       24},
  };
}

std::vector<FormatCase> format_cases() {
  std::vector<FormatCase> cases = jpeg_cases();
  // Moves each table into one list so both format tests run over the same cases.
  std::ranges::move(png_gif_webp_cases(), std::back_inserter(cases));
  std::ranges::move(document_cases(), std::back_inserter(cases));
  return cases;
}

TEST(DecodeTest, EveryFormatGivesItsPicture) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.make();
    // Empty braces give the default limits.
    const auto image = c.decoder(bytes, kEdge, {});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.size.width);
    EXPECT_EQ(image->height, c.size.height);
    EXPECT_TRUE(testing::quadrants_are(*image, c.quadrants, c.tolerance));
  }
}

TEST(DecodeTest, TruncatedOrCorruptInputGivesNothing) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    const Bytes whole = c.make();
    // Four breakages: the first half, the first 20 bytes, nothing at all, and the first 12 bytes
    // followed by 4000 fixed filler bytes.
    const std::vector<std::pair<const char*, Bytes>> broken = {
        {"first half", Bytes(whole.begin(), whole.begin() + whole.size() / 2)},
        {"first 20 bytes", Bytes(whole.begin(), whole.begin() + 20)},
        {"empty", Bytes()},
        {"garbage after 12 bytes", [&] {
           Bytes b(whole.begin(), whole.begin() + 12);
           for (int i = 0; i < 4000; ++i)
             b.push_back(static_cast<std::uint8_t>(i * 7919 >> 3));
           return b;
         }()}};
    for (const auto& [how, bytes] : broken) {
      // Only a PDF cut in half may still decode; every other breakage must fail for every case.
      if (c.repairable && std::string(how) == "first half") continue;
      EXPECT_FALSE(c.decoder(bytes, kEdge, {}).has_value()) << how;
    }
  }
}

TEST(DecodeTest, ClaimedDimensionsBeyondTheLimitsAreRefusedFromTheHeader) {
  // Each fixture holds only a header claiming these dimensions, so a refusal must come from the
  // header alone.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"png of 50,000 x 50,000", testing::png_claiming(50'000, 50'000)},
      {"png of 20,000 x 20,000 (too many pixels)", testing::png_claiming(20'000, 20'000)},
      {"png of 1 x 4,000,000,000", testing::png_claiming(1, 4'000'000'000u)},
      {"jpeg of 65,535 x 65,535", testing::jpeg_claiming(65'535, 65'535)},
      {"jpeg of 40,000 x 10", testing::jpeg_claiming(40'000, 10)},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(decode::image(bytes, kEdge, {}).has_value()) << name;
  }
}

TEST(DecodeTest, ImagesNeedingMoreThanTheMemoryBoundAreRefused) {
  // A bound of 4 MiB, below the 16,000,000 bytes of a full 2000 × 2000 RGBA image.
  const DecodeLimits tight{.max_memory = 4u << 20};
  const auto picture = quadrants(2000, 2000);
  // Streamed formats hold a row at a time and fit; progressive JPEGs keep every coefficient
  // and interlaced PNGs every pixel, which does not.
  EXPECT_TRUE(decode::image(testing::jpeg(2000, 2000, picture), kEdge, tight).has_value());
  EXPECT_TRUE(decode::image(testing::png(2000, 2000, picture), kEdge, tight).has_value());
  EXPECT_FALSE(
      decode::image(testing::jpeg(2000, 2000, picture, {.progressive = true}), kEdge, tight)
          .has_value());
  EXPECT_FALSE(decode::image(testing::png(2000, 2000, picture, {.interlaced = true}), kEdge, tight)
                   .has_value());
}

struct OrientationCase {
  int orientation;
  Size2 size;
  std::array<Rgba, 4> quadrants;  // top left, top right, bottom left, bottom right
};

TEST(DecodeTest, JpegsAreTurnedUprightByTheirExifOrientation) {
  // Stored: red, green on top; blue, white below; 64 x 32.
  const std::vector<OrientationCase> cases = {
      {0, {64, 32}, {kRed, kGreen, kBlue, kWhite}},  // no EXIF block
      {1, {64, 32}, {kRed, kGreen, kBlue, kWhite}},
      {2, {64, 32}, {kGreen, kRed, kWhite, kBlue}},  // mirrored
      {3, {64, 32}, {kWhite, kBlue, kGreen, kRed}},  // turned half way
      {4, {64, 32}, {kBlue, kWhite, kRed, kGreen}},  // upside down mirrored
      {5, {32, 64}, {kRed, kBlue, kGreen, kWhite}},  // transposed
      {6, {32, 64}, {kBlue, kRed, kWhite, kGreen}},  // needs a quarter turn clockwise
      {7, {32, 64}, {kWhite, kGreen, kBlue, kRed}},  // transversed
      {8, {32, 64}, {kGreen, kWhite, kRed, kBlue}},  // needs a quarter turn anticlockwise
      {9, {64, 32}, {kRed, kGreen, kBlue, kWhite}},  // out of range: left as stored
  };
  for (const OrientationCase& c : cases) {
    SCOPED_TRACE(c.orientation);
    const auto image = decode::image(
        testing::jpeg(64, 32, quadrants(64, 32), {.orientation = c.orientation}), kEdge, {});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, c.size.width);
    EXPECT_EQ(image->height, c.size.height);
    EXPECT_TRUE(testing::quadrants_are(*image, c.quadrants, 24));
  }
}

TEST(DecodeTest, ExifBlocksThatEndEarlyGiveTheUprightDefault) {
  const Bytes block = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0};
  EXPECT_EQ(decode::exif_orientation(block), 6);
  // Every cut up to size − 3 bytes loses the orientation entry, and each must fall back to 1
  // rather than fail.
  for (std::size_t cut = 0; cut < block.size() - 2; ++cut) {
    EXPECT_EQ(decode::exif_orientation(decode::Bytes(block.data(), cut)), 1) << cut;
  }
  Bytes far_ifd = block;
  far_ifd[4] = 0xFF;  // IFD0 beyond the block
  EXPECT_EQ(decode::exif_orientation(far_ifd), 1);
}

TEST(DecodeTest, TransparencyIsPremultiplied) {
  const auto half_clear = [](int x, int) {
    return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 0};
  };
  // At edge 2 the 4 × 1 image becomes 2 × 1, each output pixel averaging two equal pixels, so the
  // clear one stays 0, 0, 0, 0.
  const auto image = decode::png(testing::png(4, 1, half_clear), 2, {});
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 2);
  EXPECT_EQ(testing::pixel(*image, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(testing::pixel(*image, 1, 0), (Rgba{0, 0, 0, 0}));
  const auto gif = decode::gif(testing::gif(4, 1, half_clear), 1, {});
  ASSERT_TRUE(gif.has_value());
  // Half red, half clear: premultiplied red at half coverage, not a darkened opaque red.
  EXPECT_EQ(testing::pixel(*gif, 0, 0), (Rgba{128, 0, 0, 128}));
}

TEST(DecodeTest, EpubCoversThatCannotBeFoundGiveNothing) {
  const Bytes cover = testing::png(30, 40, quadrants(30, 40));
  // Three failures: no cover is marked, the cover path climbs out of the book, and the input is a
  // PNG rather than an EPUB.
  EXPECT_FALSE(
      decode::epub(testing::epub(cover, "cover.png", testing::CoverMark::None), kEdge, {}));
  EXPECT_FALSE(decode::epub(
      testing::epub(cover, "../../../escape.png", testing::CoverMark::Epub3Property), kEdge, {}));
  EXPECT_FALSE(decode::epub(testing::png(8, 8, quadrants(8, 8)), kEdge, {}));
}

TEST(FitWithinTest, TheLongerSideBecomesTheEdge) {
  // 0 × 5 gives 0 × 0, and 10000 × 1 keeps a height of 1.
  const std::vector<std::tuple<int, int, int, Size2>> cases = {
      {4000, 3000, 256, {256, 192}}, {3000, 4000, 256, {192, 256}}, {100, 50, 256, {100, 50}},
      {10000, 1, 256, {256, 1}},     {1, 10000, 256, {1, 256}},     {0, 5, 256, {0, 0}},
      {300, 300, 256, {256, 256}}};
  for (const auto& [w, h, edge, expected] : cases) {
    const Size2 got = fit_within(w, h, edge);
    EXPECT_EQ(got.width, expected.width) << w << "x" << h;
    EXPECT_EQ(got.height, expected.height) << w << "x" << h;
  }
}

TEST(ShrinkerTest, AveragesEveryCoveredPixel) {
  // 3 x 2 to 1 x 1: the mean of six pixels, rounded.
  detail::Shrinker shrinker(3, 2, {1, 1});
  const std::uint8_t top[] = {0, 0, 0, 0, 30, 60, 90, 0, 60, 120, 180, 0};
  const std::uint8_t bottom[] = {90, 180, 255, 0, 0, 0, 0, 0, 0, 0, 3, 0};
  shrinker.push_row(top, detail::RowFormat::Rgbx);
  // take before the last row returns an empty image of width 0.
  EXPECT_FALSE(shrinker.take().width);  // not complete yet
  shrinker.push_row(bottom, detail::RowFormat::Rgbx);
  const RgbaImage out = shrinker.take();
  ASSERT_EQ(out.width, 1);
  // The red sums to 180 and the blue to 528, giving 30 and 88 after dividing by six. Rgbx forces
  // every alpha to 255.
  EXPECT_EQ(testing::pixel(out, 0, 0), (Rgba{30, 60, 88, 255}));
}

}  // namespace
}  // namespace thumbnail
