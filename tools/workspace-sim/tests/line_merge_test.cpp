/*
 * Tests the three-way line merge. merge(base, current, incoming) returns a safe flag, the merged
 * text, an explanation and a diff summary, and diff returns the hunks by which one side differs
 * from the base.
 */
#include <gtest/gtest.h>

#include "line_merge.h"

namespace workspace_sim::line_merge {
namespace {

// The shared base has six lines, numbered 1 to 6 in the explanations.
const std::string kBase = "one\ntwo\nthree\nfour\nfive\nsix\n";

TEST(LineMerge, EditsInSeparateLinesMergeAndKeepBothChanges) {
  auto result = merge(kBase, "ONE\ntwo\nthree\nfour\nfive\nsix\n",
                      "one\ntwo\nthree\nfour\nfive\nSIX\nseven\n");
  ASSERT_TRUE(result.safe) << result.explanation;
  EXPECT_EQ(result.merged, "ONE\ntwo\nthree\nfour\nfive\nSIX\nseven\n");
  EXPECT_EQ(result.diff_summary,
            "This version: 1 change, 1 line added, 1 removed; incoming version: 1 change, 2 lines "
            "added, 1 removed.");
}

// Edits that overlap or sit on neighbouring lines are unsafe, and so are two insertions at the
// same place. Identical changes, or one unchanged line between the edits, are safe.
TEST(LineMerge, OnlyEditsThatDoNotTouchAreSafe) {
  struct Case {
    const char* what;
    std::string current, incoming;
    bool safe;
  };
  const Case cases[] = {
      {"same line, different text", "one\nTWO\nthree\nfour\nfive\nsix\n",
       "one\n2\nthree\nfour\nfive\nsix\n", false},
      {"neighbouring lines", "one\nTWO\nthree\nfour\nfive\nsix\n",
       "one\ntwo\nTHREE\nfour\nfive\nsix\n", false},
      {"two insertions at one place", "one\nnew a\ntwo\nthree\nfour\nfive\nsix\n",
       "one\nnew b\ntwo\nthree\nfour\nfive\nsix\n", false},
      {"a removal beside a change", "one\nthree\nfour\nfive\nsix\n",
       "one\ntwo\nTHREE\nfour\nfive\nsix\n", false},
      {"the identical change on both sides", "one\nTWO\nthree\nfour\nfive\nsix\n",
       "one\nTWO\nthree\nfour\nfive\nsix\n", true},
      {"a line between the edits", "ONE\ntwo\nthree\nfour\nfive\nsix\n",
       "one\ntwo\nTHREE\nfour\nfive\nsix\n", true},
      {"nothing changed", kBase, kBase, true},
  };
  for (const auto& c : cases) {
    auto result = merge(kBase, c.current, c.incoming);
    EXPECT_EQ(result.safe, c.safe) << c.what << ": " << result.explanation;
    EXPECT_FALSE(result.explanation.empty()) << c.what;
    EXPECT_LE(result.explanation.size(), 512u) << c.what;
  }
  auto overlap =
      merge(kBase, "one\nTWO\nthree\nfour\nfive\nsix\n", "one\n2\nthree\nfour\nfive\nsix\n");
  EXPECT_EQ(overlap.explanation,
            "Both versions change line 2 of the common version; choose the lines to keep by hand.");
  // An unsafe merge gives no merged text.
  EXPECT_TRUE(overlap.merged.empty());
}

TEST(LineMerge, TextWithoutAFinalLineBreakAndBinaryContent) {
  // A missing final line break is kept in the merged result.
  auto result = merge("a\nb\nc\nd", "A\nb\nc\nd", "a\nb\nc\nD");
  ASSERT_TRUE(result.safe);
  EXPECT_EQ(result.merged, "A\nb\nc\nD");
  // A NUL byte or invalid UTF-8 on either side makes the merge unsafe.
  auto binary = merge("a\n", std::string("a\0b\n", 4), "a\n");
  EXPECT_FALSE(binary.safe);
  EXPECT_FALSE(merge("a\n", "\xff\xfe\n", "a\n").safe) << "invalid UTF-8 is not plain text";
}

TEST(LineMerge, DiffFindsTheSmallestChanges) {
  auto base = split_lines("a\nb\nc\nd\n");
  auto side = split_lines("a\nx\nc\nd\ne\n");
  bool too_large = false;
  auto hunks = diff(base, side, &too_large);
  EXPECT_FALSE(too_large);
  // The expected hunks fit half-open line ranges counted from 0, base first and then side: "b"
  // becomes "x" at [1,2), and "e" is an insertion at base position 4, where side [4,5) covers it.
  EXPECT_EQ(hunks, (std::vector<Hunk>{{1, 2, 1, 2}, {4, 4, 4, 5}}));
}

}  // namespace
}  // namespace workspace_sim::line_merge
