#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/explorer_command.h"
#include "vask_actions/operation_kind.h"
#include "vask_ui/event.h"

/// Every user action of the window, declared once: the command it runs, the keys that run it,
/// its label in the menus, its name, title, kind and word in the semantic catalog, and the line
/// of the shortcut sheet that documents its keys. The keyboard table, the menus, the catalog's
/// action lists, the dispatcher's word lists and the shortcut sheet are all read from here, so a
/// key, a menu entry and an automation action of the same action can never disagree.
namespace files::app {

using vask_actions::OperationKind;

enum class UserAction : std::uint8_t {
  // Keyboard navigation and selection.
  MoveNext,
  MovePrevious,
  MoveFirst,
  MoveLast,
  GridArrows,
  OpenPrimary,
  SelectAll,
  ClearSelection,
  EditLocation,
  ContextMenu,
  // The folder on view.
  Refresh,
  GoUp,
  GoBack,
  GoForward,
  OpenTerminal,
  ToggleHidden,
  ListView,
  GridView,
  SortName,
  SortSize,
  SortType,
  SortModified,
  SortAscending,
  SortDescending,
  SortBy,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  ShowShortcuts,
  AddFavourite,
  RemoveFavourite,
  NewFolder,
  NewFile,
  Paste,
  UndoTrash,
  ConfirmEmptyTrash,
  EmptyTrash,
  ExtractArchive,
  // One entry (or the selection).
  Open,
  Rename,
  Copy,
  Cut,
  Trash,
  Restore,
  DeletePermanently,
  Purge,
  Properties,
  Availability,
  KeepOffline,
  AutomaticStorage,
  FreeLocalSpace,
  RetryTransfer,
  Compress,
  Extract,
  // Nearby send: an entry to a device, and the transfers the runtime reports.
  SendNearby,
  SendNearbyTo,
  AcceptNearby,
  AcceptNearbyRemember,
  DeclineNearby,
  RetryNearby,
  CancelNearby,
  VersionHistory,
  RestorePreviousVersion,
  ResolveKeepCurrent,
  ResolveUseOther,
  ResolveKeepBoth,
  ReviewMerge,
  Sharing,
  ShareLink,
  // Finding things.
  Find,
  TypeAhead,
  // The remote view.
  CancelRemote,
};

/// What an action acts on: the folder on view, one entry of it, a nearby transfer, or the remote
/// view (whose keys are the only ones of the table that work while it is on view).
enum class Scope : std::uint8_t { Window, Folder, Entry, Transfer, Remote };

/// Where an entry's action is offered: the Trash has its own.
enum class Where : std::uint8_t { Anywhere, OutsideTrash, InTrash };

/// One key that runs an action. Character keys are matched by their text: `texts` holds every
/// accepted character, one byte each ("aA", "+="). Modifiers not asked for are not tested.
struct KeyBinding {
  vask_ui::Key key = vask_ui::Key::Other;
  std::string_view texts;
  bool primary = false;
  bool shift = false;
  /// Shift held extends the selection instead of being required.
  bool shift_extends = false;
  /// Any printable text typed without the Primary modifier (type-ahead select); rows before
  /// this one take their own characters first.
  bool typed_text = false;
};

struct ActionTarget;

/// One row of the table.
struct ActionRow {
  UserAction action;
  Scope scope;
  /// The command that runs the action; nullptr for a row that only documents keys that a child
  /// widget handles itself.
  command::ExplorerCommand (*make)(const ActionTarget&) = nullptr;
  /// Keys of the window's keyboard table (up to four).
  std::array<KeyBinding, 4> keys{};
  /// The keys are the file view's own (grid arrows): documented, not in the window's table.
  bool keys_in_view = false;
  /// The shortcut sheet's line that documents the keys.
  std::string_view help;
  /// The label in the menus (a message id); empty when no menu offers it.
  std::string_view menu_label;
  /// The label in the sort menu, where it differs.
  std::string_view sort_menu_label;
  /// In the semantic catalog: the action's name (empty: not listed), its title (a message id
  /// when `title_is_message`, else fixed English), its kind, the command word that
  /// "files.folder-command" / "files.entry-command" receive, and its place in the listing.
  std::string_view name;
  std::string_view title;
  bool title_is_message = false;
  OperationKind kind = OperationKind::Effect;
  std::string_view word;
  int listing_rank = 0;
  bool destructive = false;
  Where where = Where::Anywhere;
  /// The catalog action's own action id, for an action that is not a folder or entry command
  /// word (its payload is then the resource id alone).
  std::string_view target;
  /// The action's work finishes later on a worker; the client gets its result through the
  /// completion call.
  bool background = false;
};

/// Every row, in the order that documents the keys on the shortcut sheet.
std::span<const ActionRow> action_table();
const ActionRow& row_of(UserAction action);

/// What a command of an action needs to know besides the action itself.
struct ActionTarget {
  std::filesystem::path folder;
  /// The entry acted on, where the action names one.
  std::filesystem::path entry;
  /// The archive that holds the folder on view.
  std::filesystem::path archive;
  /// The nearby device sent to, or the nearby transfer acted on.
  collab_types::Uuid nearby;
  /// The approved folder an incoming nearby transfer is saved into.
  std::filesystem::path destination;
  /// Shift was held with a key that extends the selection.
  bool extend = false;
  /// The text of the key that ran the action.
  std::string typed;
  /// The version an action of the version history names (a UUID text).
  std::string version;
  /// The conflict a resolution resolves (a UUID text).
  std::string conflict;
  /// The author device of the version a merge review is about.
  collab_types::PublicKey device{};
};

/// The command that runs `action`.
command::ExplorerCommand command_of(UserAction action, const ActionTarget& target = {});

/// The action that a key runs in the window's keyboard table, with Shift passed on to the
/// actions that extend the selection; nullopt when the table has no row for it. While the remote
/// view stands in for the file view (`remote_view`) only the remote rows answer, and only then.
std::optional<std::pair<UserAction, bool>> action_for_key(const vask_ui::KeyPress& key,
                                                          bool remote_view = false);

/// The command words of "files.folder-command" / "files.entry-command" and their kinds.
std::optional<UserAction> folder_word_action(std::string_view word);
std::optional<UserAction> entry_word_action(std::string_view word);

/// The catalog's listed actions of one scope, in listing order.
std::vector<const ActionRow*> listed_actions(Scope scope);

/// The detail lines of the shortcut reference sheet (message ids): how the Primary modifier is
/// meant, then the lines that document the table's keys, in table order.
std::vector<std::string_view> shortcut_sheet_lines();

}  // namespace files::app
