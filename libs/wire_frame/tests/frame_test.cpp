/*
 * Checks the framing rules without any socket. Framing::encode wraps a payload in a big-endian
 * four-byte length prefix and refuses lengths outside one to the limit. FrameReader takes bytes in
 * any chunks: wanted() says how many more it needs, feed() returns how many it consumed and stops
 * at the end of one frame, and status() holds any error. end_of_stream() turns an unfinished frame
 * into an error that says where it stopped.
 */
#include "wire_frame/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wire_frame {
namespace {

// Builds a well-formed frame of length payload bytes, all set to fill.
std::vector<std::uint8_t> frame_of(std::uint32_t length, std::uint8_t fill = 0xAB) {
  auto prefix = length_prefix(length);
  std::vector<std::uint8_t> out(prefix.begin(), prefix.end());
  out.resize(kPrefixLength + length, fill);
  return out;
}

TEST(Framing, EncodeAcceptsOneToTheLimitAndRefusesTheRest) {
  struct Case {
    std::size_t size;
    std::optional<FrameErrorKind> error;
  };
  // The edges around the valid range: zero is Empty, one and the limit pass, and one past the
  // limit is TooLarge.
  const Case cases[] = {{0, FrameErrorKind::Empty},
                        {1, std::nullopt},
                        {kMaxFrameLength, std::nullopt},
                        {kMaxFrameLength + 1, FrameErrorKind::TooLarge}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> payload(c.size, 7);
    auto frame = Framing{}.encode(payload);
    if (c.error) {
      ASSERT_FALSE(frame) << c.size;
      EXPECT_EQ(frame.error().kind, *c.error) << c.size;
    } else {
      ASSERT_TRUE(frame) << c.size;
      EXPECT_EQ(frame->size(), kPrefixLength + c.size);
      // The first four bytes of the encoded frame decode back to the payload size.
      EXPECT_EQ(prefix_length(std::span<const std::uint8_t, 4>(frame->data(), 4)), c.size);
    }
  }
}

TEST(Framing, PrefixIsBigEndian) {
  const std::uint8_t bytes[] = {0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(prefix_length(bytes), 256u);
  // 256 is 0x100, so the most significant byte comes first: 0, 0, 1, 0.
  EXPECT_EQ(length_prefix(256), (std::array<std::uint8_t, 4>{0, 0, 1, 0}));
  EXPECT_EQ(length_prefix(0x01020304), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  const std::vector<std::uint8_t> payload(256, 1);
  auto frame = Framing{}.encode(payload);
  ASSERT_TRUE(frame);
  EXPECT_EQ(std::vector<std::uint8_t>(frame->begin(), frame->begin() + 4),
            (std::vector<std::uint8_t>{0, 0, 1, 0}));
}

TEST(FrameReader, ReadsAFrameFedOneByteAtATime) {
  const auto bytes = frame_of(300);
  FrameReader reader;
  for (std::uint8_t b : bytes) {
    // Until the frame is complete the reader always wants at least one more byte, and feed() takes
    // the single byte it is given.
    ASSERT_GT(reader.wanted(), 0u);
    ASSERT_EQ(reader.feed(std::span(&b, 1)), 1u);
  }
  ASSERT_TRUE(reader.complete());
  EXPECT_EQ(reader.take_payload(), std::vector<std::uint8_t>(300, 0xAB));
}

TEST(FrameReader, StopsAtTheEndOfItsFrame) {
  auto bytes = frame_of(3, 1);
  const auto second = frame_of(5, 2);
  bytes.insert(bytes.end(), second.begin(), second.end());
  FrameReader first;
  // Consuming 7 bytes means the 4-byte prefix plus 3 payload bytes; the second frame is left
  // untouched.
  EXPECT_EQ(first.feed(bytes), 7u);
  ASSERT_TRUE(first.complete());
  FrameReader next;
  // The second frame takes 4 + 5 = 9 bytes.
  EXPECT_EQ(next.feed(std::span(bytes).subspan(7)), 9u);
  EXPECT_EQ(next.take_payload(), std::vector<std::uint8_t>(5, 2));
}

TEST(FrameReader, RefusesABadLengthBeforeAllocatingOrTakingPayload) {
  struct Case {
    std::uint32_t length;
    FrameErrorKind kind;
  };
  for (const Case c :
       {Case{0, FrameErrorKind::Empty}, Case{kMaxFrameLength + 1, FrameErrorKind::TooLarge},
        Case{0xFFFFFFFF, FrameErrorKind::TooLarge}}) {
    const auto prefix = length_prefix(c.length);
    std::vector<std::uint8_t> bytes(prefix.begin(), prefix.end());
    bytes.resize(64, 0);
    FrameReader reader;
    // Of the 64 bytes fed, only the 4 prefix bytes are taken. Because the bad length is refused
    // there, wanted() and payload_capacity() stay 0 and nothing is allocated for the payload.
    EXPECT_EQ(reader.feed(bytes), kPrefixLength) << c.length;
    EXPECT_EQ(reader.wanted(), 0u);
    EXPECT_EQ(reader.payload_capacity(), 0u);
    ASSERT_FALSE(reader.status());
    EXPECT_EQ(reader.status().error().kind, c.kind);
  }
}

TEST(FrameReader, EndOfStreamNamesWhereTheFrameStopped) {
  struct Case {
    std::size_t fed;
    FrameErrorKind kind;
    std::string text;
  };
  const auto bytes = frame_of(256);
  const Case cases[] = {
      {0, FrameErrorKind::Closed, "connection closed before a frame"},
      {2, FrameErrorKind::TruncatedPrefix, "connection closed after 2 of 4 length bytes"},
      {4, FrameErrorKind::TruncatedPayload, "connection closed after 0 of 256 payload bytes"},
      {14, FrameErrorKind::TruncatedPayload, "connection closed after 10 of 256 payload bytes"},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    reader.feed(std::span(bytes).first(c.fed));
    reader.end_of_stream();
    ASSERT_FALSE(reader.status()) << c.fed;
    EXPECT_EQ(reader.status().error().kind, c.kind);
    EXPECT_EQ(reader.status().error().text(), c.text);
  }
}

TEST(FrameReader, ASmallerLimitIsHonoured) {
  // A Framing built with a limit of 16 makes the reader refuse 17 as TooLarge and keep that length
  // in the error.
  FrameReader reader(Framing(16));
  const auto bytes = frame_of(17);
  reader.feed(bytes);
  ASSERT_FALSE(reader.status());
  EXPECT_EQ(reader.status().error().kind, FrameErrorKind::TooLarge);
  EXPECT_EQ(reader.status().error().length, 17u);
}

}  // namespace
}  // namespace wire_frame
