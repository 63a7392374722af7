/*
 * Checks the received-file messages: the exact bytes of an admit request, round trips of every
 * response alternative, and the error text for malformed responses.
 */
#include "collab_messages/received_messages.h"

#include <gtest/gtest.h>

namespace collab_messages {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReceivedMessages, AnAdmitRequestIsVersionVariantAndLink) {
  const ReceivedRequest request{1, AdmitLinkRequest{"vask://s/x"}};
  // The expected bytes pin the layout, so any change to the wire form fails here, not only in a
  // round trip.
  const Bytes bytes = {0x01, 0x00, 0x0A, 'v', 'a', 's', 'k', ':', '/', '/', 's', '/', 'x'};
  EXPECT_EQ(encode_received_request(request), bytes);
  auto decoded = decode_received_request(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, request);
}

TEST(ReceivedMessages, ResponsesRoundTrip) {
  collab_types::Uuid id;
  id.bytes.fill(3);
  // The version-7 refusal round-trips because decoding takes any 16-bit version without checking
  // it; the 0xFF byte in a path shows that paths travel as bytes.
  const ReceivedResponse responses[] = {
      {1, ShareAdmitted{true, {id, "report.pdf", std::string("/srv/in/\xFF")}}},
      {1, ShareAdmitted{false, {id, "report.pdf", std::nullopt}}},
      {1, RetryQueued{id}},
      {7, ReceivedRefused{ReceivedRefusalCode::LinkRevoked}},
  };
  for (const ReceivedResponse& r : responses) {
    auto decoded = decode_received_response(encode_received_response(r));
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(*decoded, r);
  }
}

TEST(ReceivedMessages, MalformedResponsesAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  // Each expected text is the Decoder's own message, so changing its wording breaks these cases.
  const Case cases[] = {
      {"variant 3", {0x01, 0x03}, "unknown variant 3"},
      {"refusal code 6", {0x01, 0x02, 0x06}, "unknown variant 6"},
      {"trailing byte after a refusal", {0x01, 0x02, 0x00, 0x00}, "1 trailing bytes after value"},
      {"version above 16 bits",
       {0x80, 0x80, 0x04, 0x02, 0x00},
       "integer 65536 does not fit 16 bits"},
      {"no version", {}, "unexpected end of input"},
  };
  for (const Case& c : cases) {
    auto decoded = decode_received_response(c.bytes);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error().text, c.error) << c.name;
  }
}

}  // namespace
}  // namespace collab_messages
