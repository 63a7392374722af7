/*
 * Merges two edits of one text against their common version, line by line. diff compares each side
 * with the base: it trims the shared prefix and suffix, fills a longest-common-subsequence table
 * for the middle and walks it into hunks through HunkBuilder. merge then pairs the hunks of both
 * sides: identical hunks count once, touching ones refuse the merge, and the rest are sorted by
 * base position and applied to the base in one pass. split_lines returns views into its text, so
 * the texts must outlive those lines.
 */
#include "line_merge.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "sys/utf8.h"

namespace workspace_sim::line_merge {
namespace {

using Lines = std::vector<std::string_view>;

/// Above this many line pairs in the differing middle a comparison is refused rather than
/// made slow.
constexpr std::size_t kMaxCells = 4'000'000;

/// Turns a keep/remove/insert walk into hunks.
class HunkBuilder {
 public:
  // A kept line ends the open hunk, so two changes separated by one unchanged line become two
  // hunks.
  void keep() { flush(); }
  void change(std::size_t i, std::size_t j, bool removes) {
    if (!open_) open_ = Hunk{i, i, j, j};
    if (removes) {
      open_->base_end = i + 1;
    } else {
      open_->side_end = j + 1;
    }
  }
  // Closes a hunk still open when the walk ends on a change.
  std::vector<Hunk> finish() {
    flush();
    return std::move(hunks_);
  }

 private:
  void flush() {
    if (open_) hunks_.push_back(*open_);
    open_.reset();
  }
  std::optional<Hunk> open_;
  std::vector<Hunk> hunks_;
};

/// A side's change relative to the base, with its new lines.
struct Change {
  Hunk hunk;
  const Lines* side;
  // The side's replacement lines, empty for a pure removal; `side` must still point at a live
  // Lines.
  std::vector<std::string_view> lines() const {
    return {side->begin() + static_cast<std::ptrdiff_t>(hunk.side_begin),
            side->begin() + static_cast<std::ptrdiff_t>(hunk.side_end)};
  }
};

/// Changes touch when their base ranges overlap or meet (neighbouring lines count, and two
/// insertions at one place).
bool touches(const Hunk& a, const Hunk& b) {
  // A closed-interval test on half-open ranges, so meeting ends count: [2,4) and [4,5) touch
  // because 4 <= 4, and two insertions at [3,3) touch.
  return a.base_begin <= b.base_end && b.base_begin <= a.base_end;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Added counts side lines and removed counts base lines over every hunk, so a replacement adds to
// both.
std::string side_summary(const char* who, const std::vector<Hunk>& hunks) {
  std::size_t added = 0, removed = 0;
  for (const auto& h : hunks) {
    added += h.side_end - h.side_begin;
    removed += h.base_end - h.base_begin;
  }
  return std::string(who) + ": " + counted(hunks.size(), "change", "changes") + ", " +
         counted(added, "line", "lines") + " added, " + std::to_string(removed) + " removed";
}

std::string line_range(const Hunk& a, const Hunk& b) {
  auto first = std::min(a.base_begin, b.base_begin) + 1;
  auto last = std::max({a.base_end, b.base_end, first});
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + "–" + std::to_string(last);
}

// A refusal always carries an empty merged text.
MergeResult refuse(std::string explanation, std::string summary = {}) {
  return MergeResult{false, {}, std::move(explanation), std::move(summary)};
}

}  // namespace

// Each line keeps its '\n', so joining the views restores the text exactly; "a\nb" splits into
// "a\n" and "b", and an empty text into no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  Lines out;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto size = end == std::string_view::npos ? text.size() : end + 1;
    out.push_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return out;
}

std::vector<Hunk> diff(const Lines& base, const Lines& side, bool* too_large) {
  std::size_t prefix = 0;
  while (prefix < base.size() && prefix < side.size() && base[prefix] == side[prefix])
    ++prefix;
  std::size_t suffix = 0;
  // The suffix stops where the prefix ends, so no line counts twice: base "x" against side "x",
  // "x" gives prefix 1 and suffix 0.
  while (suffix < base.size() - prefix && suffix < side.size() - prefix &&
         base[base.size() - 1 - suffix] == side[side.size() - 1 - suffix])
    ++suffix;
  const std::size_t n = base.size() - prefix - suffix, m = side.size() - prefix - suffix;
  // Example: a middle of 3,000 base and 2,000 side lines needs 3,001 × 2,001, about 6 million
  // cells, and is refused; with a null too_large the caller only sees an empty result.
  if ((n + 1) * (m + 1) > kMaxCells) {
    if (too_large) *too_large = true;
    return {};
  }
  // lcs[i][j]: the longest common subsequence of the middles from i and j on.
  std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
  // Filled from the end backwards so at(i + 1, j), at(i, j + 1) and at(i + 1, j + 1) are ready;
  // row n and column m stay 0.
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = base[prefix + i] == side[prefix + j] ? at(i + 1, j + 1) + 1
                                                      : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  HunkBuilder hunks;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && base[prefix + i] == side[prefix + j]) {
      hunks.keep();
      ++i;
      ++j;
    } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
      hunks.change(prefix + i++, prefix + j, true);
    } else {
      hunks.change(prefix + i, prefix + j++, false);
    }
  }
  return hunks.finish();
}

