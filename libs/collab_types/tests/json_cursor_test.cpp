/*
 * Checks JsonCursor, a low-level JSON scanner. Its yes-or-no syntax verdict is compared with an
 * independent reference parser over a wide table of texts. Separate tests cover the nesting limit,
 * strict unsigned integer reading and string unescaping. cursor_accepts requires skip_value to
 * succeed and the cursor to be at the end, so a whole document must be exactly one value.
 */
#include "collab_types/detail/json_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "collab_types/reference_json.h"

namespace collab_types::detail {
namespace {

// Only an Accepts verdict counts as acceptance; every other verdict is treated as a refusal.
bool reference_accepts(const std::string& text) {
  // Deep enough that nesting never decides these cases.
  return collab_types::testing::reference_verdict(text, 1000) ==
         collab_types::testing::JsonVerdict::Accepts;
}

bool cursor_accepts(const std::string& text) {
  JsonCursor c(text);
  // The at_end check makes trailing content such as a second value fail. Whether surrounding
  // whitespace counts is settled by agreement with the reference.
  return c.skip_value() && c.at_end();
}

TEST(JsonCursorTest, SyntaxAgreesWithAnIndependentParser) {
  // The texts cover numbers, literals, separators, escapes, raw control characters and byte
  // sequences inside strings, and duplicate keys, including one spelled through an escape. They
  // also cover empty input and integers at the 64-bit edge. Only agreement with the reference is
  // asserted, not which way each text goes.
  const std::vector<std::string> texts = {"{}",
                                          "[]",
                                          " {\"a\" : [1, -2, 3.5e+2, true, false, null, \"x\"]} ",
                                          "0",
                                          "-0",
                                          "1.0",
                                          "1e5",
                                          "1E-5",
                                          "01",
                                          "1.",
                                          ".5",
                                          "-",
                                          "+1",
                                          "1e",
                                          "--1",
                                          "[1,]",
                                          "[,1]",
                                          "{\"a\":1,}",
                                          "{\"a\"}",
                                          "{a:1}",
                                          "{\"a\":1 \"b\":2}",
                                          "[1 2]",
                                          "tru",
                                          "nul",
                                          "True",
                                          "\"\\u00e9\"",
                                          "\"\\ud83d\\ude00\"",
                                          "\"\\ud83d\"",
                                          "\"\\ude00\"",
                                          "\"\\ud83d\\u0041\"",
                                          "\"\\x\"",
                                          "\"\\u12\"",
                                          "\"tab\there\"",
                                          "\"line\nbreak\"",
                                          "\"\xc3\xa9\"",
                                          "\"\xc3\"",
                                          "\"\xe0\x80\x80\"",
                                          "\"\xed\xa0\x80\"",
                                          "\"\xf4\x90\x80\x80\"",
                                          "\"\xff\"",
                                          "\"unterminated",
                                          "{\"a\":1,\"a\":2}",
                                          "{\"a\":{\"b\":1,\"b\":2}}",
                                          "{\"a\":1,\"\\u0061\":2}",
                                          "[{\"a\":1},{\"a\":1}]",
                                          "1 2",
                                          "",
                                          "   ",
                                          "[1]x",
                                          "18446744073709551615",
                                          "18446744073709551616",
                                          "\"\\/\\b\\f\\n\\r\\t\\\\\\\"\""};
  // The failure message prints the text, so a disagreement names the exact input.
  for (const auto& text : texts) {
    EXPECT_EQ(cursor_accepts(text), reference_accepts(text)) << text;
  }
}

// A hundred thousand open brackets must be refused without deep recursion. Exactly kMaxDepth
// levels are accepted and one more is refused, so the limit is inclusive.
TEST(JsonCursorTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(cursor_accepts(deep));
  const int depth = JsonCursor::kMaxDepth;
  EXPECT_TRUE(cursor_accepts(std::string(depth, '[') + std::string(depth, ']')));
  EXPECT_FALSE(cursor_accepts(std::string(depth + 1, '[') + std::string(depth + 1, ']')));
}

// read_u64 takes only a bare non-negative integer with no sign, fraction, exponent or leading
// zero, up to 2^64 − 1. Minus zero and a quoted number are refused as well.
TEST(JsonCursorTest, IntegersAreStrictlyUnsigned) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t value;
  };
  for (const Case& c : std::vector<Case>{{"0", true, 0},
                                         {"18446744073709551615", true, UINT64_MAX},
                                         {"18446744073709551616", false, 0},
                                         {"-1", false, 0},
                                         {"-0", false, 0},
                                         {"1.0", false, 0},
                                         {"1e3", false, 0},
                                         {"007", false, 0},
                                         {"\"7\"", false, 0}}) {
    JsonCursor cursor(c.text);
    // The output is compared only for accepted rows, so a refused read may leave it unchanged or
    // not.
    std::uint64_t value = 0;
    EXPECT_EQ(cursor.read_u64(value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(JsonCursorTest, EscapedStringsAreDecoded) {
  JsonCursor c(R"("a\u0062\n\ud83d\ude00")");
  std::string out;
  ASSERT_TRUE(c.read_string(out));
  EXPECT_EQ(out, "ab\n\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace collab_types::detail
