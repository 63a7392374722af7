/*
 * Checks line_diff from the outside in three ways. A table of small before/after pairs is compared
 * against a compact rendering with one marked string per line. A generated 300-line pair must let
 * the diff rebuild both inputs exactly. A call whose third argument is 2 expects the changed
 * middle shown as a whole removal followed by a whole addition. The marks helper turns each
 * DiffLine into a short string so expected diffs read as literals.
 */
#include "history/line_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files::history {
namespace {

/// A diff written compactly: " a" kept, "+b" added, "-c" removed.
std::vector<std::string> marks(const std::vector<DiffLine>& lines) {
  std::vector<std::string> out;
  for (const DiffLine& l : lines) {
    // Same becomes a space, Added becomes '+', and any other mark becomes '-', so a removed line
    // with text "c" is written "-c".
    const char mark = l.mark == DiffMark::Same ? ' ' : l.mark == DiffMark::Added ? '+' : '-';
    out.push_back(mark + l.text);
  }
  return out;
}

struct DiffCase {
  const char* name;
  std::string before;
  std::string after;
  std::vector<std::string> expected;
};

// Line endings are normalized before comparing: CRLF lines equal LF lines, and a missing final
// newline adds no line. For repeated lines, "x x y" against "x y x" keeps the first x, removes the
// second, keeps y and adds x at the end.
const std::vector<DiffCase> kDiffCases = {
    {"identical texts", "a\nb\n", "a\nb\n", {" a", " b"}},
    {"both empty", "", "", {}},
    {"everything added", "", "a\nb", {"+a", "+b"}},
    {"everything removed", "a\nb\n", "", {"-a", "-b"}},
    {"one line changed in the middle", "a\nb\nc\n", "a\nB\nc\n", {" a", "-b", "+B", " c"}},
    {"a line inserted and one deleted apart",
     "one\ntwo\nthree\nfour\n",
     "zero\none\ntwo\nfour\n",
     {"+zero", " one", " two", "-three", " four"}},
    {"CRLF lines equal LF lines", "a\r\nb\r\n", "a\nb\n", {" a", " b"}},
    {"a missing final line break changes nothing", "a\nb", "a\nb\n", {" a", " b"}},
    {"repeated lines keep their order", "x\nx\ny\n", "x\ny\nx\n", {" x", "-x", " y", "+x"}},
};

TEST(LineDiffTest, MarksAddedAndRemovedLines) {
  for (const DiffCase& c : kDiffCases)
    EXPECT_EQ(marks(line_diff(c.before, c.after)), c.expected) << c.name;
}

TEST(LineDiffTest, EveryLineOfBothTextsAppearsOnceInOrder) {
  std::string before, after;
  for (int i = 0; i < 300; ++i) {
    before += std::to_string(i % 7 == 0 ? i * 31 : i) + "\n";
    after += std::to_string(i % 5 == 0 ? i * 17 : i) + "\n";
  }
  std::string kept_before, kept_after;
  for (const DiffLine& l : line_diff(before, after)) {
    // A line that is not Added belongs to before, and a line that is not Removed belongs to after.
    // Rebuilding both with "\n" must return the inputs byte for byte, which shows no line is lost,
    // doubled or reordered.
    if (l.mark != DiffMark::Added) kept_before += l.text + "\n";
    if (l.mark != DiffMark::Removed) kept_after += l.text + "\n";
  }
  EXPECT_EQ(kept_before, before);
  EXPECT_EQ(kept_after, after);
}

TEST(LineDiffTest, TooManyEditsShowAReplacementOfTheMiddle) {
  // All three middle lines differ on each side, and the expected result is every removal followed
  // by every addition rather than interleaved pairs.
  const auto lines = line_diff("same\na\nb\nc\nend\n", "same\nx\ny\nz\nend\n", 2);
  EXPECT_EQ(marks(lines),
            (std::vector<std::string>{" same", "-a", "-b", "-c", "+x", "+y", "+z", " end"}));
}

}  // namespace
}  // namespace files::history
