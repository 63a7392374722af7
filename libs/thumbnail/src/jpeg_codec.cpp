// JPEG through libjpeg's own API (libjpeg-turbo): it lets us choose the DCT scale, keep the
// EXIF marker and bound the decoder's memory, which the TurboJPEG wrapper does not.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "codecs.h"
#include "shrinker.h"

namespace thumbnail {

namespace {

/// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
/// the setjmp in the function that called into the library. Only that function's C calls lie
/// between, so no C++ destructor is skipped.
struct JpegErrors {
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
  bool premature_end = false;
};

void on_fatal(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

/// Warnings are silent, except that a file which ends early is remembered: libjpeg would pad
/// it with grey, and a truncated photo gives no preview rather than a half-grey one.
void on_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
    reinterpret_cast<JpegErrors*>(info->err)->premature_end = true;
  }
}

jpeg_error_mgr* install_errors(JpegErrors& errors) {
  jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = on_fatal;
  errors.mgr.emit_message = on_message;
  return &errors.mgr;
}

constexpr int kRowBatch = 16;

/// Everything one decode holds, owned by the caller of the setjmp function so that a jump
/// leaves every object in a known state for its destructor.
struct DecodeSession {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  std::optional<detail::Shrinker> shrinker;
  std::vector<std::uint8_t> rows;
  int orientation = 1;
  ~DecodeSession() { jpeg_destroy_decompress(&info); }
};

/// Memory libjpeg keeps for the whole image when it cannot decode in one pass (progressive
/// and multi-scan files keep every coefficient: 128 bytes per 8 × 8 block and component).
std::uint64_t whole_image_memory(const jpeg_decompress_struct& info) {
  if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info))) return 0;
  std::uint64_t total = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    const std::uint64_t w = comp.width_in_blocks + comp.h_samp_factor;
    const std::uint64_t h = comp.height_in_blocks + comp.v_samp_factor;
    total += w * h * DCTSIZE2 * sizeof(JCOEF);
  }
  return total;
}

/// The smallest scale M/8 whose output still covers `edge` on the longer side (8/8 for
/// images already smaller).
unsigned covering_scale(unsigned longer, int edge) {
  for (unsigned m = 1; m < 8; ++m) {
    if ((longer * m + 7) / 8 >= static_cast<unsigned>(edge)) return m;
  }
  return 8;
}

int orientation_of(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6) continue;
    static constexpr unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (std::equal(kExif, kExif + 6, m->data)) {
      return decode::exif_orientation({m->data + 6, m->data_length - 6});
    }
  }
  return 1;
}

/// Adobe writes CMYK inverted; other writers store ink amounts.
void cmyk_to_rgbx(std::uint8_t* row, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, row += 4) {
    unsigned c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    row[0] = static_cast<std::uint8_t>(c * k / 255);
    row[1] = static_cast<std::uint8_t>(m * k / 255);
    row[2] = static_cast<std::uint8_t>(y * k / 255);
  }
}

bool prepare_output(DecodeSession& s, int edge, const DecodeLimits& limits, std::size_t held) {
  jpeg_decompress_struct& info = s.info;
  if (!limits.admits(info.image_width, info.image_height)) return false;
  if (held + whole_image_memory(info) > limits.max_memory) return false;
  info.scale_num = covering_scale(std::max(info.image_width, info.image_height), edge);
  info.scale_denom = 8;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
  info.do_fancy_upsampling = FALSE;
  jpeg_calc_output_dimensions(&info);
  return true;
}

bool run_decode(DecodeSession& s, decode::Bytes bytes, int edge, const DecodeLimits& limits) {
  jpeg_decompress_struct& info = s.info;
  info.err = install_errors(s.errors);
  if (setjmp(s.errors.jump) != 0) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = static_cast<long>(limits.max_memory);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (!prepare_output(s, edge, limits, bytes.size())) return false;
  s.orientation = orientation_of(info);
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width);
  const int height = static_cast<int>(info.output_height);
  s.shrinker.emplace(width, height, fit_within(width, height, edge));
  s.rows.resize(static_cast<std::size_t>(width) * 4 * kRowBatch);
  JSAMPROW pointers[kRowBatch];
  for (int i = 0; i < kRowBatch; ++i)
    pointers[i] = s.rows.data() + static_cast<std::size_t>(i) * width * 4;
  const bool cmyk = info.out_color_space == JCS_CMYK;
  while (info.output_scanline < info.output_height && !s.errors.premature_end) {
    limits.give_way();
    const JDIMENSION got = jpeg_read_scanlines(&info, pointers, kRowBatch);
    for (JDIMENSION i = 0; i < got; ++i) {
      if (cmyk) cmyk_to_rgbx(pointers[i], info.output_width, info.saw_Adobe_marker);
      s.shrinker->push_row(pointers[i], detail::RowFormat::Rgbx);
    }
    if (got == 0) return false;
  }
  return !s.errors.premature_end && s.shrinker->complete();
}

}  // namespace

std::optional<RgbaImage> decode::jpeg(Bytes bytes, int edge, const DecodeLimits& limits) {
  if (edge <= 0 || bytes.size() > limits.max_memory) return std::nullopt;
  DecodeSession session;
  if (!run_decode(session, bytes, edge, limits)) return std::nullopt;
  return detail::apply_orientation(session.shrinker->take(), session.orientation);
}

namespace {

struct EncodeSession {
  jpeg_compress_struct info{};
  JpegErrors errors;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  ~EncodeSession() {
    jpeg_destroy_compress(&info);
    std::free(out);
  }
};

bool run_encode(EncodeSession& s, const RgbaImage& image, int quality) {
  jpeg_compress_struct& info = s.info;
  info.err = install_errors(s.errors);
  if (setjmp(s.errors.jump) != 0) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &s.out, &s.out_size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(image.row(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> detail::encode_jpeg(const RgbaImage& image, int quality) {
  if (image.empty()) return {};
  EncodeSession session;
  if (!run_encode(session, image, quality) || session.out == nullptr) return {};
  return {session.out, session.out + session.out_size};
}

}  // namespace thumbnail
