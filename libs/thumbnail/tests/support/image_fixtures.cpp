/*
 * Generates test images and documents in memory. A Picture callback maps each coordinate to a
 * colour, and the encoders turn it into JPEG, PNG, GIF or WebP bytes through the usual C
 * libraries. Minimal one-page PDFs are written by hand with a cross-reference table, EPUBs are
 * zipped with a package document that marks the cover in one of two ways, and some PNG and JPEG
 * headers claim sizes that their data does not hold. Buffers allocated by a library are copied
 * into Bytes and freed before returning.
 */
#include "image_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <gif_lib.h>
#include <spng.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace thumbnail::testing {

namespace {

// Row-major with four bytes per pixel, so pixel (x, y) starts at (y*width + x)*4; for width 3,
// pixel (1, 2) starts at byte 28.
std::vector<std::uint8_t> rgba_pixels(int width, int height, const Picture& picture) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = picture(x, y);
      std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return out;
}

/// The APP1 payload of an EXIF block holding only an orientation, big-endian.
Bytes exif_orientation_block(int orientation) {
  return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
          0,    0,    0,   8,  // header, IFD0 at 8
          0,    1,             // one entry
          0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<std::uint8_t>(orientation),
          0,    0,    0,   0,   0, 0};  // no next IFD
}

// Writes the value most significant byte first, as PNG lengths and header fields need.
void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// Top left red, top right green, bottom left blue, bottom right white; for odd sizes the middle
// column goes right, e.g. width 5 puts columns 2 to 4 on the right.
Picture quadrants(int width, int height) {
  return [width, height](int x, int y) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? kGreen : kRed;
    return right ? kWhite : kBlue;
  };
}

Picture solid(Rgba colour) {
  return [colour](int, int) { return colour; };
}

Bytes jpeg(int width, int height, const Picture& picture, const JpegOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output with malloc and sets size when compression finishes, so the
  // buffer is copied and freed with std::free below.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  // Pixels are read as RGBX, so the alpha byte that rgba_pixels writes is ignored.
  info.in_color_space = JCS_EXT_RGBX;
  // Defaults must come after the colour space is set and before quality and progression, which
  // override them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Markers can be written only after start and before the first scanline, which is why the EXIF
  // block goes here.
  if (options.orientation != 0) {
    const Bytes block = exif_orientation_block(options.orientation);
    jpeg_write_marker(&info, JPEG_APP0 + 1, block.data(), static_cast<unsigned>(block.size()));
  }
  const std::vector<std::uint8_t> pixels = rgba_pixels(width, height, picture);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows, though it only reads them.
    JSAMPROW row = const_cast<std::uint8_t*>(pixels.data()) +
                   static_cast<std::size_t>(info.next_scanline) * width * 4;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

Bytes png(int width, int height, const Picture& picture, const PngOptions& options) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                          &spng_ctx_free);
  // Encoding to a buffer keeps the output inside the context until spng_get_png_buffer hands it
  // over.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(width);
  ihdr.height = static_cast<std::uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  ihdr.interlace_method = options.interlaced ? 1 : 0;
  spng_set_ihdr(ctx.get(), &ihdr);
  std::vector<spng_text> chunks(options.text.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // The vector value-initializes each chunk and the copy stops one byte short, so keywords stay
    // zero-terminated; the text pointers refer to strings in options, which must outlive the
    // encode.
    std::strncpy(chunks[i].keyword, options.text[i].first.c_str(), sizeof chunks[i].keyword - 1);
    chunks[i].type = SPNG_TEXT;
    chunks[i].length = options.text[i].second.size();
    chunks[i].text = const_cast<char*>(options.text[i].second.c_str());
  }
  if (!chunks.empty())
    spng_set_text(ctx.get(), chunks.data(), static_cast<std::uint32_t>(chunks.size()));
  std::vector<std::uint8_t> pixels = rgba_pixels(width, height, picture);
  if (spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                        SPNG_ENCODE_FINALIZE) != 0) {
    throw std::runtime_error("cannot encode the PNG fixture");
  }
  std::size_t size = 0;
  int error = 0;
  // The caller owns the returned buffer, hence std::free after copying.
  auto* data = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx.get(), &size, &error));
  Bytes bytes(data, data + size);
  std::free(data);
  return bytes;
}

