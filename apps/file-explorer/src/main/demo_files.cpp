/*
 * Builds demonstration files entirely in memory. A Raster paints one of the Scene pictures from
 * gradients, discs, glows, rectangles and trapezoids, then hands its pixels to vask_ui for PNG or
 * JPEG encoding. one_page_pdf assembles a PDF by hand, recording byte offsets for its
 * cross-reference table. write_zip streams a list of ZipMember through libarchive, and
 * epub_members produces such a list for a book whose cover is a painted picture. demo_projection
 * formats history-projection JSON from fixed version tables with made-up keys and digests from
 * demo_bytes, and set_attribute and write_file put the results on disk.
 */
#include "main/demo_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>

#include "sys/system_error.h"
#include "vask_ui/canvas.h"
#include "vask_ui/image_encode.h"

namespace files::demo {
namespace {

// ---- Pictures ---------------------------------------------------------------------------------

struct Rgb {
  // Channels hold 0–255 values as floats, the same scale as the bytes in the pixel buffer, so put
  // blends them without rescaling.
  float r, g, b;
};

// Linear blend from a at t = 0 to b at t = 1; t is clamped, so a row that rounds just outside its
// band gets the end colour rather than an overshoot.
Rgb mix(Rgb a, Rgb b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Splits 0xRRGGBB into three channels and ignores bits above the lowest 24; for example 0xAABBCC
// gives r = 0xAA, g = 0xBB, b = 0xCC.
constexpr Rgb hex(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xFF), static_cast<float>((v >> 8) & 0xFF),
          static_cast<float>(v & 0xFF)};
}

/// A small raster painter; shapes take coordinates in fractions of the picture's size so
/// every scene looks the same at any resolution.
class Raster {
 public:
  // Every pixel starts as opaque white, all four bytes 255; put never touches the fourth byte, so
  // the picture stays fully opaque.
  Raster(int width, int height)
      : w_(width), h_(height), rgba_(static_cast<std::size_t>(width) * height * 4, 255) {}

