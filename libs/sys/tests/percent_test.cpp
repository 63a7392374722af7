/*
 * Tests percent encoding with the three named keep sets and checks that each set holds exactly its
 * bytes. It round-trips all 256 byte values through every set, and compares how broken escapes
 * come out when they are refused and when they are kept.
 */
#include "sys/percent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace sys {
namespace {

// One input and the output expected under each of the three keep sets.
struct EncodeCase {
  std::string_view text;
  std::string_view unreserved;
  std::string_view with_slash;
  std::string_view path_characters;
};

TEST(PercentTest, EachSetKeepsItsOwnBytesAndEscapesTheRestInUpperCase) {
  const EncodeCase cases[] = {
      {"", "", "", ""},
      {"plain-._~Az09", "plain-._~Az09", "plain-._~Az09", "plain-._~Az09"},
      {"/a b/c", "%2Fa%20b%2Fc", "/a%20b/c", "/a%20b/c"},
      {"100%", "100%25", "100%25", "100%25"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e\xFF",
       "Gr%C3%BC%C3%9Fe%FF", "Gr%C3%BC%C3%9Fe%FF", "Gr%C3%BC%C3%9Fe%FF"},
      {"!$&'()*+,;=:@", "%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40",
       "%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40", "!$&'()*+,;=:@"},
      {"#?\"<>[]\\", "%23%3F%22%3C%3E%5B%5D%5C", "%23%3F%22%3C%3E%5B%5D%5C",
       "%23%3F%22%3C%3E%5B%5D%5C"},
      {std::string_view("\0\n\x7F", 3), "%00%0A%7F", "%00%0A%7F", "%00%0A%7F"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(percent_encode(c.text, kPercentUnreserved), c.unreserved) << c.text;
    EXPECT_EQ(percent_encode(c.text, kPercentUnreservedAndSlash), c.with_slash) << c.text;
    EXPECT_EQ(percent_encode(c.text, kPercentPathCharacters), c.path_characters) << c.text;
  }
}

TEST(PercentTest, TheNamedSetsHoldExactlyTheirBytes) {
  // Each set is the one before it plus more bytes, so every set contains the previous one.
  const std::string alphanumerics =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string unreserved = alphanumerics + "-._~";
  const std::string with_slash = unreserved + "/";
  const std::string path_characters = with_slash + "!$&'()*+,;=:@";
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(kPercentUnreserved.contains(byte), unreserved.find(c) != std::string::npos) << byte;
    EXPECT_EQ(kPercentUnreservedAndSlash.contains(byte), with_slash.find(c) != std::string::npos)
        << byte;
    EXPECT_EQ(kPercentPathCharacters.contains(byte), path_characters.find(c) != std::string::npos)
        << byte;
  }
}

TEST(PercentTest, EveryByteDecodesBackFromWhatEachSetWrote) {
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte)
    all += static_cast<char>(byte);
  for (const PercentKeep& keep :
       {kPercentUnreserved, kPercentUnreservedAndSlash, kPercentPathCharacters}) {
    // Decoding must give back every byte, whichever set did the encoding.
    EXPECT_EQ(percent_decode(percent_encode(all, keep)), all);
  }
}

struct DecodeCase {
  std::string_view text;
  // std::nullopt marks inputs on which the refusing decode must fail.
  std::optional<std::string_view> refusing;
  std::string_view keeping;
};

TEST(PercentTest, BrokenEscapesAreRefusedOrKeptAsTheCallerAsks) {
  const DecodeCase cases[] = {
      {"", "", ""},
      {"plain text/", "plain text/", "plain text/"},
      {"a%20b%2Fc%2f", "a b/c/", "a b/c/"},
      {"%C3%bc", "\xC3\xBC", "\xC3\xBC"},
      {"%00", std::string_view("\0", 1), std::string_view("\0", 1)},
      {"%", std::nullopt, "%"},
      {"bad%2", std::nullopt, "bad%2"},
      {"bad%zz", std::nullopt, "bad%zz"},
      {"%4g", std::nullopt, "%4g"},
      {"%%41", std::nullopt, "%A"},
      {"100%", std::nullopt, "100%"},
  };
  for (const DecodeCase& c : cases) {
    // Called without a mode, the decode refuses broken escapes.
    const auto refused = percent_decode(c.text);
    EXPECT_EQ(refused, std::optional<std::string>(c.refusing)) << c.text;
    EXPECT_EQ(percent_decode(c.text, BrokenEscape::Keep), c.keeping) << c.text;
  }
}

}  // namespace
}  // namespace sys