namespace {

// Output callback for giflib: appends each chunk to the Bytes passed as user data and reports
// every byte as written.
int write_gif(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

/// The picture's colours as a palette (index 0 transparent) and its pixels as indices.
std::pair<std::vector<GifColorType>, std::vector<GifPixelType>> palette_of(int width, int height,
                                                                           const Picture& picture) {
  // Index 0 is reserved for transparent pixels, so opaque colours start at 1; each distinct RGB
  // gets the next index in the order it first appears.
  std::vector<GifColorType> colours{{0, 0, 0}};
  std::map<std::uint32_t, GifPixelType> index;
  std::vector<GifPixelType> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = picture(x, y);
      if (c.a == 0) {
        pixels.push_back(0);
        continue;
      }
      const std::uint32_t key = c.r << 16 | c.g << 8 | c.b;
      auto [it, added] = index.emplace(key, static_cast<GifPixelType>(colours.size()));
      if (added) colours.push_back({c.r, c.g, c.b});
      pixels.push_back(it->second);
    }
  }
  // GIF palettes must have a power-of-two size: padding grows 5 colours to 8, and a lone entry is
  // padded to 2 below.
  while (colours.size() < 256 && (colours.size() & (colours.size() - 1)) != 0) {
    colours.push_back({0, 0, 0});
  }
  if (colours.size() < 2) colours.push_back({0, 0, 0});
  return {colours, pixels};
}

}  // namespace

Bytes gif(int width, int height, const Picture& picture, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* file = EGifOpen(&out, write_gif, &error);
  auto [colours, pixels] = palette_of(width, height, picture);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EGifSetGifVersion(file, true);
  EGifPutScreenDesc(file, width, height, 8, 0, map);
  // Graphic control block with the transparency flag set, naming index 0 as transparent.
  const GifByteType control[4] = {1, 0, 0, 0};  // transparent index 0
  EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, control);
  EGifPutImageDesc(file, 0, 0, width, height, interlaced, nullptr);
  // Interlaced rows are written in GIF's four-pass order; for height 10 that is 0, 8, then 4, then
  // 2, 6, then 1, 3, 5, 7, 9.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    for (int y = interlaced ? kStart[pass] : 0; y < height; y += interlaced ? kStep[pass] : 1) {
      EGifPutLine(file, pixels.data() + static_cast<std::size_t>(y) * width, width);
    }
  }
  EGifCloseFile(file, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes webp(int width, int height, const Picture& picture, bool lossless) {
  const std::vector<std::uint8_t> pixels = rgba_pixels(width, height, picture);
  std::uint8_t* out = nullptr;
  // The stride is width*4 bytes; lossy encoding uses quality 90.
  const std::size_t size =
      lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out)
               : WebPEncodeRGBA(pixels.data(), width, height, width * 4, 90, &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// PDF colour operands run from 0 to 1, so a channel of 255 becomes 1.000; re f fills the
// rectangle.
std::string pdf_fill(Rgba colour, double x, double y, double width, double height) {
  char content[160];
  std::snprintf(content, sizeof content, "%.3f %.3f %.3f rg %.2f %.2f %.2f %.2f re f\n",
                colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, x, y, width, height);
  return content;
}

std::string pdf(double width, double height, Rgba colour) {
  return pdf_drawing(width, height, pdf_fill(colour, 0, 0, width, height));
}

// Objects are numbered 1 to 4 in array order (catalog, page tree, page, content stream), and the
// references 2 0 R, 3 0 R and 4 0 R depend on that order.
std::string pdf_drawing(double width, double height, const std::string& content) {
  char page[200];
  std::snprintf(page, sizeof page,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Contents 4 0 R >>", width,
                height);
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page,
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::size(objects); ++i) {
    // Each object's byte offset is recorded before it is appended, for the xref table.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // Five entries, the free entry 0 plus the four objects; every entry line is exactly 20 bytes,
  // which the fixed-width formats keep.
  out += "xref\n0 5\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  // startxref holds the offset where the xref keyword begins.
  out += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

namespace {

// Each member is a regular file with mode 0644 whose size is declared in its header before the
// data is written.
void add_member(archive* a, const std::string& name, const void* data, std::size_t size) {
  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                      &archive_entry_free);
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
  archive_write_header(a, entry.get());
  archive_write_data(a, data, size);
}

/// The href of a member name: spaces escaped, as package documents write them.
std::string href_of(const std::string& name) {
  std::string out;
  for (const char c : name)
    out += c == ' ' ? std::string("%20") : std::string(1, c);
  return out;
}

// Epub2Meta adds a metadata entry naming item c1 as the cover, and Epub3Property gives item c1 the
// cover-image property; with neither mark the cover is left unmarked.
std::string package_document(const std::string& cover_name, CoverMark mark) {
  const std::string meta =
      mark == CoverMark::Epub2Meta ? R"(<meta name="cover" content="c1"/>)" : "";
  const std::string property =
      mark == CoverMark::Epub3Property ? R"( properties="cover-image")" : "";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title>)" +
         meta + R"(</metadata>
  <manifest>
    <item id="ch1" href="text/ch1.xhtml" media-type="application/xhtml+xml"/>
    <item id="c1" href="images/)" +
         href_of(cover_name) + R"(" media-type="image/png")" + property + R"(/>
  </manifest>
  <spine><itemref idref="ch1"/></spine>
</package>
)";
}

}  // namespace

