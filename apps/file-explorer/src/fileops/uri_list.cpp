#include "fileops/uri_list.h"

#include <sys/stat.h>

#include "fileops/file_uri.h"
#include "fileops/trash_info.h"

namespace files::fileops {
namespace {

std::string joined_uris(const std::vector<std::filesystem::path>& paths,
                        std::string_view separator) {
  std::string text;
  for (const auto& path : paths) {
    if (!text.empty()) text += separator;
    text += file_uri(path);
  }
  return text;
}

// Removes a trailing CR along with spaces and tabs, so lines ended by CR LF and by LF read the
// same; a line of only blanks becomes empty and both parsers then ignore it.
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  return line;
}

/// Calls `each` with every line of `text`, without its line end.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  while (!text.empty()) {
    // With no newline left, end is npos: the rest is passed whole and removed, which ends the
    // loop. "a\n" yields only "a", because the text is empty after the newline.
    const std::size_t end = text.find('\n');
    each(without_line_end(text.substr(0, end)));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

// An entry that path_from_file_uri rejects is not kept, but it still raises skipped by one.
void add_uri(ForeignFiles& files, std::string_view uri) {
  if (auto path = path_from_file_uri(uri)) {
    files.paths.push_back(std::move(*path));
  } else {
    ++files.skipped;
  }
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
  return "file://" + percent_encode_path(path.native());
}

std::string uri_list_text(const std::vector<std::filesystem::path>& paths) {
  std::string text;
  for (const auto& path : paths) {
    text += file_uri(path);
    text += "\r\n";
  }
  return text;
}

// With no paths the text is only the verb, with no newline after it.
std::string gnome_copied_files_text(const std::vector<std::filesystem::path>& paths, bool cut) {
  std::string text = cut ? "cut" : "copy";
  if (!paths.empty()) text += "\n" + joined_uris(paths, "\n");
  return text;
}

ForeignFiles parse_uri_list(std::string_view text) {
  ForeignFiles files;
  for_each_line(text, [&](std::string_view line) {
    if (!line.empty() && line.front() != '#') add_uri(files, line);
  });
  return files;
}

std::optional<ForeignFiles> parse_gnome_copied_files(std::string_view text) {
  // The first line, up to the first newline, must be exactly the verb once its ends are trimmed.
  const std::size_t end = text.find('\n');
  const std::string_view verb = without_line_end(text.substr(0, end));
  if (verb != "copy" && verb != "cut") return std::nullopt;
  ForeignFiles files;
  files.cut = verb == "cut";
  // Text without any newline holds only the verb, so the result has no paths.
  if (end != std::string_view::npos) {
    // The items follow one a line; unlike "text/uri-list" this form has no comments.
    for_each_line(text.substr(end + 1), [&](std::string_view line) {
      if (!line.empty()) add_uri(files, line);
    });
  }
  return files;
}

// Uses lstat, so a dangling link is kept; any lstat failure counts as missing, not just a path
// that does not exist.
void drop_missing(ForeignFiles& files) {
  std::erase_if(files.paths, [&](const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return false;
    ++files.skipped;
    return true;
  });
}

}  // namespace files::fileops
