#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "collab_types/file_conflict.h"
#include "collab_types/keys.h"
#include "collab_types/share_projection.h"
#include "collab_types/uuid.h"
#include "model/file_entry.h"
#include "vask_ui/geometry.h"

/// Every request that widgets, menus, sheets and keys make of the window. Widgets never change
/// window state themselves: they post one of these, and the window runs it in the controller
/// that owns the behaviour. A command that would change files (or take them from an archive
/// other than by extracting it) carries `kRefusedInArchive`: the window refuses it inside an
/// archive view, which is read-only, before any controller sees it.
namespace files::command {

using Path = std::filesystem::path;
using Paths = std::vector<std::filesystem::path>;

// Navigation and view.
struct Refresh {};
struct GoToFolder {
  Path path;
};
/// A location typed into the path bar: an existing regular file is opened, anything else is
/// navigated to.
struct GoToTypedPath {
  Path path;
};
struct GoUp {};
struct GoBack {};
struct GoForward {};
struct OpenEntry {
  Path path;
};
/// Opens the selection's primary (focused) entry, when there is one.
struct OpenPrimary {};
struct SetViewMode {
  model::ViewMode mode;
};
struct SetSortKey {
  model::SortKey key;
};
struct SetSortDirection {
  model::SortOrder order;
};
struct SortByColumn {
  model::SortKey key;
};
struct ToggleHidden {};
struct SetZoom {
  int step = 0;
};
struct ZoomBy {
  int delta = 0;
};
struct OpenTerminal {};
/// Primary + L: the path bar becomes a text field with the keyboard.
struct EditLocation {};

// Pointer, keyboard and selection.
struct ItemClick {
  std::size_t index;
  bool toggle = false;
  bool range = false;
};
struct ItemContext {
  std::optional<std::size_t> index;
};
struct MoveFocus {
  std::size_t index;
  bool extend = false;
};
/// A step of the keyboard focus through the list.
enum class FocusStep : std::uint8_t { Next, Previous, First, Last };
struct StepFocus {
  FocusStep step;
  bool extend = false;
};
struct SelectAll {};
/// Escape: forgets the selection (and the last click).
struct ClearSelection {};
struct ArmDrag {
  Path path;
  bool is_dir = false;
  vask_ui::Point position;
};
struct BeginDrag {
  Path path;
  bool is_dir = false;
};
/// Items dropped on a folder inside the window: moved there.
struct DropItems {
  static constexpr bool kRefusedInArchive = true;
  Paths paths;
  Path destination;
};
struct ShowShortcuts {};

// Menus.
struct OpenContextMenu {
  vask_ui::Point position;
};
/// The Menu key: the context menu of the primary entry, placed beside its row.
struct OpenKeyboardContextMenu {};
struct OpenSortMenu {
  vask_ui::Point position;
};
struct OpenViewMenu {
  vask_ui::Point position;
};
struct OpenTemplateMenu {
  vask_ui::Point position;
};
/// The sharing composer of the primary entry as a menu of its own: its persons and its links
/// (the sharing sheet's "Share with…").
struct OpenShareMenu {
  vask_ui::Point position;
};

// Favourites.
struct AddFavourite {
  Path path;
};
struct RemoveFavourite {
  Path path;
};
struct OpenFavouriteMenu {
  Path path;
  vask_ui::Point position;
};
struct MoveFavourite {
  std::size_t from;
  std::size_t to;
};

// Clipboard and transfers.
struct CopySelection {
  static constexpr bool kRefusedInArchive = true;
};
struct CutSelection {
  static constexpr bool kRefusedInArchive = true;
};
struct Paste {
  static constexpr bool kRefusedInArchive = true;
};

// Names.
struct NewFolder {
  static constexpr bool kRefusedInArchive = true;
};
struct NewFromTemplate {
  static constexpr bool kRefusedInArchive = true;
  Path template_path;
};
struct BeginRename {
  static constexpr bool kRefusedInArchive = true;
};
/// Selects a newly created item alone and opens the rename field on it.
struct RenameCreated {
  Path path;
};
struct CommitRename {};
struct CancelRename {};

// Trash.
struct DeleteSelection {
  static constexpr bool kRefusedInArchive = true;
};
struct UndoTrash {
  static constexpr bool kRefusedInArchive = true;
};
struct RestoreSelection {};
struct ConfirmEmptyTrash {};
struct PurgePaths {
  Paths paths;
};
struct EmptyTrash {};

// Archives.
struct ExtractArchive {
  Path archive;
};
struct ExtractSelectedArchive {
  static constexpr bool kRefusedInArchive = true;
};
struct CompressSelection {
  static constexpr bool kRefusedInArchive = true;
};

// Availability and information sheets.
struct KeepOffline {};
struct UseAutomaticStorage {};
struct FreeLocalSpace {};
struct ConfirmDestructiveEviction {
  Paths paths;
};
struct RetryDownload {};
struct ShowProperties {};
struct ShowAvailability {};

/// Files another application dragged in and let go over a folder: copied there, or moved when
/// `move`; `skipped` counts the entries of the drag that named no file on this computer.
struct DropFromDesktop {
  static constexpr bool kRefusedInArchive = true;
  Paths paths;
  Path destination;
  bool move = false;
  std::size_t skipped = 0;
};

// Nearby send.
/// "Send to Nearby Device…": asks the runtime for the devices, then opens the chooser.
struct SendNearby {
  static constexpr bool kRefusedInArchive = true;
};
/// A device chosen in the chooser: sends the entry that was selected when it opened.
struct SendNearbyTo {
  collab_types::Uuid device;
  Path path;
};
/// An offer's notice asks for its sheet: what is offered, and the button that chooses where it
/// goes.
struct ShowNearbyOffer {
  collab_types::Uuid transfer;
};
/// The offer sheet's button: the destinations to choose from, and declining.
struct ChooseNearbyDestination {
  collab_types::Uuid transfer;
};
struct AcceptNearbyTransfer {
  collab_types::Uuid transfer;
  /// The approved folder to save into.
  Path destination;
  /// Use this destination for the rest of the session.
  bool remember = false;
};
struct DeclineNearbyTransfer {
  collab_types::Uuid transfer;
};
struct RetryNearbyTransfer {
  collab_types::Uuid transfer;
};
struct CancelNearbyTransfer {
  collab_types::Uuid transfer;
};

// Version history and conflicts.
struct ShowVersionHistory {};
/// Opens the history on one version (a UUID text), ready to be restored.
struct RestorePreviousVersion {
  std::string version;
};
struct CloseVersionHistory {};
/// What the history screen's restore buttons ask for.
enum class HistoryStep : std::uint8_t { Restore, Undo, Redo };
struct RunHistoryRestore {
  HistoryStep step = HistoryStep::Restore;
};
/// Opens the merge review of a conflict of the primary entry with one incoming version, whose
/// author device is `device`.
struct ReviewMerge {
  collab_types::Uuid conflict;
  collab_types::Uuid version;
  collab_types::PublicKey device{};
};
/// Resolves a conflict of the primary entry's history with a strategy and the version it names.
struct ResolveConflict {
  collab_types::Uuid conflict;
  collab_types::ConflictStrategy strategy = collab_types::ConflictStrategy::KeepCurrent;
  collab_types::Uuid version;
  /// The automation request ("files.resolve-conflict") completed by the result, if any.
  std::optional<std::uint64_t> action_handle;
};

// Sharing.
/// How long a share lasts: 24 hours, 7 days, 30 days, or for good.
enum class ExpiryChoice : std::uint8_t { Day, Week, Month, Never };
/// How often a link may be redeemed.
struct UseLimit {
  enum class Kind : std::uint8_t { OneUse, UpTo, Unlimited };
  Kind kind = Kind::Unlimited;
  /// With UpTo: at most this many redemptions.
  std::uint32_t count = 0;
  friend bool operator==(const UseLimit&, const UseLimit&) = default;
};
/// What the sharing composer chose: a share with a person (delivered to the devices) or a link.
struct ShareOptions {
  std::vector<collab_types::PublicKey> devices;
  UseLimit uses;
  bool is_link = false;
  /// The recipient; unused for a link.
  collab_types::PublicKey person{};
  collab_types::SharePermission permission = collab_types::SharePermission::View;
  ExpiryChoice expiry = ExpiryChoice::Never;
  friend bool operator==(const ShareOptions&, const ShareOptions&) = default;
};
/// Shares the primary entry with a person: without options with every certified device of the
/// person, to view, for good; with options as the composer chose.
struct ShareWith {
  collab_types::PublicKey person{};
  std::optional<ShareOptions> options;
};
/// A one-time link to view the primary entry for 24 hours, copied to the clipboard.
struct CopyShareLink {
  /// The automation request ("files.share-link") completed by the link's result, if any.
  std::optional<std::uint64_t> action_handle;
};
struct ShowSharing {};
struct RevokeGrant {
  collab_types::Uuid grant_id;
};

// Remote accounts. Paths are relative to the account's root; the remote view shows one folder
// of one account at a time.
/// Lists a folder of an account in the remote view ("" is the account's root).
struct BrowseRemote {
  std::string account_id;
  std::string path;
};
/// Creates a folder in the remote folder on view.
struct CreateRemoteFolder {
  std::string name;
};
struct RenameRemoteEntry {
  std::string path;
  std::string new_name;
};
/// Asks before deleting a remote entry: nothing on a server goes to a Trash.
struct ConfirmRemoteDelete {
  std::string path;
};
struct DeleteRemoteEntry {
  std::string path;
};
/// Saves a remote file into the Downloads folder.
struct DownloadRemoteEntry {
  std::string path;
};
/// The account details sheet; `sign_in` adds how to sign in again.
struct ShowRemoteAccount {
  std::string account_id;
  bool sign_in = false;
};
/// Stops the remote operation that is running (a slow listing, a long download).
struct CancelRemoteOperation {};

// Search.
/// Opens the folder of an indexed collaborative record with the record selected.
struct RevealRecord {
  collab_types::Uuid record_id;
};

// Uploads into the remote view.
/// Primary+V in the remote view: the files on the clipboard (this window's or the desktop's) go
/// up into the remote folder on view.
struct PasteIntoRemote {};
/// Sends local files into the remote folder on view (pasted or dropped there).
struct UploadToRemote {
  std::vector<std::filesystem::path> paths;
};

// The search field and type-ahead select.
struct OpenSearch {};
struct CloseSearch {};
/// Invokes a search result's action address, as choosing it in the desktop's search would.
struct ChooseSearchResult {
  std::string address;
};
/// Typed text without the Primary modifier: selects the first entry whose name begins with
/// what was typed lately.
struct TypeAhead {
  std::string text;
};

using ExplorerCommand = std::variant<
    Refresh, GoToFolder, GoToTypedPath, GoUp, GoBack, GoForward, OpenEntry, OpenPrimary,
    SetViewMode, SetSortKey, SetSortDirection, SortByColumn, ToggleHidden, SetZoom, ZoomBy,
    OpenTerminal, EditLocation, ItemClick, ItemContext, MoveFocus, StepFocus, SelectAll,
    ClearSelection, ArmDrag, BeginDrag, DropItems, ShowShortcuts, OpenContextMenu,
    OpenKeyboardContextMenu, OpenSortMenu, OpenViewMenu, OpenTemplateMenu, OpenShareMenu,
    AddFavourite, RemoveFavourite, OpenFavouriteMenu, MoveFavourite, CopySelection, CutSelection,
    Paste, NewFolder, NewFromTemplate, BeginRename, RenameCreated, CommitRename, CancelRename,
    DeleteSelection, UndoTrash, RestoreSelection, ConfirmEmptyTrash, PurgePaths, EmptyTrash,
    ExtractArchive, ExtractSelectedArchive, CompressSelection, KeepOffline, UseAutomaticStorage,
    FreeLocalSpace, ConfirmDestructiveEviction, RetryDownload, ShowProperties, ShowAvailability,
    DropFromDesktop, SendNearby, SendNearbyTo, ShowNearbyOffer, ChooseNearbyDestination,
    AcceptNearbyTransfer, DeclineNearbyTransfer, RetryNearbyTransfer, CancelNearbyTransfer,
    ShowVersionHistory, RestorePreviousVersion, CloseVersionHistory, RunHistoryRestore,
    ResolveConflict, ReviewMerge, ShareWith, CopyShareLink, ShowSharing, RevokeGrant, BrowseRemote,
    CreateRemoteFolder, RenameRemoteEntry, ConfirmRemoteDelete, DeleteRemoteEntry,
    DownloadRemoteEntry, ShowRemoteAccount, CancelRemoteOperation, RevealRecord, PasteIntoRemote,
    UploadToRemote, OpenSearch, CloseSearch, ChooseSearchResult, TypeAhead>;

/// Whether a command is refused in a read-only archive view.
template <class Command>
constexpr bool refused_in_archive() {
  if constexpr (requires { Command::kRefusedInArchive; }) {
    return Command::kRefusedInArchive;
  } else {
    return false;
  }
}

/// A command type's own name ("GoUp"), read from the compiler's spelling of the type, so the
/// variant above is the one list that names the commands.
template <class Command>
constexpr std::string_view command_name_of() {
  // GCC: "... [with Command = GoUp; std::string_view = ...]";
  // clang: "... [Command = files::command::GoUp]".
  std::string_view spelled = __PRETTY_FUNCTION__;
  spelled.remove_prefix(spelled.find("Command = ") + std::string_view("Command = ").size());
  spelled = spelled.substr(0, spelled.find_first_of(";]"));
  const std::size_t scope = spelled.rfind("::");
  return scope == std::string_view::npos ? spelled : spelled.substr(scope + 2);
}

static_assert(command_name_of<GoUp>() == "GoUp" && command_name_of<TypeAhead>() == "TypeAhead");

/// The variant's name, for logs and diagnostics.
inline std::string_view command_name(const ExplorerCommand& command) {
  return std::visit([](const auto& c) { return command_name_of<std::decay_t<decltype(c)>>(); },
                    command);
}

/// The window's single-threaded command queue, shared by handle with the widgets that post
/// into it. Commands run in posting order; a command posted while others run waits for the
/// next drain.
class CommandQueue {
 public:
  void push(ExplorerCommand command) { queue_.push_back(std::move(command)); }
  /// Takes every queued command out at once.
  std::vector<ExplorerCommand> take_all() {
    std::vector<ExplorerCommand> out;
    out.swap(queue_);
    return out;
  }
  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }

 private:
  std::vector<ExplorerCommand> queue_;
};

using CommandQueueHandle = std::shared_ptr<CommandQueue>;

}  // namespace files::command
