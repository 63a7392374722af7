/*
 * Tests hex encoding and decoding. It round-trips all 256 byte values in both letter cases and
 * appends to an existing string. It refuses malformed input or the wrong case, decodes into a
 * fixed-size array, and checks that hex_digit and hex_digit_value agree.
 */
#include "sys/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sys {
namespace {

TEST(HexTest, EveryByteRoundTripsInBothCases) {
  std::vector<std::uint8_t> all(256);
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = static_cast<std::uint8_t>(i);
  for (const HexCase letters : {HexCase::Lower, HexCase::Upper}) {
    const std::string text = to_hex(all, letters);
    // Each byte takes two digits, so 256 bytes give 512 characters.
    ASSERT_EQ(text.size(), 512u);
    EXPECT_EQ(from_hex(text), all);
    EXPECT_EQ(from_hex(text, letters), all);
  }
  // Without a case argument the letters are lower case.
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>{0x00, 0x7f, 0xab, 0xff}), "007fabff");
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>{0x00, 0x7f, 0xab, 0xff}, HexCase::Upper), "007FABFF");
  // The explicit length keeps both bytes.
  EXPECT_EQ(to_hex(std::string_view("\x01\xfe", 2)), "01fe");
}

TEST(HexTest, AppendsAfterWhatIsThere) {
  std::string out = "%";
  append_hex_byte(out, 0xe9, HexCase::Upper);
  append_hex(out, std::array<std::uint8_t, 2>{0x0a, 0xbc});
  // The earlier % stays in place; E9 is upper case as asked, and the array comes out in the
  // default lower case.
  EXPECT_EQ(out, "%E90abc");
}

TEST(HexTest, RefusesOddLengthsForeignCharactersAndTheOtherCase) {
  struct Case {
    std::string text;
    std::optional<HexCase> only;
  };
  // Odd lengths, non-digit characters, a 0x prefix, a leading space and an embedded NUL are
  // refused in any case. A case restriction also refuses letters of the other case, such as ff
  // when only upper case is allowed.
  for (const Case& c : std::vector<Case>{{"a", {}},
                                         {"abc", {}},
                                         {"0g", {}},
                                         {"g0", {}},
                                         {"0x12", {}},
                                         {" 12", {}},
                                         {std::string("1\0", 2), {}},
                                         {"aB", HexCase::Lower},
                                         {"Ab", HexCase::Upper},
                                         {"ff", HexCase::Upper}}) {
    EXPECT_FALSE(from_hex(c.text, c.only)) << c.text;
  }
  EXPECT_EQ(from_hex("aB"), (std::vector<std::uint8_t>{0xab}));
  // Empty text decodes to an empty vector rather than failing.
  EXPECT_EQ(from_hex(""), std::vector<std::uint8_t>{});
}

TEST(HexTest, AFixedSizeTargetTakesExactlyItsDigits) {
  std::array<std::uint8_t, 2> out{};
  // The text must hold exactly twice as many digits as the array has bytes.
  EXPECT_TRUE(from_hex("0aff", out));
  EXPECT_EQ(out, (std::array<std::uint8_t, 2>{0x0a, 0xff}));
  EXPECT_FALSE(from_hex("0aff00", out));
  EXPECT_FALSE(from_hex("0af", out));
  EXPECT_FALSE(from_hex("0AFF", out, HexCase::Lower));
}

TEST(HexTest, DigitsAndValuesAgree) {
  for (unsigned v = 0; v < 16; ++v) {
    EXPECT_EQ(hex_digit_value(hex_digit(v, HexCase::Lower)), static_cast<int>(v));
    EXPECT_EQ(hex_digit_value(hex_digit(v, HexCase::Upper)), static_cast<int>(v));
  }
  // '/' and 'g' sit just outside the ranges 0-9 and a-f.
  EXPECT_EQ(hex_digit_value('g'), -1);
  EXPECT_EQ(hex_digit_value('/'), -1);
}

}  // namespace
}  // namespace sys