  // y0 and y1 are fractions of the height turned into rows by row(); t is the row's position
  // within the band, and the 1e-3 floor avoids dividing by zero when the band is empty.
  void vertical_gradient(float y0, float y1, Rgb top, Rgb bottom) {
    for (int y = row(y0); y < row(y1); ++y) {
      Rgb c = mix(top, bottom, (static_cast<float>(y) / h_ - y0) / std::max(y1 - y0, 1e-3f));
      for (int x = 0; x < w_; ++x)
        put(x, y, c, 1);
    }
  }
  // Covers the rows and columns from (x0, y0) up to but not including (x1, y1), all given as
  // fractions, blended at alpha.
  void rect(float x0, float y0, float x1, float y1, Rgb c, float alpha = 1) {
    for (int y = row(y0); y < row(y1); ++y) {
      for (int x = col(x0); x < col(x1); ++x)
        put(x, y, c, alpha);
    }
  }
  /// A disc with a soft one-pixel edge; `r` is a fraction of the picture's height.
  void disc(float cx, float cy, float r, Rgb c, float alpha = 1) {
    // Centre and radius in pixels: the radius scales with the height only, so a disc stays round
    // whatever the aspect ratio, and the loops scan only its bounding square, widened by a pixel
    // and clamped to the picture.
    float px = cx * w_, py = cy * h_, pr = r * h_;
    for (int y = std::max(0, static_cast<int>(py - pr - 1));
         y < std::min(h_, static_cast<int>(py + pr + 2)); ++y) {
      for (int x = std::max(0, static_cast<int>(px - pr - 1));
           x < std::min(w_, static_cast<int>(px + pr + 2)); ++x) {
        float d = std::hypot(x + 0.5f - px, y + 0.5f - py);
        // Coverage from the pixel centre's distance: full inside pr - 0.5, half at exactly pr,
        // none beyond pr + 0.5; with pr = 10, a centre 10.25 away gets 0.25.
        float cover = std::clamp(pr - d + 0.5f, 0.0f, 1.0f);
        if (cover > 0) put(x, y, c, cover * alpha);
      }
    }
  }
  /// A glow that fades from `c` at the centre to nothing at radius `r`.
  void glow(float cx, float cy, float r, Rgb c, float strength) {
    // Scans the whole picture; d is the distance as a fraction of the radius, and the weight falls
    // off quadratically, so at half the radius only a quarter of strength is applied.
    float px = cx * w_, py = cy * h_, pr = r * h_;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        float d = std::hypot(x - px, y - py) / pr;
        if (d < 1) put(x, y, c, (1 - d) * (1 - d) * strength);
      }
    }
  }
  /// A trapezoid between rows y0 and y1 whose left and right edges move linearly.
  void trapezoid(float y0, float y1, float top_left, float top_right, float bottom_left,
                 float bottom_right, Rgb c) {
    for (int y = row(y0); y < row(y1); ++y) {
      // t is the row's position between y0 and y1, and both edges are interpolated between their
      // top and bottom values; col() clamps them, so edges beyond 0 or 1 are cut at the border.
      float t = (static_cast<float>(y) / h_ - y0) / std::max(y1 - y0, 1e-3f);
      float l = top_left + (bottom_left - top_left) * t;
      float r = top_right + (bottom_right - top_right) * t;
      for (int x = col(l); x < col(r); ++x)
        put(x, y, c, 1);
    }
  }

  // Any format other than Png is encoded as JPEG.
  std::expected<Bytes, std::string> encode(PictureFormat format) const {
    auto image = vask_ui::Image::from_rgba(w_, h_, rgba_);
    return vask_ui::encode_image(image, format == PictureFormat::Png ? vask_ui::ImageFormat::Png
                                                                     : vask_ui::ImageFormat::Jpeg);
  }

 private:
  // Fraction to pixel index, rounded and clamped to [0, h_]; at h_ = 540, 0.62 gives lround(334.8)
  // = 335. Used as exclusive loop ends, so a band from 0 to 1 covers every row.
  int row(float f) const { return std::clamp(static_cast<int>(std::lround(f * h_)), 0, h_); }
  int col(float f) const { return std::clamp(static_cast<int>(std::lround(f * w_)), 0, w_); }
  // No bounds check here: every caller keeps x and y inside the picture through row/col or
  // explicit clamps. Each channel moves from its current value toward c by alpha, so alpha 1
  // replaces it and 0.5 lands halfway.
  void put(int x, int y, Rgb c, float alpha) {
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * w_ + x) * 4];
    auto blend = [&](std::uint8_t& dst, float src) {
      dst = static_cast<std::uint8_t>(std::lround(dst + (src - dst) * alpha));
    };
    blend(p[0], c.r);
    blend(p[1], c.g);
    blend(p[2], c.b);
  }

  // rgba_ is row-major with four bytes per pixel, w_ × h_ pixels in all.
  int w_, h_;
  std::vector<std::uint8_t> rgba_;
};

// Order matters: the glow and the disc are painted before the lower gradient, which overwrites
// them from 0.62 down, so the disc spanning 0.49 to 0.71 of the height is cut at that line. The
// six stripes then run from 0.65 to 0.90 as their half-width shrinks from 0.1 to 0.04.
void paint_sunset(Raster& r) {
  r.vertical_gradient(0, 0.62f, hex(0x2B1B4F), hex(0xF59E5B));
  r.glow(0.5f, 0.6f, 0.45f, hex(0xFFD39A), 0.7f);
  r.disc(0.5f, 0.6f, 0.11f, hex(0xFFE2A8));
  r.vertical_gradient(0.62f, 1, hex(0x3E3A6D), hex(0x141833));
  for (int i = 0; i < 6; ++i) {
    float y = 0.65f + i * 0.05f, half = 0.1f - i * 0.012f;
    r.rect(0.5f - half, y, 0.5f + half, y + 0.012f, hex(0xF7B86E), 0.8f);
  }
}

