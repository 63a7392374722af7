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

TEST(Utf8Test, VisibleTextMarksControlsAndBidirectionalFormatting) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const std::string fffd = "\xef\xbf\xbd";
  for (const Case& c : std::vector<Case>{
           {"report.pdf", "report.pdf"},
           {"Gr\xc3\xbc\xc3\x9f\x65 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80",
            "Gr\xc3\xbc\xc3\x9f\x65 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xf0\x9f\x98\x80"},
           // The right-to-left override that makes "invoice<RLO>txt.exe" read "invoiceexe.txt".
           {"invoice\xe2\x80\xaetxt.exe", "invoice\\u{202E}txt.exe"},
           {"a\nb", "a\\u{000A}b"},
           {"a\r\nb", "a\\u{000D}\\u{000A}b"},
           {"tab\there", "tab\\u{0009}here"},
           {std::string("nul\0x", 5), "nul\\u{0000}x"},
           {"del\x7f", "del\\u{007F}"},
           {"c1\xc2\x85next\xc2\x9f", "c1\\u{0085}next\\u{009F}"},  // NEL and the last C1
           {"line\xe2\x80\xa8para\xe2\x80\xa9", "line\\u{2028}para\\u{2029}"},
           {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f", "\\u{061C}\\u{200E}\\u{200F}"},  // the marks
           {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
            "\\u{202A}\\u{202B}\\u{202C}\\u{202D}"},
           {"\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
            "\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
           // Neighbours of the marked ranges stay as they are.
           {"\xc2\xa0\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xaa",
            "\xc2\xa0\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xaa"},
           {"\x7e \xc2\xa1", "\x7e \xc2\xa1"},
           // Ill-formed bytes are replaced as lossy_utf8 does; an encoded C1 is not C1 text.
           {"caf\xe9\xe2\x80", "caf" + fffd + fffd},
       }) {
    EXPECT_EQ(visible_text(c.bytes), c.shown) << c.bytes;
  }
}

}  // namespace
}  // namespace sys
