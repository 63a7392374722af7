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
#include "files_app/facts.h"
#include "vask_actions/operation_kind.h"
#include "vask_actions/resource.h"
#include "vask_ui/event.h"

/// Every user action of the window, declared once as a complete object: the command it runs,
/// the keys that run it, its label in the menus, its name, title, kind and word in the semantic
/// catalog, the line of the shortcut sheet that documents its keys, and whether the window
/// offers it right now. The keyboard table, the menus, the catalog, the dispatcher and the
/// shortcut sheet only read the table, so a key, a menu entry and an automation action of the
/// same action can never disagree. Actions that exist once per thing the window knows (a nearby
/// device, a choice of an open conflict, a person to share with, a template) come from the
/// providers declared at the end, which the same readers read.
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
  NewFromTemplate,
  Paste,
  UndoTrash,
  EmptyTrash,
  ExtractArchive,
  // One entry (or the selection).
  Open,
  RevealRecord,
  Rename,
  Copy,
  Cut,
  Trash,
  Restore,
  Purge,
  Properties,
  FavouriteSelected,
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
  // Version history and conflicts.
  VersionHistory,
  RestorePreviousVersion,
  ResolveConflict,
  ResolveKeepCurrent,
  ResolveUseOther,
  ResolveKeepBoth,
  ReviewMerge,
  // Sharing.
  Share,
  ShareWith,
  ShareLink,
  RevokeGrant,
  Sharing,
  // Finding things.
  Find,
  TypeAhead,
  // The remote view and the remote accounts.
  CancelRemote,
  RemoteDetails,
  RemoteSignIn,
};

/// What an action acts on: the folder on view, one entry of it (or the selection), a nearby
/// transfer, or the remote view (whose keys are the only ones of the table that work while it
/// is on view) and its accounts.
enum class Scope : std::uint8_t { Window, Folder, Entry, Transfer, Remote };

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

/// Whether the facts offer an action; for an entry's action `entry` is the entry it acts on
/// (it may be null where a menu asks about the focused entry and there is none).
using Condition = bool (*)(const Facts& facts, const model::FileEntry* entry);

/// How the menus ask an entry's action about the selection: offered when any selected entry
/// offers it, only for exactly one selected entry, or for the selection's focused entry.
enum class Selection : std::uint8_t { Any, One, Focused };

/// How a reader shows an action that is offered (`available`) but cannot run now (`enabled`
/// false): left out, shown as if it could run (the command or the dispatcher then says why it
/// cannot), or shown inactive (the menus) / listed unavailable with its reason (the catalog).
enum class Disabled : std::uint8_t { LeftOut, Shown, Inactive };

/// What the dispatcher answers a client that asks for an action where it is not offered: it
/// lets the command run (the command says what it could not do), answers that the window does
/// not handle the action here, or refuses it with the row's refusal text.
enum class Unoffered : std::uint8_t { Run, NotHandled, Refuse };

/// Which entry resources of the catalog list an entry's action: both shapes, the listing's
/// only, or only those fetched by lookup.
enum class Listed : std::uint8_t { Both, InListing, OnLookup };

/// How an automation client's request runs the action: its command, whose outcome must show
/// something; its command, done even when nothing changed (a zoom already at its limit); its
/// command with the request's handle, done when its worker reports; or the controller's own
/// entry for clients (a name the client gave, the desktop opener's verdict, a paste that reads
/// the desktop's clipboard), which the action controller names.
enum class Runs : std::uint8_t { Command, Completes, Background, Own };

/// The places whose menus and catalog knowingly differ about an action (the cross-check of
/// every menu against the catalog reads them): an ordinary folder, the Trash, an archive.
namespace places_of {
inline constexpr std::uint8_t kFolder = 1;
inline constexpr std::uint8_t kTrash = 2;
inline constexpr std::uint8_t kArchive = 4;
inline constexpr std::uint8_t kEverywhere = kFolder | kTrash | kArchive;
}  // namespace places_of

/// Who provides the things an action multiplies into (see the providers below).
enum class Things : std::uint8_t {
  None,
  NearbyDevices,
  NearbyTransfers,
  Conflicts,
  People,
  Templates
};

/// One row of the table.
struct ActionRow {
  UserAction action;
  Scope scope;
  /// The command that runs the action; nullptr for a row that only documents keys that a child
  /// widget handles itself, or that only heads a submenu.
  command::ExplorerCommand (*make)(const ActionTarget&) = nullptr;
  /// The command the menus run instead, which asks before running `make`'s (Empty Trash).
  command::ExplorerCommand (*confirm)(const ActionTarget&) = nullptr;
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
  /// The catalog action's own action id, for an action that is not a folder or entry command
  /// word (its payload is then the resource id alone).
  std::string_view target;
  /// The action's work finishes later on a worker; the client gets its result through the
  /// completion call.
  bool background = false;
  /// The text a client is asked for (a message id when `input_is_message`, else fixed English)
  /// and its default (empty: the entry's name); the answer becomes the payload's last element.
  std::string_view input;
  bool input_is_message = false;
  std::string_view input_default;

