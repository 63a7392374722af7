/*
 * Decodes only the first frame of an in-memory GIF through giflib, paints it on the logical screen
 * and shrinks the result to fit within edge. Reader feeds giflib from a byte span. first_frame
 * walks records, keeping the transparent index from graphic control extensions, until the first
 * image descriptor, then reads that frame's index rows, de-interlacing them. compose maps indices
 * through the local or the global colour map, one screen row at a time, into the Shrinker. Memory
 * is budgeted as the input size plus one byte per frame pixel.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "shrinker.h"
#include "thumbnail/decode.h"

namespace thumbnail {

namespace {

struct Reader {
  decode::Bytes bytes;
  std::size_t at = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  // The request is clamped to the bytes left, so reading past the end returns a short count rather
  // than overrunning. A negative request reads 0.
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(wanted, 0)), reader->bytes.size() - reader->at);
  std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using Gif = std::unique_ptr<GifFileType, GifClose>;

/// The first frame's colour indices, one byte a pixel, rows in picture order.
struct Frame {
  GifImageDesc desc{};
  std::vector<std::uint8_t> indices;
  // GIF indices run from 0 to 255, so -1 never matches and means no transparency.
  int transparent = -1;
};

/// The transparent index, from the graphic control extension that precedes a frame.
bool read_extension(GifFileType* gif, Frame& frame) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  // block[0] is the sub-block length. In a graphic control extension, bit 0 of block[1] flags
  // transparency and block[4] holds the index. A later extension overwrites an earlier one.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1)) {
    frame.transparent = block[4];
  }
  // The remaining sub-blocks must be consumed, or giflib's next record read would start
  // mid-extension.
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

/// The picture row the n-th stored row of an interlaced frame belongs to.
int interlaced_row(int n, int height) {
  // Interlaced rows are stored in four passes: every 8th row from 0, every 8th from 4, every 4th
  // from 2, and every 2nd from 1. For height 10, the passes hold 2, 1, 2 and 5 rows, so stored row
  // 3 is picture row 2.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows = (height - kStart[pass] + kStep[pass] - 1) / kStep[pass];
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= std::max(rows, 0);
  }
  return 0;
}

bool read_frame(GifFileType* gif, Frame& frame, const DecodeLimits& limits, std::size_t held) {
  if (DGifGetImageDesc(gif) != GIF_OK) return false;
  frame.desc = gif->Image;
  const int w = frame.desc.Width, h = frame.desc.Height;
  // The product is taken in 64 bits, so large dimensions cannot wrap before the comparison.
  if (!limits.admits(w, h) || held + static_cast<std::uint64_t>(w) * h > limits.max_memory) {
    return false;
  }
  frame.indices.resize(static_cast<std::size_t>(w) * h);
  for (int n = 0; n < h; ++n) {
    limits.give_way();
    // Each stored row is written at its picture row, which leaves indices in picture order.
    const int y = frame.desc.Interlace ? interlaced_row(n, h) : n;
    if (DGifGetLine(gif, frame.indices.data() + static_cast<std::size_t>(y) * w, w) != GIF_OK) {
      return false;
    }
  }
  return true;
}

// Any record other than an extension or an image, such as the trailer, before the first image
// gives nothing.
std::optional<Frame> first_frame(GifFileType* gif, const DecodeLimits& limits, std::size_t held) {
  Frame frame;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      if (!read_extension(gif, frame)) return std::nullopt;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (!read_frame(gif, frame, limits, held)) return std::nullopt;
      return frame;
    } else {
      return std::nullopt;
    }
  }
}

/// Paints the frame on its logical screen row by row; what the frame leaves uncovered is
/// transparent.
std::optional<RgbaImage> compose(const Frame& frame, const ColorMapObject& colours, int screen_w,
                                 int screen_h, int edge) {
  // Rows are pushed top to bottom at full screen width; fit_within chooses the shrunken size.
  detail::Shrinker shrinker(screen_w, screen_h, fit_within(screen_w, screen_h, edge));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(screen_w) * 4);
  const GifImageDesc& d = frame.desc;
  for (int y = 0; y < screen_h; ++y) {
    // Clearing every row makes pixels the frame does not cover transparent black.
    std::fill(row.begin(), row.end(), 0);
    const int fy = y - d.Top;
    // Rows outside the frame skip the loop entirely; x starts at max(0, Left).
    for (int x = std::max(0, d.Left); fy >= 0 && fy < d.Height && x < screen_w; ++x) {
      const int fx = x - d.Left;
      if (fx >= d.Width) break;
      const int index = frame.indices[static_cast<std::size_t>(fy) * d.Width + fx];
      // Indices past the colour map's count are left transparent rather than read out of bounds.
      if (index == frame.transparent || index >= colours.ColorCount) continue;
      const GifColorType c = colours.Colors[index];
      std::uint8_t* px = row.data() + static_cast<std::size_t>(x) * 4;
      px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue, px[3] = 255;
    }
    shrinker.push_row(row.data(), detail::RowFormat::Rgba);
  }
  return shrinker.take();
}

}  // namespace

std::optional<RgbaImage> decode::gif(Bytes bytes, int edge, const DecodeLimits& limits) {
  // Input larger than max_memory is refused before giflib opens it.
  if (edge <= 0 || bytes.size() > limits.max_memory) return std::nullopt;
  Reader reader{bytes};
  int error = 0;
  Gif gif(DGifOpen(&reader, read_bytes, &error));
  if (!gif) return std::nullopt;
  const auto frame = first_frame(gif.get(), limits, bytes.size());
  if (!frame) return std::nullopt;
  // A frame's local colour map takes precedence over the global one.
  const ColorMapObject* colours = frame->desc.ColorMap ? frame->desc.ColorMap : gif->SColorMap;
  if (colours == nullptr || colours->Colors == nullptr) return std::nullopt;
  // A screen of zero size (seen in the wild) means the frame's own size.
  const bool screen = gif->SWidth > 0 && gif->SHeight > 0;
  // With SWidth 0, a frame at Left 10 and Width 100 gives a screen width of 110.
  const int w = screen ? gif->SWidth : frame->desc.Left + frame->desc.Width;
  const int h = screen ? gif->SHeight : frame->desc.Top + frame->desc.Height;
  if (!limits.admits(w, h)) return std::nullopt;
  return compose(*frame, *colours, w, h, edge);
}

}  // namespace thumbnail
