#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Files as other applications exchange them on the clipboard and in drags: lists of "file:"
/// URIs, and the form most file managers use to say whether the items were copied or cut.
namespace files::fileops {

/// The "file:" URI of an absolute local path: "file://" and the path's bytes, every byte other
/// than letters, digits, "-", ".", "_", "~" and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);

/// "text/uri-list": one URI a line, every line ended by CR LF.
std::string uri_list_text(const std::vector<std::filesystem::path>& paths);

/// "x-special/gnome-copied-files": "copy" or "cut", then one URI a line.
std::string gnome_copied_files_text(const std::vector<std::filesystem::path>& paths, bool cut);

/// Items that another application handed over: the local paths in its order, how many of its
/// entries were left out (not a file on this computer, or no longer there), whether it cut them.
struct ForeignFiles {
  std::vector<std::filesystem::path> paths;
  std::size_t skipped = 0;
  bool cut = false;

  friend bool operator==(const ForeignFiles&, const ForeignFiles&) = default;
};

/// Reads "text/uri-list": lines starting with "#" are comments and blank lines are ignored;
/// a line that does not name a file on this computer counts as skipped.
ForeignFiles parse_uri_list(std::string_view text);

/// Reads "x-special/gnome-copied-files"; nullopt when its first line is neither "copy" nor "cut".
std::optional<ForeignFiles> parse_gnome_copied_files(std::string_view text);

/// Leaves out the paths where nothing exists any more (a dangling link still exists) and counts
/// them as skipped.
void drop_missing(ForeignFiles& files);

}  // namespace files::fileops
