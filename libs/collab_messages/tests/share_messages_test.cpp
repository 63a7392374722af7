/*
 * Tests the binary wire format of share requests and responses. Requests are encoded and checked
 * byte for byte against expected layouts, then decoded back to the same value. Responses
 * round-trip, refusal codes map to their texts, and malformed bytes are refused with exact error
 * texts. Small helpers build predictable ids, keys and byte runs for the expected layouts.
 */
#include "collab_messages/share_messages.h"

#include <gtest/gtest.h>

namespace collab_messages {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte i is first + i, wrapping through the uint8_t cast; for example, id_of(1) holds bytes 1
// through 16.
Uuid id_of(std::uint8_t first) {
  Uuid id;
  for (std::size_t i = 0; i < id.bytes.size(); ++i)
    id.bytes[i] = static_cast<std::uint8_t>(first + i);
  return id;
}

PublicKey key_of(std::uint8_t fill) {
  PublicKey key;
  key.fill(fill);
  return key;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An identifier on the wire is a length byte of 0x10 (16) followed by its bytes; the 15-byte case
// below relies on that leading length.
Bytes id_bytes(std::uint8_t first) {
  const Uuid id = id_of(first);
  return concat({{0x10}, Bytes(id.bytes.begin(), id.bytes.end())});
}

TEST(ShareMessages, RequestsHaveTheirWireLayout) {
  struct Case {
    const char* name;
    ShareRequest request;
    Bytes bytes;
  };
  // In the expected bytes the permission comes first (View 0x00, Edit 0x01), then optional fields
  // as a presence byte plus value. The expiry 300 appears as 0xAC 0x02, since 0x2C + 0x02 × 128 =
  // 300.
  const Case cases[] = {
      {"person, two devices, edit, no expiry",
       SharePersonRequest{
           id_of(1), key_of(0xAA), {key_of(1), key_of(2)}, SharePermission::Edit, std::nullopt},
       concat({{0x00},
               id_bytes(1),
               Bytes(32, 0xAA),
               {0x02},
               Bytes(32, 1),
               Bytes(32, 2),
               {0x01, 0x00}})},
      {"link, one use, expiry 300 ms", ShareLinkRequest{id_of(1), SharePermission::View, 300, 1},
       concat({{0x01}, id_bytes(1), {0x00, 0xAC, 0x02, 0x01, 0x01}})},
      {"link, unlimited", ShareLinkRequest{id_of(1), SharePermission::View, 1, std::nullopt},
       concat({{0x01}, id_bytes(1), {0x00, 0x01, 0x00}})},
      {"revoke", RevokeGrantRequest{id_of(9)}, concat({{0x02}, id_bytes(9)})},
  };
  // ASSERT rather than EXPECT on decoding, because *decoded below needs a value.
  for (const Case& c : cases) {
    EXPECT_EQ(encode_share_request(c.request), c.bytes) << c.name;
    auto decoded = decode_share_request(c.bytes);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().text;
    EXPECT_EQ(*decoded, c.request) << c.name;
  }
}

TEST(ShareMessages, ResponsesRoundTrip) {
  const ShareResponse responses[] = {
      ShareCreated{id_of(1), id_of(2), id_of(3), key_of(4), SharePermission::Edit, 86'400'000,
                   key_of(5), DeliveryState::Delivered},
      ShareLink{"vask://share/abc"},
      GrantRevoked{id_of(7), true},
      GrantRevoked{id_of(7), false},
      ShareRefused{ShareRefusalCode::LimitReached},
  };
  for (const ShareResponse& r : responses) {
    auto decoded = decode_share_response(encode_share_response(r));
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(*decoded, r);
  }
  // The link's bytes: variant 1, the text's length, the text.
  EXPECT_EQ(encode_share_response(ShareLink{"ab"}), (Bytes{0x01, 0x02, 'a', 'b'}));
}

TEST(ShareMessages, RefusalCodesHaveTheirTexts) {
  const char* texts[] = {"UnsupportedVersion", "InvalidRequest", "RecordNotFound",
                         "LimitReached",       "FrameTooLarge",  "Internal"};
  // A refusal is variant byte 0x03 followed by the code's index, so index i must yield texts[i].
  for (std::uint8_t i = 0; i < 6; ++i) {
    auto decoded = decode_share_response(Bytes{0x03, i});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(refusal_code_text(std::get<ShareRefused>(*decoded).code), texts[i]);
  }
}

TEST(ShareMessages, MalformedResponsesAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  // The trailing-byte case decodes 0x03 0x01 as a complete refusal, leaving the 0x00 over.
  const Case cases[] = {
      {"unknown response variant", {0x04}, "unknown variant 4"},
      {"unknown refusal code", {0x03, 0x06}, "unknown variant 6"},
      {"one trailing byte", {0x03, 0x01, 0x00}, "1 trailing bytes after value"},
      {"identifier of 15 bytes", concat({{0x02, 0x0F}, Bytes(15, 1), {0x01}}),
       "identifier of 15 bytes, not 16"},
      {"revoked flag 2", concat({{0x02}, id_bytes(1), {0x02}}), "invalid flag byte 2"},
      {"link cut short", {0x01, 0x05, 'a'}, "byte string of 5 bytes is longer than its input"},
      {"empty payload", {}, "unexpected end of input"},
  };
  for (const Case& c : cases) {
    auto decoded = decode_share_response(c.bytes);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error().text, c.error) << c.name;
  }
}

TEST(ShareMessages, ARequestPermissionIsOneByte) {
  // Here 0x02 sits where a link request's permission byte goes, and only 0x00 and 0x01 are
  // accepted.
  const Bytes bytes = concat({{0x01}, id_bytes(1), {0x02, 0x01, 0x00}});
  auto decoded = decode_share_request(bytes);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().text, "invalid permission 2");
}

}  // namespace
}  // namespace collab_messages
