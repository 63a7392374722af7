#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/action_table.h"
#include "files_app/facts.h"
#include "identity/identity_directory.h"
#include "model/file_entry.h"
#include "runtime_collab/nearby.h"
#include "vask_ui/widgets/context_menu.h"

/// The window's pop-up menus (context, template, view, sort, sharing, favourite and the nearby
/// choosers) built as plain lists from the window's facts, so that which entries appear, in
/// which order and with which command can be checked without a window. Each menu is a layout:
/// which of the table's actions go where, in which order, between which separators; whether an
/// action is offered, and its label and command, come from the action table and its providers.
/// The commands are fixed when a menu is built: a later choice acts on what was true when the
/// menu opened.
namespace files::app {

/// One menu entry. An empty label without a command is a separator; a label without a command
/// is shown inactive. An entry with `children` opens them as a submenu beside itself; its own
/// command, if any, is what the same entry does where it stands alone (New File, Sort by).
struct MenuEntry {
  std::string label;
  std::optional<command::ExplorerCommand> command;
  vask_ui::CheckState check = vask_ui::CheckState::None;
  std::vector<MenuEntry> children;
  /// The table's action the entry offers (or heads, for a submenu of its things).
  std::optional<UserAction> action;

  bool is_separator() const { return label.empty() && !command && children.empty(); }
};

using Menu = std::vector<MenuEntry>;

/// The file view's context menu: the archive menu inside an archive, the Trash menu in the
/// Trash, otherwise the selection block followed by the folder entries.
Menu build_context_menu(const Facts& facts);
/// "New <name>" for every template, in list order.
Menu build_template_menu(const std::vector<std::filesystem::path>& templates);
/// The menu behind the toolbar's View options button.
Menu build_view_menu(const Facts& facts);
/// The menu behind the toolbar's Sort by button, with the current key and direction ticked.
Menu build_sort_menu(model::SortKey key, model::SortOrder order);
/// The sharing composer of the single selected entry: a submenu per person and one for links;
/// empty where the entry cannot be shared.
Menu build_share_menu(const Facts& facts);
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
void append_collaboration_entries(const Facts& facts, const model::FileEntry& entry, Menu& menu);

/// Replaces the entries of `widget` with `menu`, submenus included (the widget closes; open it
/// afterwards). Leading, trailing and repeated separators are left out of the drawn menu.
void fill_context_menu(vask_ui::ContextMenu<command::ExplorerCommand>& widget, const Menu& menu);

}  // namespace files::app
