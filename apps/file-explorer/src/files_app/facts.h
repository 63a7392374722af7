#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "collab_types/keys.h"
#include "files_app/remote_guard.h"
#include "identity/identity_directory.h"
#include "model/file_entry.h"
#include "model/record_index_reader.h"
#include "places_sidebar/places.h"
#include "runtime_collab/nearby.h"
#include "vask_ui/widget.h"

namespace files::app {

/// A favourite as the actions need it.
struct FavouriteFact {
  std::filesystem::path path;
  /// The Home favourite, whose label is the catalog's "Home" rather than a folder name; it is
  /// never offered for removal from the file view.
  bool is_home = false;
};

/// What the window is like right now, as the action table's rows, the menus, the catalog and
/// the dispatcher read it. The window builds it in one place; the span and the entry pointers
/// borrow the window's entries and are only valid while the facts are read.
struct Facts {
  std::filesystem::path folder;
  /// The archive that contains the folder on view; set exactly while it lies inside one.
  std::optional<std::filesystem::path> archive;
  bool in_trash = false;
  /// The folder's metadata could be read.
  bool folder_readable = true;
  /// The folder on view is a folder (following links), so things can be created in it.
  bool folder_is_directory = true;
  /// Every entry, in view order.
  std::span<const model::FileEntry> entries;
  /// The selected entries in view order, and the selection's focused one when it has one.
  std::vector<const model::FileEntry*> selected;
  const model::FileEntry* focused = nullptr;
  /// How many items the file clipboard holds.
  std::size_t clipboard_size = 0;
  /// An undo record of the last move to Trash exists.
  bool trash_undo_available = false;
  /// The templates folder (nullopt when there is none at all), whether it exists, and its
  /// templates in list order.
  std::optional<std::filesystem::path> templates_folder;
  bool templates_folder_exists = false;
  std::vector<std::filesystem::path> templates;
  bool show_hidden = false;
  model::ViewMode view_mode = model::ViewMode::List;
  model::SortKey sort_key = model::SortKey::Name;
  model::SortOrder sort_order = model::SortOrder::Ascending;
  std::vector<FavouriteFact> favourites;
  /// The toolbar is in its compact form and hides controls that the view menu then repeats.
  bool toolbar_compact = false;
  bool forward_available = false;
  /// The sidebar's places, in sidebar order.
  std::vector<places::Place> places;
  /// The collaborative records the search knows, by id; none when absent.
  const std::map<collab_types::Uuid, model::IndexedRecord>* records = nullptr;
  /// The retry button's controls while the error panel shows, else empty.
  std::vector<vask_ui::ControlResource> retry_controls;
  /// The nearby runtime's last status: its devices and transfers.
  runtime_collab::NearbyStatus nearby;
  /// Whether the workspace offers sharing for the item at a path (its share control can be
  /// read); nothing can be shared without it.
  std::function<bool(const std::filesystem::path&)> sharing_available;
  /// The people of the workspace (borrowed like the entries); none: nobody is known.
  const identity::IdentityDirectory* people = nullptr;
  /// The user's own person, whom the sharing composer never offers.
  std::optional<collab_types::PublicKey> own_person;
  /// The remote accounts, their latest listing and whether the remote worker is busy.
  RemoteFacts remote;
};

/// Whether the folder on view is a favourite (Home included).
bool folder_is_favourite(const Facts& facts);
/// Whether the folder on view is a favourite that the file view offers to remove: any but Home.
bool folder_is_removable_favourite(const Facts& facts);
/// Whether the workspace offers sharing for `path`.
bool sharing_offered(const Facts& facts, const std::filesystem::path& path);

/// Reads the templates folder, its existence and its templates from the disk.
void read_templates(Facts& facts);
/// Reads whether the folder on view's metadata is readable and whether it is a folder.
void read_folder_metadata(Facts& facts);

}  // namespace files::app
