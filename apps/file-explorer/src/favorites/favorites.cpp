/*
 * Keeps the user's favourite folders as an ordered list, stored in the configuration folder as one
 * path per line. Loading reads that file and relabels each line through label_favourite. Without a
 * configuration folder, a readable file or a non-blank line, loading gives the defaults (home,
 * then the content places) and leaves the file as it is. Saving writes only the paths, atomically,
 * after creating the folder, so labels and kinds are recomputed at every load. Lookup, adding and
 * removal compare with same_folder, so "/srv/a" and "/srv/a/" are one folder.
 */
#include "favorites/favorites.h"

#include <algorithm>

#include "favorites/folder_path.h"
#include "i18n/i18n.h"
#include "sys/atomic_file.h"
#include "sys/fd_io.h"
#include "sys/system_error.h"

namespace files::favorites {
namespace {

using vask_ui::sysdirs::UserDirKind;

// Only the five content folders have a favourite kind of their own; desktop, public and templates,
// and any value outside the enumerators, become Other.
FavouriteKind kind_of(UserDirKind kind) {
  switch (kind) {
    case UserDirKind::Documents:
      return FavouriteKind::Documents;
    case UserDirKind::Downloads:
      return FavouriteKind::Downloads;
    case UserDirKind::Pictures:
      return FavouriteKind::Pictures;
    case UserDirKind::Music:
      return FavouriteKind::Music;
    case UserDirKind::Videos:
      return FavouriteKind::Videos;
    case UserDirKind::Desktop:
    case UserDirKind::Public:
    case UserDirKind::Templates:
      return FavouriteKind::Other;
  }
  return FavouriteKind::Other;
}

/// The catalog's name of a content folder, for the default list.
std::string_view place_message(UserDirKind kind) {
  switch (kind) {
    case UserDirKind::Documents:
      return "files-place-documents";
    case UserDirKind::Downloads:
      return "files-place-downloads";
    case UserDirKind::Pictures:
      return "files-place-pictures";
    case UserDirKind::Music:
      return "files-place-music";
    case UserDirKind::Videos:
      return "files-place-videos";
    case UserDirKind::Desktop:
    case UserDirKind::Public:
    case UserDirKind::Templates:
      break;
  }
  return {};
}

Favourite home_favourite(const std::filesystem::path& home) {
  return Favourite{i18n::t("files-place-home"), true, FavouriteKind::Home, plain_folder(home)};
}

// Strips ASCII white space at both ends; '\r' is among it, so lines ending in "\r\n" parse like
// "\n" lines.
std::string_view trim(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
  };
  while (!s.empty() && space(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && space(s.back()))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Home is checked first, so "/home/x/" is labelled like home itself. Otherwise the label is the
// last component, or the whole path when there is none: "/srv/projects/" gives "projects", and "/"
// gives "/".
Favourite label_favourite(const std::filesystem::path& path,
                          const std::optional<std::filesystem::path>& home,
                          const vask_ui::sysdirs::UserDirs& dirs) {
  if (home && same_folder(path, *home)) return home_favourite(*home);
  Favourite favourite;
  favourite.path = plain_folder(path);
  if (auto kind = dirs.classify(path)) favourite.kind = kind_of(*kind);
  favourite.label = last_component(path).value_or(display_text(favourite.path));
  return favourite;
}

Favourites default_favourites(const std::optional<std::filesystem::path>& home,
                              const vask_ui::sysdirs::UserDirs& dirs) {
  Favourites out;
  if (home) out.push_back(home_favourite(*home));
  for (const auto& [kind, path] : dirs.content_places()) {
    out.push_back(Favourite{i18n::t(place_message(kind)), false, kind_of(kind), path});
  }
  return out;
}

// Blank lines are skipped; duplicates and folders that do not exist are kept. Nothing is returned
// when no line remains, which load_favourites turns into the defaults.
std::optional<Favourites> parse_favourites(std::string_view text,
                                           const std::optional<std::filesystem::path>& home,
                                           const vask_ui::sysdirs::UserDirs& dirs) {
  Favourites out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Without another line break the rest of the text is the last line, and the loop ends after
    // it.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty()) continue;
    out.push_back(label_favourite(std::filesystem::path(std::string(line)), home, dirs));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// No line break follows the last path. A path containing a line break would read back as two
// favourites, which is why add_favourite refuses such paths.
std::string favourites_text(const Favourites& favourites) {
  std::string text;
  for (std::size_t i = 0; i < favourites.size(); ++i) {
    if (i > 0) text += '\n';
    text += favourites[i].path.native();
  }
  return text;
}

Favourites load_favourites(const std::optional<std::filesystem::path>& config_dir,
                           const std::optional<std::filesystem::path>& home,
                           const vask_ui::sysdirs::UserDirs& dirs) {
  if (!config_dir) return default_favourites(home, dirs);
  auto text = sys::read_file(*config_dir / kFavouritesFileName);
  if (!text) return default_favourites(home, dirs);
  if (auto parsed = parse_favourites(*text, home, dirs)) return std::move(*parsed);
  return default_favourites(home, dirs);
}

// The list is only read, so a failure leaves it as it was. Each error names the folder or file it
// concerns.
std::expected<void, std::string> save_favourites(const std::filesystem::path& config_dir,
                                                 const Favourites& favourites) {
  std::error_code ec;
  std::filesystem::create_directories(config_dir, ec);
  if (ec) return std::unexpected("cannot create " + config_dir.string() + ": " + ec.message());
  const auto target = config_dir / kFavouritesFileName;
  auto written = sys::write_file_atomically(target, favourites_text(favourites), {.mode = 0644});
  if (!written) {
    return std::unexpected("cannot replace " + target.string() + ": " +
                           sys::system_error_text(written.error().os_error));
  }
  return {};
}

bool is_favourite(const Favourites& favourites, const std::filesystem::path& path) {
  return std::any_of(favourites.begin(), favourites.end(),
                     [&](const Favourite& f) { return same_folder(f.path, path); });
}

bool add_favourite(Favourites& favourites, const std::filesystem::path& path,
                   const std::optional<std::filesystem::path>& home,
                   const vask_ui::sysdirs::UserDirs& dirs) {
  if (path.empty() || path.native().find('\n') != std::string::npos) return false;
  if (is_favourite(favourites, path)) return false;
  favourites.push_back(label_favourite(path, home, dirs));
  return true;
}

// Every entry of the folder is erased, including duplicates read from the file; true when at least
// one went.
bool remove_favourite(Favourites& favourites, const std::filesystem::path& path) {
  return std::erase_if(favourites, [&](const Favourite& f) { return same_folder(f.path, path); }) >
         0;
}

// Both indexes count in the list before the move. Moving 0 to 3 in [a,b,c,d]: erasing gives
// [b,c,d], inserting at 3 gives [b,c,d,a]. Equal or out-of-range indexes change nothing.
bool move_favourite(Favourites& favourites, std::size_t from, std::size_t to) {
  if (from == to || from >= favourites.size() || to >= favourites.size()) return false;
  Favourite moved = std::move(favourites[from]);
  favourites.erase(favourites.begin() + static_cast<std::ptrdiff_t>(from));
  favourites.insert(favourites.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return true;
}

}  // namespace files::favorites