Bytes epub(const Bytes& cover, const std::string& cover_name, CoverMark mark) {
  static const std::string kContainer = R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>
)";
  // The zip is written into a fixed buffer the size of the cover plus 65536 bytes for the text
  // members and zip headers; used reports how much of it was filled.
  std::vector<char> buffer(cover.size() + 65536);
  std::size_t used = 0;
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(),
                                                            &archive_write_free);
  archive_write_set_format_zip(a.get());
  archive_write_open_memory(a.get(), buffer.data(), buffer.size(), &used);
  // The mimetype member comes first, as EPUB readers expect; 20 is the length of its text.
  add_member(a.get(), "mimetype", "application/epub+zip", 20);
  add_member(a.get(), "META-INF/container.xml", kContainer.data(), kContainer.size());
  const std::string package = package_document(cover_name, mark);
  add_member(a.get(), "OEBPS/content.opf", package.data(), package.size());
  add_member(a.get(), "OEBPS/text/ch1.xhtml", "<html/>", 7);
  // The cover is stored under its raw name, matching the escaped href in the package document.
  add_member(a.get(), "OEBPS/images/" + cover_name, cover.data(), cover.size());
  archive_write_close(a.get());
  return Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
}

Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  // Only the PNG signature and an IHDR chunk with a valid CRC, with no image data: enough for a
  // reader to see the claimed size.
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_be32(out, 13);
  const std::size_t chunk = out.size();
  for (char c : std::string("IHDR"))
    out.push_back(static_cast<std::uint8_t>(c));
  put_be32(out, width);
  put_be32(out, height);
  for (std::uint8_t b : {8, 6, 0, 0, 0})
    out.push_back(b);  // 8-bit RGBA, not interlaced
  // The CRC covers the chunk type and its 13 data bytes, 17 bytes starting at the type.
  put_be32(out, static_cast<std::uint32_t>(crc32(0, out.data() + chunk, 17)));
  return out;
}

Bytes jpeg_claiming(std::uint16_t width, std::uint16_t height) {
  // A real 16x16 JPEG whose frame header is rewritten, so the size read from the header differs
  // from the data.
  Bytes bytes = jpeg(16, 16, solid(kRed));
  // The baseline frame header: FF C0, length, precision, height, width.
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      // Height comes before width, each as a high byte then a low byte, e.g. 1000 becomes 0x03
      // 0xE8.
      bytes[i + 5] = static_cast<std::uint8_t>(height >> 8), bytes[i + 6] = height & 0xFF;
      bytes[i + 7] = static_cast<std::uint8_t>(width >> 8), bytes[i + 8] = width & 0xFF;
      break;
    }
  }
  return bytes;
}

}  // namespace thumbnail::testing
