#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Which lines two texts share and which one of them adds or removes: what the history view's
/// comparison shows.
namespace files::history {

enum class DiffMark : std::uint8_t { Same, Added, Removed };

struct DiffLine {
  DiffMark mark = DiffMark::Same;
  std::string text;
  friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

/// The lines of `text`, split at "\n" (a "\r" before it is dropped); a final line break ends the
/// last line rather than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text);

/// A shortest edit script from `before` to `after`, line by line (Myers' algorithm): every line
/// of both texts once, in order, each marked as kept, added (only in `after`) or removed (only
/// in `before`); removals come before the additions that replace them. Texts that differ in
/// more than `max_edits` lines are shown as the whole of `before` removed and the whole of
/// `after` added, so a comparison of two unrelated large texts stays bounded in time and memory.
std::vector<DiffLine> line_diff(std::string_view before, std::string_view after,
                                std::size_t max_edits = 2000);

}  // namespace files::history