// Four boats at x = 0.42, 0.56, 0.70 and 0.84 with hulls alternating between two colours; each
// hull is wider at the top than at the bottom, and the mast and sail are drawn after it.
void paint_harbour(Raster& r) {
  r.vertical_gradient(0, 0.55f, hex(0x8EC5E8), hex(0xDDEEF7));
  r.vertical_gradient(0.55f, 1, hex(0x2F7C8F), hex(0x15404D));
  r.rect(0, 0.5f, 0.35f, 0.56f, hex(0x6B5B4B));
  for (int i = 0; i < 4; ++i) {
    float x = 0.42f + i * 0.14f;
    Rgb hull = i % 2 == 0 ? hex(0xE8E4DA) : hex(0xC8412F);
    r.trapezoid(0.6f, 0.66f, x, x + 0.1f, x + 0.015f, x + 0.085f, hull);
    r.rect(x + 0.048f, 0.34f, x + 0.054f, 0.6f, hex(0x3B3A36));
    r.trapezoid(0.36f, 0.58f, x + 0.056f, x + 0.06f, x + 0.056f, x + 0.1f, hex(0xF4F1EA));
  }
}

// Nine trees from x = 0.04 to 0.96; the last crown's right edge reaches 1.03 and is cut at the
// border by col(). Crown tops vary with i % 3 and shades with i % 4, each trunk paints over its
// crown, and the glow comes last so it lightens everything beneath it.
void paint_forest(Raster& r) {
  r.vertical_gradient(0, 1, hex(0x9CC79A), hex(0x1E3B22));
  for (int i = 0; i < 9; ++i) {
    float x = 0.04f + i * 0.115f;
    r.trapezoid(0.05f + (i % 3) * 0.05f, 0.72f, x + 0.02f, x + 0.05f, x, x + 0.07f,
                mix(hex(0x1F4D2B), hex(0x0F2616), (i % 4) / 4.0f));
    r.rect(x + 0.027f, 0.6f, x + 0.043f, 0.86f, hex(0x4A3222));
  }
  r.trapezoid(0.58f, 1, 0.47f, 0.53f, 0.22f, 0.78f, hex(0xC9A878));
  r.glow(0.5f, 0.1f, 0.6f, hex(0xFFF6C8), 0.35f);
}

// Eight petal discs around the centre; their x offset is 0.75 of the y offset in fractions, so the
// ring is round in pixels only when the width is 4/3 of the height. The centre discs are painted
// last, over the petals.
void paint_bloom(Raster& r) {
  r.vertical_gradient(0, 1, hex(0xDCEFD8), hex(0x7FB77E));
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * 0.785398f;
    r.disc(0.5f + std::cos(a) * 0.16f * 0.75f, 0.5f + std::sin(a) * 0.16f, 0.12f, hex(0xE86A92),
           0.9f);
  }
  r.disc(0.5f, 0.5f, 0.1f, hex(0xF7C948));
  r.disc(0.47f, 0.47f, 0.03f, hex(0xFFF1B8), 0.8f);
}

// The floor rectangle covers the lower third, then the glow, the trapezoid with its thin stem and
// the seven spines follow, each later shape painting over the earlier ones.
void paint_study(Raster& r) {
  r.vertical_gradient(0, 0.68f, hex(0xE9D8C0), hex(0xC9AE8C));
  r.rect(0, 0.68f, 1, 1, hex(0x6B4A2F));
  r.glow(0.78f, 0.35f, 0.5f, hex(0xFFE6A6), 0.6f);
  r.trapezoid(0.26f, 0.4f, 0.74f, 0.82f, 0.7f, 0.86f, hex(0x2E5E4E));
  r.rect(0.775f, 0.4f, 0.785f, 0.68f, hex(0x2B2B2B));
  for (int i = 0; i < 7; ++i) {
    static constexpr std::array<std::uint32_t, 7> kSpines = {0x8C2F39, 0x2F5D8C, 0xD9A441, 0x3F7F5F,
                                                             0x6C4A8C, 0xB85C38, 0x2F4858};
    float x = 0.1f + i * 0.055f;
    r.rect(x, 0.38f + (i % 3) * 0.03f, x + 0.045f, 0.68f, hex(kSpines[i]));
  }
}

