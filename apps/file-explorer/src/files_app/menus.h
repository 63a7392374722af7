#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "identity/identity_directory.h"
#include "model/file_entry.h"
#include "runtime_collab/nearby.h"
#include "vask_ui/widgets/context_menu.h"

/// The window's four pop-up menus (context, template, view and sort) built as plain lists from
/// a read-only snapshot of the window, so that which entries appear, in which order and with
/// which command can be checked without a window. The commands are fixed when a menu is built:
/// a later choice acts on what was true when the menu opened.
namespace files::app {

/// One menu entry. An empty label without a command is a separator; a label without a command
/// is shown inactive. An entry with `children` opens them as a submenu beside itself; its own
/// command, if any, is what the same entry does where it stands alone (New File, Sort by).
struct MenuEntry {
  std::string label;
  std::optional<command::ExplorerCommand> command;
  vask_ui::CheckState check = vask_ui::CheckState::None;
  std::vector<MenuEntry> children;

  bool is_separator() const { return label.empty() && !command && children.empty(); }
};

using Menu = std::vector<MenuEntry>;

/// A favourite as the menus need it.
struct FavouriteFact {
  std::filesystem::path path;
  /// The Home favourite, whose label is the catalog's "Home" rather than a folder name; it is
  /// never offered for removal from the file view.
  bool is_home = false;
};

/// What the menu builders read of the window. The entry pointers borrow the window's entries
/// and are only valid while the menu is being built.
struct MenuFacts {
  std::filesystem::path current_folder;
  /// The archive that contains the current folder; set exactly while the folder lies inside an
  /// archive.
  std::optional<std::filesystem::path> archive;
  bool in_trash = false;
  /// The selected entries in view order.
  std::vector<const model::FileEntry*> selected;
  /// The selection's focused entry, when it has one.
  const model::FileEntry* focused = nullptr;
  std::size_t clipboard_size = 0;
  std::vector<std::filesystem::path> templates;
  bool undo_available = false;
  bool show_hidden = false;
  model::ViewMode view_mode = model::ViewMode::List;
  model::SortKey sort_key = model::SortKey::Name;
  model::SortOrder sort_order = model::SortOrder::Ascending;
  std::vector<FavouriteFact> favourites;
  /// The toolbar is in its compact form and hides controls that the view menu then repeats.
  bool toolbar_compact = false;
  bool forward_available = false;
  /// The people of the workspace (borrowed like the entries); none: nobody is known.
  const identity::IdentityDirectory* people = nullptr;
  /// With one entry selected: its workspace offers sharing (its share control can be read).
  bool sharing_available = false;
  /// The user's own person, whom the sharing composer never offers.
  std::optional<collab_types::PublicKey> own_person;
};

/// The sharing composer offers at most this many persons.
inline constexpr std::size_t kMaxComposerPersons = 16;

/// The file view's context menu: the archive menu inside an archive, the Trash menu in the
/// Trash, otherwise the selection block followed by the folder entries.
Menu build_context_menu(const MenuFacts& facts);
/// "New <name>" for every template, in list order.
Menu build_template_menu(const std::vector<std::filesystem::path>& templates);
/// The menu behind the toolbar's View options button.
Menu build_view_menu(const MenuFacts& facts);
/// The menu behind the toolbar's Sort by button, with the current key and direction ticked.
Menu build_sort_menu(model::SortKey key, model::SortOrder order);
/// The sharing composer of the single selected entry: a submenu per person and one for links;
/// empty where the entry cannot be shared.
Menu build_share_menu(const MenuFacts& facts);
/// The menu of a favourite in the places sidebar.
Menu build_favourite_menu(const std::filesystem::path& favourite);

/// The nearby device chooser: "Send to <device>" for each device, sending `path`.
Menu build_device_menu(const std::vector<runtime_collab::NearbyDevice>& devices,
                       const std::filesystem::path& path);
/// Where an incoming nearby transfer may be saved: each approved destination, once for this
/// transfer and once kept for the session, then declining it.
Menu build_destination_menu(const runtime_collab::NearbyTransferStatus& transfer);

/// Collaboration entries of a single selected entry, placed right after Properties: the Share
/// submenu (a submenu per person and one for links with the composer's choices, then the
/// revocation of each active grant), the sharing sheet, the availability sheet, version history
/// and the Resolve Conflict submenu with the conflict offers.
void append_collaboration_entries(const MenuFacts& facts, const model::FileEntry& entry,
                                  Menu& menu);

/// Replaces the entries of `widget` with `menu`, submenus included (the widget closes; open it
/// afterwards). Leading, trailing and repeated separators are left out of the drawn menu.
void fill_context_menu(vask_ui::ContextMenu<command::ExplorerCommand>& widget, const Menu& menu);

}  // namespace files::app
