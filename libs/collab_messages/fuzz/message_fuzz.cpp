// Decodes one input as every service message (share, received-file and nearby requests and
// responses). Whatever decodes must encode to bytes that decode to the same value again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "collab_messages/received_messages.h"
#include "collab_messages/share_messages.h"
#include "runtime_collab/nearby.h"

namespace {

template <typename Decode, typename Encode>
void round_trip(std::span<const std::uint8_t> input, Decode decode, Encode encode) {
  const auto value = decode(input);
  if (!value) return;
  const auto again = decode(encode(*value));
  if (!again || !(*again == *value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace collab_messages;
  using namespace runtime_collab;
  const std::span<const std::uint8_t> input(data, size);
  round_trip(input, decode_share_request, encode_share_request);
  round_trip(input, decode_share_response, encode_share_response);
  round_trip(input, decode_received_request, encode_received_request);
  round_trip(input, decode_received_response, encode_received_response);
  round_trip(input, decode_nearby_request, encode_nearby_request);
  round_trip(input, decode_nearby_response, encode_nearby_response);
  return 0;
}