void paint_coast(Raster& r) {
  r.vertical_gradient(0, 0.45f, hex(0x5FA8D3), hex(0xCDE7F0));
  r.vertical_gradient(0.45f, 0.7f, hex(0x1D6F8C), hex(0x3FA3B5));
  // Both right edges sit at 1, so the shape runs from a slanted left edge to the picture's right
  // border.
  r.trapezoid(0.62f, 1, 0.55f, 1, 0.2f, 1, hex(0xE6D3A3));
  r.disc(0.82f, 0.16f, 0.07f, hex(0xFFF4D0));
}

// Layers go from back to front, so the rectangles and the trapezoid paint over the glow.
void paint_cover(Raster& r) {
  r.vertical_gradient(0, 1, hex(0x18233F), hex(0x0B1020));
  r.glow(0.5f, 0.45f, 0.5f, hex(0xFFC766), 0.8f);
  r.rect(0.44f, 0.32f, 0.56f, 0.56f, hex(0x2A2A2A));
  r.rect(0.46f, 0.35f, 0.54f, 0.53f, hex(0xFFD98A));
  r.trapezoid(0.27f, 0.32f, 0.47f, 0.53f, 0.42f, 0.58f, hex(0x2A2A2A));
  r.rect(0.2f, 0.72f, 0.8f, 0.735f, hex(0xD8B46A));
}

// Every Scene enumerator has a case, so each call paints exactly one scene.
void paint_scene(Raster& r, Scene scene) {
  switch (scene) {
    case Scene::Sunset:
      return paint_sunset(r);
    case Scene::Harbour:
      return paint_harbour(r);
    case Scene::Forest:
      return paint_forest(r);
    case Scene::Bloom:
      return paint_bloom(r);
    case Scene::Study:
      return paint_study(r);
    case Scene::Coast:
      return paint_coast(r);
    case Scene::Cover:
      return paint_cover(r);
  }
}

// ---- PDF --------------------------------------------------------------------------------------

/// A PDF literal string: only printable ASCII survives (the standard fonts' encoding is not
/// UTF-8), and the three special characters are escaped.
std::string pdf_string(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return out + ")";
}

// ---- Attribute values -------------------------------------------------------------------------

/// 32 made-up bytes for keys and digests: `seed`, then each `step` more than the one before.
std::array<std::uint8_t, 32> demo_bytes(std::uint8_t seed, std::uint8_t step) {
  // Each byte is seed + i·step, wrapping modulo 256 through the cast; seed 0x21 with step 3 gives
  // 33, 36, and so on up to 126.
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * step);
  return bytes;
}

/// 32 bytes as the JSON array of integers that keys and digests are written as.
std::string byte_array(std::uint8_t seed, std::uint8_t step) {
  auto bytes = demo_bytes(seed, step);
  // The bytes are widened to int so fmt prints them as numbers rather than characters.
  return fmt::format("[{}]", fmt::join(std::vector<int>(bytes.begin(), bytes.end()), ","));
}

// These deleters let unique_ptr release the libarchive objects on every return path of write_zip.
struct ArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// archive_error_string can return null, so a fallback text keeps the message well formed.
std::string archive_error(archive* a, std::string_view what) {
  const char* text = archive_error_string(a);
  return fmt::format("{}: {}", what, text != nullptr ? text : "unknown archive error");
}

}  // namespace

std::expected<Bytes, std::string> picture(Scene scene, int width, int height,
                                          PictureFormat format) {
  // Non-positive sizes are rejected before any pixel buffer is allocated.
  if (width <= 0 || height <= 0) return std::unexpected(std::string("empty picture size"));
  Raster raster(width, height);
  paint_scene(raster, scene);
  return raster.encode(format);
}

