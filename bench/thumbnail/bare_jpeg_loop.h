#pragma once

#include <filesystem>
#include <vector>

namespace files::bench {

/// The floor a JPEG thumbnailer cannot beat: each file read into memory and decoded by
/// libjpeg-turbo at the smallest DCT scale that covers `edge`, with the decoder options the
/// thumbnail library uses, on `threads` threads, the pixels thrown away. Returns the number of
/// files decoded.
std::size_t bare_jpeg_loop(const std::vector<std::filesystem::path>& files, int edge,
                           unsigned threads);

}  // namespace files::bench
