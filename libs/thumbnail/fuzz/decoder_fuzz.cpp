// One decoder entry point, chosen when the target is built (FILES_FUZZ_DECODER), fed the
// fuzzer's bytes. A decode may answer nothing, never crash, leak or read out of bounds; an
// image it answers must fit the edge it was asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "codecs.h"
#include "thumbnail/decode.h"

namespace {

// Smaller than the default bound, so that inputs claiming large pictures fail quickly.
[[maybe_unused]] const thumbnail::DecodeLimits kLimits{.max_memory = 64u << 20};
constexpr int kEdge = 96;

std::optional<thumbnail::RgbaImage> run(thumbnail::decode::Bytes bytes) {
  using namespace thumbnail;
#if defined(FILES_FUZZ_PNG)
  // The PNG entry is also the shared cache's reader, which wants the text chunks.
  std::vector<detail::PngText> text;
  return detail::decode_png(bytes, kEdge, kLimits, &text);
#elif defined(FILES_FUZZ_EXIF)
  if (const int orientation = decode::exif_orientation(bytes); orientation < 1 || orientation > 8) {
    std::abort();
  }
  return std::nullopt;
#else
  return FILES_FUZZ_DECODER(bytes, kEdge, kLimits);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = run({data, size});
  if (image) {
    const bool fits =
        image->width > 0 && image->height > 0 && image->width <= kEdge && image->height <= kEdge &&
        image->pixels.size() == static_cast<std::size_t>(image->width) * image->height * 4;
    if (!fits) std::abort();
  }
  return 0;
}
