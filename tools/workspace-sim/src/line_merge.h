#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A three-way merge of plain-text lines: the changes each side made to a common version
/// are applied together when they touch separate lines. Edits that overlap, or touch the
/// same or neighbouring lines, are not merged.
namespace workspace_sim::line_merge {

/// One change of a side: base lines [base_begin, base_end) became side lines
/// [side_begin, side_end) (an empty base range is an insertion, an empty side range a removal).
struct Hunk {
  std::size_t base_begin = 0, base_end = 0;
  std::size_t side_begin = 0, side_end = 0;
  friend bool operator==(const Hunk&, const Hunk&) = default;
};

/// Lines with their terminators; the last line may lack one.
std::vector<std::string_view> split_lines(std::string_view text);

/// The changes that turn `base` into `side`, in base order; none when the comparison would
/// be too large (`*too_large` is set then).
std::vector<Hunk> diff(const std::vector<std::string_view>& base,
                       const std::vector<std::string_view>& side, bool* too_large);

struct MergeResult {
  bool safe = false;
  std::string merged;        ///< only when safe
  std::string explanation;   ///< one sentence, at most 512 bytes
  std::string diff_summary;  ///< at most 1,024 bytes
};

/// Merges the changes of `current` and `incoming` against `base`.
MergeResult merge(std::string_view base, std::string_view current, std::string_view incoming);

/// Whether content is plain text: valid UTF-8 without NUL bytes.
bool is_plain_text(std::string_view content);

}  // namespace workspace_sim::line_merge