std::string one_page_pdf(std::string_view title, const std::vector<std::string>& lines) {
  // A title band, the text, and a coloured plate below it: the band and the plate keep the page
  // recognisable in a square preview, which shows its middle.
  std::string content = "0.16 0.38 0.58 rg 0 292 300 60 re f\n";
  // The title is set in white on the band from y 292 to 352 of the 400-point page; the body starts
  // at y 268 with a 15-point leading, and each T* moves to the next line.
  content += fmt::format("BT /F1 18 Tf 1 1 1 rg 24 314 Td {} Tj ET\n", pdf_string(title));
  content += "BT /F1 11 Tf 0.15 0.15 0.15 rg 15 TL 24 268 Td";
  for (const std::string& line : lines)
    content += fmt::format(" {} Tj T*", pdf_string(line));
  content += " ET\n";
  // The plate spans x 24 to 276 and y 72 to 212, below the text, with a darker strip along its
  // bottom and two small filled shapes on it.
  content += "0.84 0.92 0.96 rg 24 72 252 140 re f\n";
  content += "0.24 0.52 0.64 rg 24 72 252 46 re f\n";
  content += "0.95 0.78 0.42 rg 212 176 m 226 176 l 219 190 l f\n";
  content += "0.2 0.22 0.28 rg 96 160 m 128 150 l 160 164 l 128 156 l f\n";

  // Object numbers are the array index plus one, which the references rely on: 1 catalog, 2 pages,
  // 3 page, 4 font, 5 contents, 6 info. The stream's Length is content.size(), which fits because
  // content ends in a newline before endstream.
  const std::array<std::string, 6> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] "
      "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      fmt::format("<< /Length {} >>\nstream\n{}endstream", content.size(), content),
      fmt::format("<< /Title {} /Producer (Files) >>", pdf_string(title)),
  };
  // The binary comment line tells transfer tools that the file is not plain text.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each offset is taken just before its object is appended, so it points at that object's "N 0
    // obj" line.
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  // startxref must point at the xref keyword, so the offset is taken before that section is
  // appended.
  std::size_t xref = pdf.size();
  // Every cross-reference entry is exactly 20 bytes, its line break included.
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  // Entry 0 is the free-list head, followed by one in-use entry per object, which makes the count
  // objects.size() + 1 = 7.
  for (std::size_t offset : offsets)
    pdf += fmt::format("{:010} 00000 n \n", offset);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info 6 0 R >>\nstartxref\n{}\n%%EOF\n",
                     objects.size() + 1, xref);
  return pdf;
}

std::expected<void, std::string> write_zip(const std::filesystem::path& path,
                                           const std::vector<ZipMember>& members) {
  // One archive handle serves the whole file, and one entry object is cleared and reused for every
  // member.
  std::unique_ptr<archive, ArchiveDeleter> a(archive_write_new());
  if (!a) return std::unexpected(std::string("cannot start a ZIP writer"));
  if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
      archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK) {
    return std::unexpected(archive_error(a.get(), path.string()));
  }
  std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
  for (const ZipMember& member : members) {
    // Compression is chosen per member and must be set before that member's header is written.
    int set = member.stored ? archive_write_zip_set_compression_store(a.get())
                            : archive_write_zip_set_compression_deflate(a.get());
    if (set != ARCHIVE_OK) return std::unexpected(archive_error(a.get(), member.name));
    archive_entry_clear(entry.get());
    archive_entry_set_pathname_utf8(entry.get(), member.name.c_str());
    // A name ending in '/' makes a folder entry with size 0 and no data.
    bool folder = member.name.ends_with('/');
    archive_entry_set_filetype(entry.get(), folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry.get(), folder ? 0755 : 0644);
    archive_entry_set_size(entry.get(), folder ? 0 : static_cast<la_int64_t>(member.data.size()));
    // A fixed date (1 June 2024) keeps the demonstration archives the same on every run.
    archive_entry_set_mtime(entry.get(), 1717236000, 0);
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) {
      return std::unexpected(archive_error(a.get(), member.name));
    }
    // Folders and empty files get a header only; archive_write_data reports failure as a negative
    // count.
    if (!folder && !member.data.empty() &&
        archive_write_data(a.get(), member.data.data(), member.data.size()) < 0) {
      return std::unexpected(archive_error(a.get(), member.name));
    }
    if (archive_write_finish_entry(a.get()) != ARCHIVE_OK) {
      return std::unexpected(archive_error(a.get(), member.name));
    }
  }
  // Closing finishes the archive on disk, so a failure here fails the whole call even when every
  // member was written.
  if (archive_write_close(a.get()) != ARCHIVE_OK) {
    return std::unexpected(archive_error(a.get(), path.string()));
  }
  return {};
}