// NUL is checked on its own because it is valid UTF-8.
bool is_plain_text(std::string_view content) {
  return content.find('\0') == std::string_view::npos && sys::is_valid_utf8(content);
}

MergeResult merge(std::string_view base_text, std::string_view current_text,
                  std::string_view incoming_text) {
  if (!is_plain_text(base_text) || !is_plain_text(current_text) || !is_plain_text(incoming_text))
    return refuse("One of the versions is not plain text, so its lines cannot be merged.");
  const Lines base = split_lines(base_text), ours = split_lines(current_text),
              theirs = split_lines(incoming_text);
  // One flag serves both comparisons, so either one being too large refuses the merge.
  bool too_large = false;
  auto mine = diff(base, ours, &too_large);
  auto other = diff(base, theirs, &too_large);
  if (too_large) return refuse("The versions are too long to compare line by line.");
  std::string summary =
      side_summary("This version", mine) + "; " + side_summary("incoming version", other) + ".";

  std::vector<Change> changes;
  for (const auto& h : mine)
    changes.push_back({h, &ours});
  for (const auto& h : other) {
    // The incoming hunk is compared with every hunk accepted so far, and counts as the same only
    // with an equal base range and equal new lines.
    bool same = std::any_of(changes.begin(), changes.end(), [&](const Change& c) {
      return c.hunk.base_begin == h.base_begin && c.hunk.base_end == h.base_end &&
             c.lines() == Change{h, &theirs}.lines();
    });
    if (same) continue;  // both sides made the identical change: take it once
    for (const auto& c : changes) {
      // Only this side's hunks are tested; hunks of one side are separated by kept lines and never
      // touch each other.
      if (c.side == &ours && touches(c.hunk, h))
        return refuse("Both versions change " + line_range(c.hunk, h) +
                          " of the common version; choose the lines to keep by hand.",
                      summary);
    }
    changes.push_back({h, &theirs});
  }
  // Sorting by base start puts the accepted hunks in base order; none overlap, so one forward copy
  // rebuilds the text.
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return a.hunk.base_begin < b.hunk.base_begin; });
  MergeResult result{true, {}, {}, summary};
  std::size_t at = 0;
  // Base lines before each hunk are copied, the hunk's lines replace its base range and `at` jumps
  // to that range's end; a hunk [1,2) with "X\n" over base "a\nb\nc\n" gives "a\nX\nc\n".
  for (const auto& c : changes) {
    for (; at < c.hunk.base_begin; ++at)
      result.merged += base[at];
    for (auto line : c.lines())
      result.merged += line;
    at = c.hunk.base_end;
  }
  for (; at < base.size(); ++at)
    result.merged += base[at];
  // changes is empty only when neither side differs from the base, and the merged text then equals
  // the base.
  result.explanation = changes.empty()
                           ? "Neither version changes the common version; nothing needs merging."
                           : "The versions change separate lines of the common version, so "
                             "merging keeps every change of both.";
  return result;
}

}  // namespace workspace_sim::line_merge