  // Whether the action is offered right now. The menus, the catalog and the dispatcher ask
  // only these (offer_of), never the facts themselves.
  /// Offered at all; nullptr: always.
  Condition available = nullptr;
  /// Offered but unable to run now; nullptr: always able.
  Condition enabled = nullptr;
  /// How the menus and the catalog show the action while it is not enabled.
  Disabled menus_when_disabled = Disabled::LeftOut;
  Disabled catalog_when_disabled = Disabled::LeftOut;
  /// The menus' label for the action while it is shown inactive (empty: its own label).
  std::string_view inactive_label;
  /// The catalog's reason for an action listed unavailable: its code and its text.
  std::string_view unavailable_code;
  std::string_view unavailable_text;
  /// What the dispatcher answers where the action is not available, and where it is not
  /// enabled; the refusal's text and the notice the window shows too (a message id), when a
  /// click would have said so.
  Unoffered if_unavailable = Unoffered::Run;
  Unoffered if_disabled = Unoffered::Run;
  std::string_view refusal;
  std::string_view refusal_notice;
  /// How the menus ask an entry's action about the selection, and which of the catalog's
  /// entry resources list it.
  Selection selection = Selection::Any;
  Listed listed = Listed::Both;
  /// How a client's request runs it.
  Runs runs = Runs::Command;
  /// The things the action multiplies into: the menus show them as its submenu (or the
  /// chooser it opens), the catalog lists them after it.
  Things things = Things::None;
  /// The places where the menus knowingly leave out an action the catalog lists, or offer one
  /// it does not (see places_of); kEverywhere for an action of keys and toolbar only, or of the
  /// menus only.
  std::uint8_t menus_differ = 0;
};

/// Every row, in the order that documents the keys on the shortcut sheet.
std::span<const ActionRow> action_table();
const ActionRow& row_of(UserAction action);

/// How the facts offer an action: not at all, offered but disabled, or enabled.
enum class Offer : std::uint8_t { None, Disabled, Enabled };
/// For an entry's action, about `entry`; for any other, about the folder on view.
Offer offer_of(const ActionRow& row, const Facts& facts, const model::FileEntry* entry = nullptr);
/// The same as the menus ask it: an entry's action about the selection (row.selection).
Offer selection_offer(const ActionRow& row, const Facts& facts);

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
  /// The name a client gave a new folder or an entry it renames.
  std::string name;
  /// The template a new file is made from.
  std::filesystem::path template_file;
  /// The collaborative record revealed.
  collab_types::Uuid record;
  /// The remote account acted on.
  std::string account;
  /// The person shared with and the composer's choices (none: the plain share with a person).
  collab_types::PublicKey person{};
  std::optional<command::ShareOptions> share;
  /// The grant revoked.
  collab_types::Uuid grant;
  /// The automation request that the command's result completes.
  std::optional<std::uint64_t> request;
};

/// The command that runs `action`.
command::ExplorerCommand command_of(UserAction action, const ActionTarget& target = {});
/// The command the menus run for `action`: the one that asks first, where it has one.
command::ExplorerCommand menu_command_of(UserAction action, const ActionTarget& target = {});

/// The action that a key runs in the window's keyboard table, with Shift passed on to the
/// actions that extend the selection; nullopt when the table has no row for it. While the remote
/// view stands in for the file view (`remote_view`) only the remote rows answer, and only then.
std::optional<std::pair<UserAction, bool>> action_for_key(const vask_ui::KeyPress& key,
                                                          bool remote_view = false);

/// The action of a "files.folder-command" / "files.entry-command" word, or of another action
/// id with its operation word ("files.remote-account"); nullopt for a word the table lacks.
std::optional<UserAction> word_action(Scope scope, std::string_view word);
/// The first row whose catalog action has this action id.
const ActionRow* row_of_target(std::string_view target);

/// The catalog's listed actions of one scope, in listing order.
std::vector<const ActionRow*> listed_actions(Scope scope);

/// The detail lines of the shortcut reference sheet (message ids): how the Primary modifier is
/// meant, then the lines that document the table's keys, in table order.
std::vector<std::string_view> shortcut_sheet_lines();

// ---------------------------------------------------------------------------------------------
// Providers: rows that multiply into one action per thing.

/// The resource of its own that the catalog lists a thing as (a template, a nearby transfer);
/// an empty id: the thing's action belongs to the resource that asked (an entry).
struct ThingResource {
  std::string id;
  std::string kind;
  std::string label;
};

/// One action of one thing: its row (kind, action id, command), and what differs per thing.
struct ThingAction {
  UserAction action;
  /// The menus' label; the catalog's title too unless `title` says otherwise.
  std::string label;
  std::string title;
  /// The catalog's action name; empty where only the menus offer it.
  std::string name;
  /// The submenu the menus gather the action in (a person, the links): `opens_group` on the
  /// first action of a group starts it, the actions after it with a group join it. `section`
  /// puts a separator before the action.
  std::string group;
  bool opens_group = false;
  bool section = false;
  /// What its command needs, and what the catalog's action carries.
  ActionTarget target;
  vask_actions::Payload payload = vask_actions::Payload::null();
  ThingResource resource;
};

/// One provider: the actions of every thing it knows for the facts and, for an entry's
/// things, the entry, in menu order. Applications to open a file with are one more provider
/// (an "Open With" row with its `things`).
struct Provider {
  Things things;
  std::vector<ThingAction> (*actions)(const Facts& facts, const model::FileEntry* entry);
};

/// The providers, each beside the rows it multiplies: nearby devices and transfers
/// (nearby_catalog.cpp), conflict choices (conflict_choices.cpp), people to share with
/// (share_choices.cpp) and templates (template_choices.cpp).
std::span<const Provider> providers();
/// The actions of the things of one provider.
std::vector<ThingAction> thing_actions(Things things, const Facts& facts,
                                       const model::FileEntry* entry = nullptr);

}  // namespace files::app
