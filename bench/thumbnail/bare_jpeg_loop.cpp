/*
 * Decodes a list of JPEG files with libjpeg on a pool of threads. Each worker claims file indices
 * from a shared atomic counter, reads that file whole into memory and decodes it downscaled
 * towards the requested edge. The function returns how many decodes finished.
 */
#include "bare_jpeg_loop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include <jpeglib.h>

namespace files::bench {

namespace {

bool decode_one(const std::vector<unsigned char>& bytes, int edge,
                std::vector<unsigned char>& rows) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Picks the smallest scale m/8 whose rounded-up longer side reaches edge, with 8/8 at most: a
  // 4000-pixel side with edge 600 gives 500 at m = 1, too small, and 1000 at m = 2, where the loop
  // stops.
  const unsigned longer = std::max(info.image_width, info.image_height);
  unsigned m = 1;
  while (m < 8 && (longer * m + 7) / 8 < static_cast<unsigned>(edge))
    ++m;
  info.scale_num = m;
  info.scale_denom = 8;
  info.out_color_space = JCS_EXT_RGBX;
  info.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&info);
  // Only 16 rows of RGBX output are held and reused for every batch, so the decoded pixels are
  // overwritten rather than kept.
  rows.resize(static_cast<std::size_t>(info.output_width) * 4 * 16);
  JSAMPROW pointers[16];
  for (int i = 0; i < 16; ++i)
    pointers[i] = rows.data() + i * info.output_width * 4;
  while (info.output_scanline < info.output_height)
    jpeg_read_scanlines(&info, pointers, 16);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::size_t bare_jpeg_loop(const std::vector<std::filesystem::path>& files, int edge,
                           unsigned threads) {
  std::atomic<std::size_t> next = 0, done = 0;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::vector<unsigned char> rows;
      // next++ hands each index to exactly one thread, and a thread stops once the index it draws
      // is past the end.
      for (std::size_t i = next++; i < files.size(); i = next++) {
        std::ifstream in(files[i], std::ios::binary | std::ios::ate);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
        in.seekg(0).read(reinterpret_cast<char*>(bytes.data()),
                         static_cast<std::streamsize>(bytes.size()));
        if (decode_one(bytes, edge, rows)) ++done;
      }
    });
  }
  for (auto& thread : pool)
    thread.join();
  return done;
}

}  // namespace files::bench
