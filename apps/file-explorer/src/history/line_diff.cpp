#include "history/line_diff.h"

#include <algorithm>
#include <cstdint>

namespace files::history {
namespace {

using Lines = std::vector<std::string_view>;

/// The furthest x reached on diagonal k after d edits; trace[d] covers k = -d … d.
using Trace = std::vector<std::vector<std::int64_t>>;

std::int64_t at(const std::vector<std::int64_t>& row, std::int64_t d, std::int64_t k) {
  return row[static_cast<std::size_t>(k + d)];
}

/// Whether the step into diagonal k at edit d came down (an insertion) rather than across.
bool came_down(const Trace& trace, std::int64_t d, std::int64_t k) {
  if (k == -d) return true;
  if (k == d) return false;
  const auto& prev = trace[static_cast<std::size_t>(d - 1)];
  return at(prev, d - 1, k - 1) < at(prev, d - 1, k + 1);
}

/// Runs the forward search; the trace of every d up to the one that reached the end, or an empty
/// trace when more than `max_edits` edits would be needed.
Trace search(const Lines& a, const Lines& b, std::size_t max_edits) {
  const auto n = static_cast<std::int64_t>(a.size()), m = static_cast<std::int64_t>(b.size());
  const std::int64_t limit = std::min<std::int64_t>(n + m, static_cast<std::int64_t>(max_edits));
  Trace trace;
  for (std::int64_t d = 0; d <= limit; ++d) {
    std::vector<std::int64_t> row(static_cast<std::size_t>(2 * d + 1));
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x = 0;
      if (d > 0) {
        const auto& prev = trace.back();
        x = came_down(trace, d, k) ? at(prev, d - 1, k + 1) : at(prev, d - 1, k - 1) + 1;
      }
      std::int64_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
        ++x;
        ++y;
      }
      row[static_cast<std::size_t>(k + d)] = x;
      if (x >= n && y >= m) {
        trace.push_back(std::move(row));
        return trace;
      }
    }
    trace.push_back(std::move(row));
  }
  return {};
}

/// Walks the trace back from the end, collecting the script in reverse.
std::vector<DiffLine> backtrack(const Lines& a, const Lines& b, const Trace& trace) {
  std::vector<DiffLine> reversed;
  auto x = static_cast<std::int64_t>(a.size()), y = static_cast<std::int64_t>(b.size());
  const auto same = [&](std::int64_t to_x, std::int64_t to_y) {
    while (x > to_x && y > to_y) {
      --x;
      --y;
      reversed.push_back({DiffMark::Same, std::string(a[static_cast<std::size_t>(x)])});
    }
  };
  for (auto d = static_cast<std::int64_t>(trace.size()) - 1; d > 0; --d) {
    const std::int64_t k = x - y;
    const bool down = came_down(trace, d, k);
    const std::int64_t prev_k = down ? k + 1 : k - 1;
    const std::int64_t prev_x = at(trace[static_cast<std::size_t>(d - 1)], d - 1, prev_k);
    const std::int64_t prev_y = prev_x - prev_k;
    same(down ? prev_x : prev_x + 1, down ? prev_y + 1 : prev_y);
    if (down) {
      reversed.push_back({DiffMark::Added, std::string(b[static_cast<std::size_t>(prev_y)])});
    } else {
      reversed.push_back({DiffMark::Removed, std::string(a[static_cast<std::size_t>(prev_x)])});
    }
    x = prev_x;
    y = prev_y;
  }
  same(0, 0);
  std::reverse(reversed.begin(), reversed.end());
  return reversed;
}

void append(std::vector<DiffLine>& out, const Lines& lines, std::size_t from, std::size_t to,
            DiffMark mark) {
  for (std::size_t i = from; i < to; ++i)
    out.push_back({mark, std::string(lines[i])});
}

/// Removals before additions within every run of changes, as people read a replacement.
void order_runs(std::vector<DiffLine>& lines) {
  auto run = lines.begin();
  while (run != lines.end()) {
    auto end =
        std::find_if(run, lines.end(), [](const DiffLine& l) { return l.mark == DiffMark::Same; });
    std::stable_partition(run, end, [](const DiffLine& l) { return l.mark == DiffMark::Removed; });
    run = end == lines.end() ? end : end + 1;
  }
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<DiffLine> line_diff(std::string_view before, std::string_view after,
                                std::size_t max_edits) {
  const Lines a = split_lines(before), b = split_lines(after);
  // The common start and end cost nothing to find and shrink the search to what changed.
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  const Lines mid_a(a.begin() + static_cast<std::ptrdiff_t>(prefix),
                    a.end() - static_cast<std::ptrdiff_t>(suffix));
  const Lines mid_b(b.begin() + static_cast<std::ptrdiff_t>(prefix),
                    b.end() - static_cast<std::ptrdiff_t>(suffix));
  std::vector<DiffLine> out;
  append(out, a, 0, prefix, DiffMark::Same);
  const Trace trace = search(mid_a, mid_b, max_edits);
  if (trace.empty()) {
    append(out, mid_a, 0, mid_a.size(), DiffMark::Removed);
    append(out, mid_b, 0, mid_b.size(), DiffMark::Added);
  } else {
    std::vector<DiffLine> middle = backtrack(mid_a, mid_b, trace);
    out.insert(out.end(), std::make_move_iterator(middle.begin()),
               std::make_move_iterator(middle.end()));
  }
  append(out, a, a.size() - suffix, a.size(), DiffMark::Same);
  order_runs(out);
  return out;
}

}  // namespace files::history