std::expected<std::vector<ZipMember>, std::string> epub_members(std::string_view title,
                                                                std::string_view author) {
  // The cover is painted first, so a failure returns before any member is built.
  auto cover = picture(Scene::Cover, 360, 540, PictureFormat::Png);
  if (!cover) return std::unexpected(cover.error());
  std::vector<ZipMember> members;
  // Push order is archive order, and EPUB readers expect mimetype as the very first member.
  members.push_back({"mimetype", "application/epub+zip", true});
  members.push_back({"META-INF/container.xml",
                     R"(<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles>
    <rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
  </rootfiles>
</container>
)"});
  // Title and author are inserted as given; ch1.xhtml is both the only spine item and the
  // navigation document, and cover.png is marked as the cover image.
  members.push_back({"OEBPS/content.opf", fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="book-id">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="book-id">urn:uuid:5f0c1d7e-3a52-4c8b-9b1e-6a2f4d8c7e10</dc:identifier>
    <dc:title>{}</dc:title>
    <dc:creator>{}</dc:creator>
    <dc:language>en</dc:language>
    <meta property="dcterms:modified">2024-06-01T10:00:00Z</meta>
  </metadata>
  <manifest>
    <item id="ch1" href="ch1.xhtml" media-type="application/xhtml+xml" properties="nav"/>
    <item id="cover" href="cover.png" media-type="image/png" properties="cover-image"/>
  </manifest>
  <spine>
    <itemref idref="ch1"/>
  </spine>
</package>
)",
                                                      title, author)});
  members.push_back({"OEBPS/ch1.xhtml", fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">
<head><title>{0}</title></head>
<body>
  <nav epub:type="toc"><ol><li><a href="ch1.xhtml#one">Chapter One</a></li></ol></nav>
  <h1 id="one">Chapter One</h1>
  <p>Every evening the keeper climbed the hundred and twelve steps with a can of oil and a
  cloth, and every evening the harbour below waited for the light.</p>
</body>
</html>
)",
                                                    title)});
  // The encoded PNG bytes are copied unchanged into the member's string data.
  members.push_back({"OEBPS/cover.png", std::string(cover->begin(), cover->end())});
  return members;
}

namespace {

/// One version of a demonstration history.
struct DemoVersion {
  // parent is null for the first version, device_seed seeds byte_array for the device key, and
  // at_ms counts milliseconds since the epoch.
  const char* id;
  const char* parent;
  std::uint8_t device_seed;
  std::uint64_t at_ms;
  const char* provenance;
};

/// The first byte of the made-up content hash of a demonstration history's `index`th version.
std::uint8_t content_seed(std::size_t index) {
  // Index 0 gives 0x10, 1 gives 0x20 and 2 gives 0x30; from index 15 the product wraps past 255.
  // The metadata hash uses the next byte, so each version's digests differ but stay predictable.
  return static_cast<std::uint8_t>(0x10 * (index + 1));
}

/// A history projection of one person's versions; `conflicts` is the JSON array as written.
std::string demo_projection(std::string_view record, std::span<const DemoVersion> versions,
                            std::span<const char* const> heads, std::string_view conflicts) {
  // The same person key is used for every version; only the device key varies.
  const std::string person = byte_array(0x21, 3);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    const DemoVersion& v = versions[i];
    // A version has at most one parent: a JSON array holding its id, or an empty array for the
    // first version.
    std::string parents = v.parent != nullptr ? fmt::format("[\"{}\"]", v.parent) : "[]";
    const std::uint8_t seed = content_seed(i);
    // The content hash uses step 7 from the version's seed, the same bytes conflict_demo
    // reproduces for its content-hash attribute.
    items.push_back(fmt::format(
        R"({{"id":"{}","record_id":"{}","parents":{},"actor":{{"person":{},"device":{}}},)"
        R"("timestamp_ms":{},"content_hash":{},"metadata_hash":{},"provenance":"{}"}})",
        v.id, record, parents, person, byte_array(v.device_seed, 5), v.at_ms, byte_array(seed, 7),
        byte_array(seed + 1, 11), v.provenance));
  }
  std::vector<std::string> quoted_heads;
  for (const char* head : heads)
    quoted_heads.push_back(fmt::format("\"{}\"", head));
  // total_versions is the full count and both truncation flags are false, since every version and
  // the given conflicts are written out.
  return fmt::format(
      R"({{"schema_version":1,"record_id":"{}","total_versions":{},"versions_truncated":false,)"
      R"("heads":[{}],"versions":[{}],"conflicts_truncated":false,"conflicts":{}}})",
      record, versions.size(), fmt::join(quoted_heads, ","), fmt::join(items, ","), conflicts);
}

}  // namespace

