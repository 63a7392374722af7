#include "sys/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sys {
namespace {

TEST(Utf8Test, LossyTextReplacesEachIllFormedPartOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::string fffd = "\xef\xbf\xbd";
  for (const Case& c : std::vector<Case>{
           {"plain", "plain"},
           {"caf\xc3\xa9", "caf\xc3\xa9"},
           {"a\xffz", "a" + fffd + "z"},
           {"\xe2\x82", fffd},                               // a truncated 3-byte character
           {"\xe2\x82z", fffd + "z"},                        // ... followed by more text
           {"\xc0\xaf", fffd + fffd},                        // overlong forms are two errors
           {"\xed\xa0\x80", fffd + fffd + fffd},             // a surrogate
           {"\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
           {"\xf0\x9f\x98\x80\xff", "\xf0\x9f\x98\x80" + fffd},
       }) {
    EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.bytes;
  }
}

TEST(Utf8Test, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(lossy_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(lossy_utf8("caf\xE9.txt"), "caf\xEF\xBF\xBD.txt");
  // A truncated three-byte sequence is one maximal invalid part, so one replacement.
  EXPECT_EQ(lossy_utf8("a\xE2\x82z"), "a\xEF\xBF\xBDz");
  // Encoded surrogates are not UTF-8.
  EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Test, StepsGiveTheCodePointOrTheIllFormedPart) {
  struct Case {
    std::string bytes;
    Utf8Step step;
  };
  for (const Case& c : std::vector<Case>{
           {"A", {1, true, U'A'}},
           {"\xc3\xa9", {2, true, U'\u00e9'}},
           {"\xe3\x80\x80", {3, true, U'\u3000'}},
           {"\xf0\x9f\x98\x80", {4, true, U'\U0001F600'}},
           {"\xe2\x82z", {2, false, U'\uFFFD'}},  // cut short: both bytes are one part
           {"\xc0\xaf", {1, false, U'\uFFFD'}},   // no character starts with C0
           {"\xed\xa0\x80", {1, false, U'\uFFFD'}},
       }) {
    const Utf8Step step = next_utf8(c.bytes, 0);
    EXPECT_EQ(step.length, c.step.length) << c.bytes;
    EXPECT_EQ(step.valid, c.step.valid) << c.bytes;
    EXPECT_EQ(step.code_point, c.step.code_point) << c.bytes;
  }
}

TEST(Utf8Test, EncodingGivesBackWhatTheStepsRead) {
  for (const char32_t code_point : {U'A', U'\u00e9', U'\u07ff', U'\u0800', U'\uFFFD', U'\U00010000',
                                    U'\U0001F600', U'\U0010FFFF'}) {
    std::string bytes;
    append_utf8(bytes, code_point);
    const Utf8Step step = next_utf8(bytes, 0);
    EXPECT_TRUE(step.valid) << static_cast<std::uint32_t>(code_point);
    EXPECT_EQ(step.length, bytes.size());
    EXPECT_EQ(step.code_point, code_point);
  }
}

TEST(Utf8Test, PrefixesNeverCutACharacterInTwo) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view prefix;
  };
  for (const Case& c : std::vector<Case>{
           {"short", 10, "short"},
           {"exact", 5, "exact"},
           {"caf\xc3\xa9", 4, "caf"},          // the cut would fall inside the é
           {"caf\xc3\xa9", 5, "caf\xc3\xa9"},  // the whole é fits
           {"\xf0\x9f\x98\x80!", 3, ""},
           {"abc", 0, ""},
       }) {
    EXPECT_EQ(utf8_prefix(c.text, c.max), c.prefix) << c.text << " at " << c.max;
  }
}

}  // namespace
}  // namespace sys
