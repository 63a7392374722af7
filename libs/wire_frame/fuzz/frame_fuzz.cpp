// Feeds one input to the frame reader in pieces whose sizes the input chooses, then ends the
// stream, and checks the outcome against the frame the bytes plainly describe.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "wire_frame/frame.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace wire_frame;
  if (size == 0) return 0;
  // The first byte chooses the piece size (1 to 256), the rest is the stream.
  const std::size_t piece = std::size_t{data[0]} + 1;
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  FrameReader reader;
  std::size_t taken = 0;
  while (reader.wanted() > 0 && taken < stream.size()) {
    const auto next = stream.subspan(taken, std::min(piece, stream.size() - taken));
    const std::size_t n = reader.feed(next);
    check(n <= next.size());
    taken += n;
    if (n < next.size()) break;
  }
  if (reader.wanted() > 0) reader.end_of_stream();

  if (stream.size() < kPrefixLength) {
    check(!reader.status());
    check(reader.status().error().kind ==
          (stream.empty() ? FrameErrorKind::Closed : FrameErrorKind::TruncatedPrefix));
    return 0;
  }
  const std::uint32_t length = prefix_length(stream.first<kPrefixLength>());
  if (length == 0 || length > kMaxFrameLength) {
    check(!reader.status() && taken == kPrefixLength && reader.payload_capacity() == 0);
    check(reader.status().error().kind ==
          (length == 0 ? FrameErrorKind::Empty : FrameErrorKind::TooLarge));
    return 0;
  }
  if (stream.size() - kPrefixLength < length) {
    check(!reader.status() && reader.status().error().kind == FrameErrorKind::TruncatedPayload);
    return 0;
  }
  check(reader.complete() && taken == kPrefixLength + length);
  const auto payload = reader.take_payload();
  check(std::equal(payload.begin(), payload.end(), stream.begin() + kPrefixLength,
                   stream.begin() + kPrefixLength + length));
  return 0;
}
