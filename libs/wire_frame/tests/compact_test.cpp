/*
 * Checks the compact binary format end to end: values are written through chained Encoder calls
 * and collected with take(), then read back by a Decoder in the same order. A Decoder records its
 * first failure instead of throwing. finish_status() then reports that failure, or any bytes left
 * unread, so each test ends by asking it. Reads must mirror the writes one for one, because the
 * bytes carry no tags that name fields.
 */
#include "wire_frame/compact.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace wire_frame {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each value is checked both ways: the encoder must produce exactly these bytes, and decoding them
// must give the value back with nothing left over.
TEST(Compact, VarintsAreLeb128) {
  struct Case {
    std::uint64_t value;
    Bytes bytes;
  };
  // For 300, the low seven bits are 0x2C; setting the continuation bit gives 0xAC, and the
  // remaining 300 >> 7 = 2 becomes the last byte. The maximum needs ten bytes: nine full groups of
  // seven bits, then one final bit.
  const Case cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16'384, {0x80, 0x80, 0x01}},
      {std::numeric_limits<std::uint64_t>::max(),
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoder().varint(c.value).take(), c.bytes) << c.value;
    Decoder d(c.bytes);
    EXPECT_EQ(d.u64(), c.value);
    // Passing here also proves the decoder consumed every byte, since finish_status() counts
    // trailing bytes as an error.
    EXPECT_TRUE(d.finish_status()) << c.value;
  }
}

TEST(Compact, EveryShapeRoundTrips) {
  const std::array<std::uint8_t, 32> key = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  const std::vector<std::uint32_t> numbers = {0, 200, 70'000};
  Encoder e;
  // Each encoder call returns the encoder, so a whole message can be written in one chain, and the
  // order of the chain is the order of the reads below.
  e.u8(9).flag(true).string("Grüße").fixed(key).varint(2);
  // The closure writes the value only when one is present. The empty and the filled optional
  // differ on the wire only in what the decoder reads first.
  e.optional(std::optional<std::uint64_t>(), [](Encoder& o, std::uint64_t v) { o.varint(v); });
  e.optional(std::optional<std::uint64_t>(5), [](Encoder& o, std::uint64_t v) { o.varint(v); });
  e.sequence(numbers, [](Encoder& o, std::uint32_t v) { o.varint(v); });
  const Bytes bytes = e.take();

  Decoder d(bytes);
  EXPECT_EQ(d.u8(), 9);
  EXPECT_TRUE(d.flag());
  EXPECT_EQ(d.string(), "Grüße");
  EXPECT_EQ(d.fixed<32>(), key);
  // The varint 2 is read as a variant with the bound 3, so it is accepted; the malformed-input
  // test shows 4 refused under the same bound.
  EXPECT_EQ(d.variant(3), 2u);
  EXPECT_EQ(d.optional([](Decoder& o) { return o.u64(); }), std::nullopt);
  EXPECT_EQ(d.optional([](Decoder& o) { return o.u64(); }), std::optional<std::uint64_t>(5));
  // The elements were written as varints and are read back as u32. The width is a decoding choice,
  // not something stored in the bytes.
  EXPECT_EQ(d.sequence([](Decoder& o) { return o.u32(); }), numbers);
  EXPECT_TRUE(d.finish_status());
}

// Every case makes a single read and then checks only finish_status(), so the error text is the
// first failure the decoder recorded.
TEST(Compact, MalformedInputIsRefusedWithItsReason) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
    std::function<void(Decoder&)> read;
  };
  // The value read is thrown away; only the failure it leaves behind in the decoder is checked.
  const auto u16 = [](Decoder& d) { (void)d.u16(); };
  const Case cases[] = {
      {"one trailing byte", {0x05, 0x00}, "1 trailing bytes after value", u16},
      {"three trailing bytes", {0x05, 1, 2, 3}, "3 trailing bytes after value", u16},
      {"nothing to read", {}, "unexpected end of input", u16},
      {"varint cut short", {0x80}, "unexpected end of input", u16},
      {"u16 overflow", {0x80, 0x80, 0x04}, "integer 65536 does not fit 16 bits", u16},
      {"u32 overflow",
       {0x80, 0x80, 0x80, 0x80, 0x10},
       "integer 4294967296 does not fit 32 bits",
       [](Decoder& d) { (void)d.u32(); }},
      {"eleven-byte varint",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00},
       "integer is longer than 64 bits",
       [](Decoder& d) { (void)d.u64(); }},
      {"tenth byte above one",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02},
       "integer is longer than 64 bits",
       [](Decoder& d) { (void)d.u64(); }},
      {"flag byte 2", {0x02}, "invalid flag byte 2", [](Decoder& d) { (void)d.flag(); }},
      {"option tag 2",
       {0x02, 0x00},
       "invalid option tag 2",
       [](Decoder& d) { (void)d.optional([](Decoder& o) { return o.u8(); }); }},
      {"unknown variant", {0x04}, "unknown variant 4", [](Decoder& d) { (void)d.variant(3); }},
      {"string longer than the input",
       {0x05, 'a'},
       "byte string of 5 bytes is longer than its input",
       [](Decoder& d) { (void)d.string(); }},
      {"string not UTF-8",
       {0x02, 0xC3, 0x28},
       "string is not valid UTF-8",
       [](Decoder& d) { (void)d.string(); }},
      {"encoded surrogate",
       {0x03, 0xED, 0xA0, 0x80},
       "string is not valid UTF-8",
       [](Decoder& d) { (void)d.string(); }},
      {"sequence count beyond the input",
       {0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
       "sequence of 4294967295 elements is longer than its input",
       [](Decoder& d) { (void)d.sequence([](Decoder& o) { return o.u8(); }); }},
      {"fixed array cut short", Bytes(31, 0), "unexpected end of input",
       [](Decoder& d) { (void)d.fixed<32>(); }},
  };
  // A fresh decoder per case keeps an earlier case's failure from sticking to the next.
  for (const Case& c : cases) {
    Decoder d(c.bytes);
    c.read(d);
    auto status = d.finish_status();
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error().text, c.error) << c.name;
  }
}

// byte_text() takes the length-prefixed bytes as they are, so 0xFF 0xFE passes here, where
// string() would refuse it as invalid UTF-8.
TEST(Compact, ByteTextsAreNotCheckedAsText) {
  const Bytes bytes = {0x02, 0xFF, 0xFE};
  Decoder d(bytes);
  EXPECT_EQ(d.byte_text(), "\xFF\xFE");
  EXPECT_TRUE(d.finish_status());
}

// A failed read stops all later reads: u8() yields 0 without consuming the 0x05.
TEST(Compact, TheFirstFailureSticks) {
  const Bytes bytes = {0x02, 0x05};
  Decoder d(bytes);
  (void)d.flag();
  EXPECT_EQ(d.u8(), 0);  // the input is left alone after a failure
  // The status still names the flag failure, not the unread trailing byte.
  EXPECT_EQ(d.finish_status().error().text, "invalid flag byte 2");
}

}  // namespace
}  // namespace wire_frame