std::string history_demo_projection() {
  // 3, 10 and 12 June 2024: drafted on the laptop, edited twice.
  static constexpr std::array<DemoVersion, 3> kVersions = {{
      {"a1f0c3d2-0001-4c6e-9a10-2b3c4d5e6f01", nullptr, 0x40, 1717408800000, "Create"},
      {"a1f0c3d2-0002-4c6e-9a10-2b3c4d5e6f02", "a1f0c3d2-0001-4c6e-9a10-2b3c4d5e6f01", 0x40,
       1718013600000, "Edit"},
      {"a1f0c3d2-0003-4c6e-9a10-2b3c4d5e6f03", "a1f0c3d2-0002-4c6e-9a10-2b3c4d5e6f02", 0x90,
       1718190000000, "Edit"},
  }};
  // The history is a straight chain in which each version is the parent of the next, so only the
  // newest is a head.
  static constexpr std::array<const char*, 1> kHeads = {kVersions.back().id};
  return demo_projection(kHistoryDemoRecordId, kVersions, kHeads, "[]");
}

ConflictDemo conflict_demo() {
  // 4 June 2024: written on the laptop, then edited on the laptop and on the tablet before
  // either saw the other's change.
  static constexpr std::array<DemoVersion, 3> kVersions = {{
      {"b2e1d4c3-0001-4d7f-8b21-3c4d5e6f7a01", nullptr, 0x40, 1717495200000, "Create"},
      {"b2e1d4c3-0002-4d7f-8b21-3c4d5e6f7a02", "b2e1d4c3-0001-4d7f-8b21-3c4d5e6f7a01", 0x40,
       1717498800000, "Edit"},
      {"b2e1d4c3-0003-4d7f-8b21-3c4d5e6f7a03", "b2e1d4c3-0001-4d7f-8b21-3c4d5e6f7a01", 0x90,
       1717499400000, "Edit"},
  }};
  // Versions 2 and 3 both name version 1 as their parent, so both are heads, and the conflict
  // lists exactly those two.
  static constexpr std::array<const char*, 2> kHeads = {kVersions[1].id, kVersions[2].id};
  const std::string conflicts =
      fmt::format(R"([{{"id":"{}","record_id":"{}","versions":["{}","{}"],"status":"Open"}}])",
                  kConflictDemoId, kConflictDemoRecordId, kVersions[1].id, kVersions[2].id);
  // The content hash is the same set of bytes demo_projection wrote for index 1, content_seed(1) =
  // 0x20 with step 7, given here as raw bytes rather than JSON.
  return {demo_projection(kConflictDemoRecordId, kVersions, kHeads, conflicts), [] {
            auto bytes = demo_bytes(content_seed(1), 7);
            return std::string(bytes.begin(), bytes.end());
          }()};
}

std::expected<void, std::string> set_attribute(const std::filesystem::path& path, const char* name,
                                               std::string_view value) {
  int rc;
  do {
    // Retries while a signal interrupts the call; flags 0 create the attribute or replace an
    // existing one.
    rc = ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    return std::unexpected(
        fmt::format("{} on {}: {}", name, path.string(), sys::system_error_text(errno)));
  }
  return {};
}

std::expected<void, std::string> write_file(const std::filesystem::path& path,
                                            std::string_view content) {
  // Failures in opening, writing or flushing all leave the stream's error state set, which is
  // checked once after close, so any of them yields the same message.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) return std::unexpected(fmt::format("cannot write {}", path.string()));
  return {};
}

}  // namespace files::demo
