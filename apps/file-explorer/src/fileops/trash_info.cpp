/*
 * Writes and reads the text of a Trash record. format_trash_info writes a "[Trash Info]" group
 * with a percent-encoded Path line and a DeletionDate line. parse_trash_info reads a record back
 * leniently: it skips comments and other groups, and only a usable Path is required.
 */
#include "fileops/trash_info.h"

#include <array>

#include "sys/percent.h"

namespace files::fileops {
namespace {

// Leading spaces and tabs are trimmed, and trailing spaces, tabs and carriage returns, so lines
// ending in CRLF parse too.
std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string percent_encode_path(std::string_view bytes) {
  return sys::percent_encode(bytes, sys::kPercentUnreservedAndSlash);
}

std::optional<std::string> percent_decode(std::string_view text) {
  return sys::percent_decode(text, sys::BrokenEscape::Refuse);
}

std::string format_deletion_date(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  std::array<char, 32> buffer{};
  const std::size_t length =
      std::strftime(buffer.data(), buffer.size(), "%Y-%m-%dT%H:%M:%S", &local);
  // A zero length from strftime gives an empty string.
  return std::string(buffer.data(), length);
}

std::string format_trash_info(const std::filesystem::path& original_path,
                              const std::string& deletion_date) {
  std::string text = "[Trash Info]\nPath=";
  text += percent_encode_path(original_path.native());
  text += "\nDeletionDate=";
  text += deletion_date;
  text += '\n';
  return text;
}

std::optional<TrashInfo> parse_trash_info(std::string_view text,
                                          const std::filesystem::path& relative_base) {
  bool in_group = false;
  bool seen_group = false;
  std::optional<std::string> path;
  std::string date;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = trim_ascii(text.substr(0, end));
    // A last line with no newline takes the rest of the text.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Any other header closes the group, and keys outside it are ignored; a later "[Trash Info]"
      // opens it again.
      in_group = line == "[Trash Info]";
      seen_group = seen_group || in_group;
      continue;
    }
    if (!in_group) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim_ascii(line.substr(0, equals));
    const std::string_view value = trim_ascii(line.substr(equals + 1));
    // The first occurrence of a key counts, as in the reference readers.
    if (key == "Path" && !path) {
      path = percent_decode(value);
      // A Path that fails to decode, or decodes to empty, rejects the whole record, whatever comes
      // after it.
      if (!path || path->empty()) return std::nullopt;
    } else if (key == "DeletionDate" && date.empty()) {
      date = std::string(value);
    }
  }
  // A missing DeletionDate is accepted as an empty string.
  if (!seen_group || !path) return std::nullopt;
  std::filesystem::path original(*path);
  // Trash::list passes the Trash root's parent as the base for relative paths.
  if (original.is_relative()) original = relative_base / original;
  return TrashInfo{std::move(original), std::move(date)};
}

}  // namespace files::fileops
