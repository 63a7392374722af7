/*
 * Works on paths as text, touching the file system only in same_after_resolving. components splits
 * a path into its non-empty, non-"." parts, which item_file_name, item_parent and
 * is_same_or_inside inspect or rebuild. The other helpers serve display and naming: lossy UTF-8
 * text, Unicode-aware trimming, splitting off an extension, shortening to a byte limit, and the
 * numbered names of NameCandidates.
 */
#include "fileops/item_name.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sys/utf8.h"

namespace files::fileops {
namespace {

bool is_white_space(char32_t c) {
  // Matches the code points of the Unicode White_Space property; others, such as U+200B, count as
  // content.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

/// The path's components without empty and "." parts; `absolute` tells whether it began at "/".
std::vector<std::string_view> components(const std::string& text, bool& absolute) {
  absolute = !text.empty() && text.front() == '/';
  std::vector<std::string_view> parts;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Empty parts, which come from "//" or a trailing slash, are dropped along with "." parts, but
    // ".." is kept: "/a/./b//" yields {a, b}, while "a/../b" yields {a, .., b}.
    if (!part.empty() && part != ".") parts.push_back(part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  return sys::lossy_utf8(path.native());
}

std::string_view trim_unicode_whitespace(std::string_view value) {
  // Walk forward over leading white space, remembering where the last non-space ended.
  std::size_t begin = std::string_view::npos;
  std::size_t end = 0;
  std::size_t pos = 0;
  while (pos < value.size()) {
    const sys::Utf8Step step = sys::next_utf8(value, pos);
    const std::size_t len = step.length;
    // Invalid UTF-8 sequences count as content, so stray bytes at either end are never trimmed
    // away.
    const bool space = step.valid && is_white_space(step.code_point);
    if (!space) {
      if (begin == std::string_view::npos) begin = pos;
      // end moves past each non-space character, so trailing spaces fall outside the result: for "
      // ab " begin is 1 and end is 3.
      end = pos + len;
    }
    pos += len;
  }
  // Empty or all-space input gives an empty view at the start of value.
  if (begin == std::string_view::npos) return value.substr(0, 0);
  return value.substr(begin, end - begin);
}

std::optional<std::filesystem::path> item_file_name(const std::filesystem::path& path) {
  bool absolute = false;
  const auto parts = components(path.native(), absolute);
  // ".." names no item of its own, so "a/.." has no file name; "/" and "" have no parts at all.
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  return std::filesystem::path(std::string(parts.back()));
}

std::optional<std::filesystem::path> item_parent(const std::filesystem::path& path) {
  bool absolute = false;
  const auto parts = components(path.native(), absolute);
  if (parts.empty()) return std::nullopt;
  // A single part's parent is the root or the current folder: "/a" gives "/" and "a" gives ".";
  // "/a/b" rebuilds to "/a".
  if (parts.size() == 1) return std::filesystem::path(absolute ? "/" : ".");
  std::filesystem::path parent = absolute ? std::filesystem::path("/") : std::filesystem::path();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    parent /= std::filesystem::path(parts[i]);
  return parent;
}

bool is_same_or_inside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  bool inner_absolute = false;
  bool outer_absolute = false;
  const std::string& inner_text = inner.native();
  const std::string& outer_text = outer.native();
  const auto inner_parts = components(inner_text, inner_absolute);
  const auto outer_parts = components(outer_text, outer_absolute);
  // A prefix check on whole parts, not characters: "/ab" is not inside "/a", and an absolute path
  // is never inside a relative one.
  if (inner_absolute != outer_absolute || inner_parts.size() < outer_parts.size()) return false;
  return std::equal(outer_parts.begin(), outer_parts.end(), inner_parts.begin());
}

bool same_after_resolving(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error_a;
  std::error_code error_b;
  const auto resolved_a = std::filesystem::canonical(a, error_a);
  const auto resolved_b = std::filesystem::canonical(b, error_b);
  // canonical needs both items to exist; if either cannot be resolved, the answer is false rather
  // than an error.
  return !error_a && !error_b && resolved_a == resolved_b;
}

StemAndExtension split_stem_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A leading dot is not an extension, so ".bashrc" stays one stem, while "a.tar.gz" splits at its
  // last dot into "a.tar" and "gz".
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string shorten_name(std::string_view name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return std::string(name);
  const StemAndExtension parts = split_stem_extension(name);
  // The extension survives only if it and its dot fit in a quarter of the budget: with max_bytes
  // 255, 255/4 is 63, so extensions of up to 62 bytes are kept and the stem is cut to 255 minus
  // the extension minus 1 bytes.
  if (parts.extension && parts.extension->size() + 1 <= max_bytes / 4) {
    std::string shortened(sys::utf8_prefix(parts.stem, max_bytes - parts.extension->size() - 1));
    return shortened + "." + *parts.extension;
  }
  return std::string(sys::utf8_prefix(name, max_bytes));
}

NameCandidates::NameCandidates(std::string base_name)
    : base_(std::move(base_name)), parts_(split_stem_extension(base_)) {}

std::string NameCandidates::candidate(unsigned n) const {
  // A number above kFirstCandidate, say n, inserts " n" before the extension, so "report.pdf"
  // becomes "report n.pdf".
  if (n <= kFirstCandidate) return base_;
  std::string name = parts_.stem;
  name += ' ';
  name += std::to_string(n);
  if (parts_.extension) {
    name += '.';
    name += *parts_.extension;
  }
  return name;
}

}  // namespace files::fileops
