/*
 * Answers the action table's questions from a Facts snapshot and fills the fields that need the
 * disk: the templates folder and a stat of the folder on view.
 */
#include "files_app/facts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "favorites/folder_path.h"
#include "fileops/templates.h"

namespace files::app {

bool folder_is_favourite(const Facts& facts) {
  return std::any_of(facts.favourites.begin(), facts.favourites.end(), [&](const FavouriteFact& f) {
    return favorites::same_folder(f.path, facts.folder);
  });
}

bool folder_is_removable_favourite(const Facts& facts) {
  // A favourite marked is_home never counts, so Home alone at this folder is not removable.
  return std::any_of(facts.favourites.begin(), facts.favourites.end(), [&](const FavouriteFact& f) {
    return !f.is_home && favorites::same_folder(f.path, facts.folder);
  });
}

bool sharing_offered(const Facts& facts, const std::filesystem::path& path) {
  return facts.sharing_available && facts.sharing_available(path);
}

void read_templates(Facts& facts) {
  facts.templates_folder = fileops::templates_folder();
  facts.templates_folder_exists = false;
  facts.templates.clear();
  // All three fields were reset above, so with no templates folder existence stays false and the
  // list empty, and a repeat read keeps no old templates.
  if (!facts.templates_folder) return;
  std::error_code ec;
  facts.templates_folder_exists = std::filesystem::is_directory(*facts.templates_folder, ec);
  if (facts.templates_folder_exists)
    facts.templates = fileops::list_templates(*facts.templates_folder);
}

void read_folder_metadata(Facts& facts) {
  struct stat st {};
  int rc = 0;
  // stat is retried while a signal interrupts it; it follows links, so a link to a folder counts
  // as a folder.
  do {
    rc = ::stat(facts.folder.c_str(), &st);
  } while (rc != 0 && errno == EINTR);
  facts.folder_readable = rc == 0;
  facts.folder_is_directory = rc == 0 && S_ISDIR(st.st_mode);
}

}  // namespace files::app
