/*
 * Checks the UUID helpers: random version-4 ids carry the fixed version and variant bits and
 * random bits elsewhere, and they print as 36-character lower-case hyphenated text. It also checks
 * that fill_random fills a one-mebibyte buffer to its end.
 */
#include "sys/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "sys/hex.h"
#include "sys/random_bytes.h"

namespace sys {
namespace {

TEST(UuidTest, RandomUuidsCarryVersionFourAndTheRfcVariant) {
  for (int i = 0; i < 1000; ++i) {
    const UuidBytes id = random_uuid();
    // The version is the high nibble of byte 6, and the variant is the top two bits of byte 8.
    EXPECT_EQ(id[6] >> 4, 4) << uuid_text(id);
    EXPECT_EQ(id[8] >> 6, 0b10) << uuid_text(id);
  }
}

TEST(UuidTest, RandomUuidsDoNotRepeat) {
  std::set<UuidBytes> seen;
  for (int i = 0; i < 5000; ++i)
    EXPECT_TRUE(seen.insert(random_uuid()).second);
}

TEST(UuidTest, RandomBitsVaryInEveryFreePosition) {
  // Every bit outside the version and variant must change over a few thousand ids; a
  // generator that left a byte unfilled would keep it at zero.
  UuidBytes ored{};
  UuidBytes anded;
  anded.fill(0xFF);
  for (int i = 0; i < 2000; ++i) {
    const UuidBytes id = random_uuid();
    for (std::size_t b = 0; b < id.size(); ++b) {
      ored[b] |= id[b];
      anded[b] &= id[b];
    }
  }
  UuidBytes fixed_ones{};
  fixed_ones[6] = 0x40;
  fixed_ones[8] = 0x80;
  UuidBytes free_bits;
  free_bits.fill(0xFF);
  // Byte 6 keeps its low nibble free and byte 8 its low six bits. A passing run therefore ORs to
  // 0x4F and 0xBF there and ANDs to 0x40 and 0x80.
  free_bits[6] = 0x0F;
  free_bits[8] = 0x3F;
  for (std::size_t b = 0; b < ored.size(); ++b) {
    EXPECT_EQ(ored[b], free_bits[b] | fixed_ones[b]) << "byte " << b;
    EXPECT_EQ(anded[b], fixed_ones[b]) << "byte " << b;
  }
}

TEST(UuidTest, MarkingVersionFourChangesOnlyTheVersionAndVariantBits) {
  UuidBytes zeros{};
  UuidBytes ones;
  ones.fill(0xFF);
  EXPECT_EQ(uuid_text(as_version4(zeros)), "00000000-0000-4000-8000-000000000000");
  // All-ones input keeps every free bit, so byte 8 becomes 0xBF, shown as the b of bfff.
  EXPECT_EQ(uuid_text(as_version4(ones)), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(UuidTest, TextIsHyphenatedLowerCase) {
  UuidBytes id{};
  ASSERT_TRUE(from_hex("123e4567e89b42d3a456426614174000", id));
  EXPECT_EQ(uuid_text(id), "123e4567-e89b-42d3-a456-426614174000");
  const std::string text = uuid_text(random_uuid());
  ASSERT_EQ(text.size(), 36u);
  for (std::size_t i : {8u, 13u, 18u, 23u})
    EXPECT_EQ(text[i], '-') << text;
  EXPECT_EQ(text[14], '4') << text;
  // Variant bits 10 leave 8, 9, a or b as this digit.
  EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
}

TEST(RandomTest, FillsLongBuffers) {
  // getrandom may return fewer bytes than asked for large requests; the loop must go on.
  std::vector<std::uint8_t> bytes(1 << 20, 0);
  fill_random(bytes);
  std::size_t zeros = 0;
  // Random bytes are zero about 16 times in 4096, so 64 or more zeros in the tail means it was
  // left unfilled.
  for (std::uint8_t b : std::span(bytes).last(4096))
    zeros += b == 0;
  EXPECT_LT(zeros, 64u);
}

}  // namespace
}  // namespace sys
