#include "files_app/action_table.h"

#include <algorithm>
#include <cassert>

namespace files::app {
namespace {

using vask_ui::Key;
using A = UserAction;
using K = OperationKind;
namespace cmd = command;

using Command = cmd::ExplorerCommand;

/// The maker of a command without arguments.
template <class C>
constexpr Command (*make())(const ActionTarget&) {
  return [](const ActionTarget&) -> Command { return C{}; };
}

/// The maker of a conflict resolution with this strategy.
template <collab_types::ConflictStrategy S>
constexpr Command (*resolve())(const ActionTarget&) {
  return [](const ActionTarget& t) -> Command {
    return cmd::ResolveConflict{
        collab_types::Uuid::parse(t.conflict).value_or(collab_types::Uuid{}), S,
        collab_types::Uuid::parse(t.version).value_or(collab_types::Uuid{})};
  };
}

constexpr KeyBinding key(Key k) {
  return KeyBinding{.key = k};
}
constexpr KeyBinding extending(Key k) {
  return KeyBinding{.key = k, .shift_extends = true};
}
constexpr KeyBinding primary(std::string_view texts) {
  return KeyBinding{.key = Key::Character, .texts = texts, .primary = true};
}

constexpr std::string_view kNavigate = "files-shortcuts-navigate";
constexpr std::string_view kEdit = "files-shortcuts-edit";
constexpr std::string_view kSize = "files-shortcuts-size";
constexpr std::string_view kContext = "files-shortcuts-context";
constexpr std::string_view kClose = "files-shortcuts-close";

// The rows in the order in which the shortcut sheet documents their keys; the catalog's listing
// order is each row's listing rank. Folder ranks: refresh first, then the sixteen folder
// commands, then favourites, new folder, paste, undo and empty Trash. Entry ranks: the commands
// in the order the catalog lists them.
constexpr ActionRow kRows[] =
    {
        {.action = A::MoveNext,
         .scope = Scope::Window,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::StepFocus{cmd::FocusStep::Next, t.extend};
         },
         .keys = {extending(Key::Down)},
         .help = kNavigate},
        {.action = A::MovePrevious,
         .scope = Scope::Window,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::StepFocus{cmd::FocusStep::Previous, t.extend};
         },
         .keys = {extending(Key::Up)},
         .help = kNavigate},
        {.action = A::MoveFirst,
         .scope = Scope::Window,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::StepFocus{cmd::FocusStep::First, t.extend};
         },
         .keys = {extending(Key::Home)},
         .help = kNavigate},
        {.action = A::MoveLast,
         .scope = Scope::Window,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::StepFocus{cmd::FocusStep::Last, t.extend};
         },
         .keys = {extending(Key::End)},
         .help = kNavigate},
        {.action = A::GoUp,
         .scope = Scope::Folder,
         .make = make<cmd::GoUp>(),
         .keys = {key(Key::Backspace)},
         .help = kNavigate,
         .name = "up",
         .title = "Parent folder",
         .kind = K::Navigate,
         .word = "up",
         .listing_rank = 2},
        {.action = A::GridArrows,
         .scope = Scope::Window,
         .keys = {key(Key::Left), key(Key::Right), key(Key::Up), key(Key::Down)},
         .keys_in_view = true,
         .help = "files-shortcuts-grid"},
        {.action = A::OpenPrimary,
         .scope = Scope::Window,
         .make = make<cmd::OpenPrimary>(),
         .keys = {key(Key::Enter)},
         .help = "files-shortcuts-open"},
        {.action = A::Refresh,
         .scope = Scope::Folder,
         .make = make<cmd::Refresh>(),
         .keys = {key(Key::F5)},
         .help = "files-shortcuts-open",
         .name = "refresh",
         .title = "Refresh folder",
         .kind = K::Effect,
         .listing_rank = 1},
        {.action = A::EditLocation,
         .scope = Scope::Window,
         .make = make<cmd::EditLocation>(),
         .keys = {primary("lL")},
         .help = "files-shortcuts-location"},
        {.action = A::NewFolder,
         .scope = Scope::Folder,
         .make = make<cmd::NewFolder>(),
         .keys = {KeyBinding{.key = Key::Character, .texts = "nN", .primary = true, .shift = true}},
         .help = "files-shortcuts-new-folder",
         .menu_label = "files-menu-new-folder",
         .name = "new-folder",
         .title = "New folder",
         .kind = K::Effect,
         .listing_rank = 19},
        {.action = A::Copy,
         .scope = Scope::Entry,
         .make = make<cmd::CopySelection>(),
         .keys = {primary("cC")},
         .help = kEdit,
         .menu_label = "files-menu-copy",
         .name = "copy",
         .title = "files-menu-copy",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "copy",
         .listing_rank = 1,
         .where = Where::OutsideTrash},
        {.action = A::Cut,
         .scope = Scope::Entry,
         .make = make<cmd::CutSelection>(),
         .keys = {primary("xX")},
         .help = kEdit,
         .menu_label = "files-menu-cut",
         .name = "cut",
         .title = "files-menu-cut",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "cut",
         .listing_rank = 2,
         .where = Where::OutsideTrash},
        {.action = A::Paste,
         .scope = Scope::Folder,
         .make = make<cmd::Paste>(),
         .keys = {primary("vV")},
         .help = kEdit,
         .menu_label = "files-menu-paste",
         .name = "paste",
         .title = "Paste",
         .kind = K::Effect,
         .listing_rank = 20},
        {.action = A::UndoTrash,
         .scope = Scope::Folder,
         .make = make<cmd::UndoTrash>(),
         .keys = {primary("zZ")},
         .help = kEdit,
         .menu_label = "files-undo-move-trash",
         .name = "undo-trash",
         .title = "files-undo-move-trash",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "undo-trash",
         .listing_rank = 21},
        {.action = A::SelectAll,
         .scope = Scope::Window,
         .make = make<cmd::SelectAll>(),
         .keys = {primary("aA")},
         .help = kEdit},
        {.action = A::ToggleHidden,
         .scope = Scope::Folder,
         .make = make<cmd::ToggleHidden>(),
         .keys = {primary("hH")},
         .help = "files-shortcuts-hidden",
         .menu_label = "files-menu-show-hidden",
         .name = "toggle-hidden",
         .title = "Toggle hidden files",
         .kind = K::Navigate,
         .word = "hidden",
         .listing_rank = 6},
        {.action = A::ZoomIn,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command { return cmd::ZoomBy{1}; },
         .keys = {primary("+=")},
         .help = kSize,
         .name = "zoom-in",
         .title = "Increase item size",
         .kind = K::Navigate,
         .word = "zoom-in",
         .listing_rank = 15},
        {.action = A::ZoomOut,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command { return cmd::ZoomBy{-1}; },
         .keys = {primary("-_")},
         .help = kSize,
         .name = "zoom-out",
         .title = "Decrease item size",
         .kind = K::Navigate,
         .word = "zoom-out",
         .listing_rank = 16},
        {.action = A::ZoomReset,
         .scope = Scope::Window,
         .make = [](const ActionTarget&) -> Command { return cmd::SetZoom{0}; },
         .keys = {primary("0")},
         .help = kSize},
        {.action = A::ContextMenu,
         .scope = Scope::Window,
         .make = make<cmd::OpenKeyboardContextMenu>(),
         .keys = {key(Key::Menu)},
         .help = kContext},
        {.action = A::Rename,
         .scope = Scope::Entry,
         .make = make<cmd::BeginRename>(),
         .keys = {key(Key::F2)},
         .help = kContext,
         .menu_label = "files-menu-rename",
         .name = "rename",
         .title = "files-menu-rename",
         .title_is_message = true,
         .kind = K::Effect,
         .where = Where::OutsideTrash},
        {.action = A::Trash,
         .scope = Scope::Entry,
         .make = make<cmd::DeleteSelection>(),
         .keys = {key(Key::Delete)},
         .help = kContext,
         .menu_label = "files-menu-move-trash",
         .name = "trash",
         .title = "files-menu-move-trash",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "trash",
         .listing_rank = 3,
         .destructive = true,
         .where = Where::OutsideTrash},
        {.action = A::ShowShortcuts,
         .scope = Scope::Folder,
         .make = make<cmd::ShowShortcuts>(),
         .keys = {KeyBinding{.key = Key::Character, .texts = "?"}, key(Key::F1)},
         .help = kClose,
         .menu_label = "files-shortcuts-title",
         .name = "keyboard-shortcuts",
         .title = "Keyboard shortcuts",
         .kind = K::Navigate,
         .word = "shortcuts",
         .listing_rank = 17},
        {.action = A::ClearSelection,
         .scope = Scope::Window,
         .make = make<cmd::ClearSelection>(),
         .keys = {key(Key::Escape)},
         .help = kClose},
        // Finding: keys the table above leaves free. Type-ahead comes last, so every character
        // key of a row above keeps its own meaning.
        {.action = A::Find,
         .scope = Scope::Window,
         .make = make<cmd::OpenSearch>(),
         .keys = {primary("fF")}},
        {.action = A::TypeAhead,
         .scope = Scope::Window,
         .make = [](const ActionTarget& t) -> Command { return cmd::TypeAhead{t.typed}; },
         .keys = {KeyBinding{.key = Key::Character, .typed_text = true}}},
        // Without keys: the folder's commands.
        {.action = A::GoBack,
         .scope = Scope::Folder,
         .make = make<cmd::GoBack>(),
         .name = "back",
         .title = "Back",
         .kind = K::Navigate,
         .word = "back",
         .listing_rank = 3},
        {.action = A::GoForward,
         .scope = Scope::Folder,
         .make = make<cmd::GoForward>(),
         .menu_label = "files-forward",
         .name = "forward",
         .title = "Forward",
         .kind = K::Navigate,
         .word = "forward",
         .listing_rank = 4},
        {.action = A::Sharing,
         .scope = Scope::Entry,
         .make = make<cmd::ShowSharing>(),
         .menu_label = "files-sharing-access",
         .name = "sharing",
         .title = "files-sharing-access",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "sharing",
         .listing_rank = 5,
         .where = Where::OutsideTrash},
        {.action = A::OpenTerminal,
         .scope = Scope::Folder,
         .make = make<cmd::OpenTerminal>(),
         .menu_label = "files-menu-open-terminal",
         .name = "open-terminal",
         .title = "Open terminal here",
         .kind = K::Effect,
         .word = "terminal",
         .listing_rank = 5},
        {.action = A::ListView,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetViewMode{model::ViewMode::List}; },
         .menu_label = "files-view-list",
         .name = "list",
         .title = "Use list view",
         .kind = K::Navigate,
         .word = "list",
         .listing_rank = 7},
        {.action = A::GridView,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetViewMode{model::ViewMode::Grid}; },
         .menu_label = "files-view-grid",
         .name = "grid",
         .title = "Use grid view",
         .kind = K::Navigate,
         .word = "grid",
         .listing_rank = 8},
        {.action = A::SortName,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetSortKey{model::SortKey::Name}; },
         .menu_label = "files-menu-sort-name",
         .sort_menu_label = "files-sort-name",
         .name = "sort-name",
         .title = "Sort by name",
         .kind = K::Navigate,
         .word = "sort-name",
         .listing_rank = 9},
        {.action = A::SortSize,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetSortKey{model::SortKey::Size}; },
         .menu_label = "files-menu-sort-size",
         .sort_menu_label = "files-sort-size",
         .name = "sort-size",
         .title = "Sort by size",
         .kind = K::Navigate,
         .word = "sort-size",
         .listing_rank = 10},
        {.action = A::SortType,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetSortKey{model::SortKey::Type}; },
         .menu_label = "files-menu-sort-type",
         .sort_menu_label = "files-sort-type",
         .name = "sort-type",
         .title = "Sort by type",
         .kind = K::Navigate,
         .word = "sort-type",
         .listing_rank = 11},
        {.action = A::SortModified,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command {
           return cmd::SetSortKey{model::SortKey::Modified};
         },
         .menu_label = "files-menu-sort-date",
         .sort_menu_label = "files-sort-date",
         .name = "sort-modified",
         .title = "Sort by modified date",
         .kind = K::Navigate,
         .word = "sort-modified",
         .listing_rank = 12},
        {.action = A::SortAscending,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command {
           return cmd::SetSortDirection{model::SortOrder::Ascending};
         },
         .sort_menu_label = "files-sort-ascending",
         .name = "sort-ascending",
         .title = "Sort ascending",
         .kind = K::Navigate,
         .word = "sort-ascending",
         .listing_rank = 13},
        {.action = A::ShareLink,
         .scope = Scope::Entry,
         .make = make<cmd::CopyShareLink>(),
         .menu_label = "files-copy-one-time-link",
         .name = "share-link",
         .title = "Create one-time share link",
         .kind = K::Effect,
         .listing_rank = 14,
         .target = "files.share-link",
         .background = true},
        {.action = A::SortDescending,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command {
           return cmd::SetSortDirection{model::SortOrder::Descending};
         },
         .sort_menu_label = "files-sort-descending",
         .name = "sort-descending",
         .title = "Sort descending",
         .kind = K::Navigate,
         .word = "sort-descending",
         .listing_rank = 14},
        {.action = A::SortBy,
         .scope = Scope::Folder,
         .make = make<cmd::OpenSortMenu>(),
         .menu_label = "files-sort-by"},
        {.action = A::AddFavourite,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::AddFavourite{t.entry.empty() ? t.folder : t.entry};
         },
         .menu_label = "files-menu-add-favourite",
         .name = "add-favorite",
         .title = "Add to Favourites",
         .kind = K::Effect,
         .word = "add-favorite",
         .listing_rank = 18},
        {.action = A::RemoveFavourite,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command { return cmd::RemoveFavourite{t.folder}; },
         .menu_label = "files-menu-remove-favourite",
         .name = "remove-favorite",
         .title = "Remove from Favourites",
         .kind = K::Effect,
         .word = "remove-favorite",
         .listing_rank = 18},
        {.action = A::NewFile,
         .scope = Scope::Folder,
         .make = make<cmd::OpenTemplateMenu>(),
         .menu_label = "files-menu-new-file"},
        {.action = A::ConfirmEmptyTrash,
         .scope = Scope::Folder,
         .make = make<cmd::ConfirmEmptyTrash>(),
         .menu_label = "files-menu-empty-trash"},
        {.action = A::EmptyTrash,
         .scope = Scope::Folder,
         .make = make<cmd::EmptyTrash>(),
         .name = "empty-trash",
         .title = "files-menu-empty-trash",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "empty-trash",
         .listing_rank = 22,
         .destructive = true},
        {.action = A::ExtractArchive,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command { return cmd::ExtractArchive{t.archive}; },
         .menu_label = "files-archive-extract"},
        // Without keys: one entry's commands.
        {.action = A::Open,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::OpenEntry{t.entry}; },
         .menu_label = "files-menu-open",
         .name = "open",
         .title = "files-menu-open",
         .title_is_message = true,
         .kind = K::Navigate},
        {.action = A::Restore,
         .scope = Scope::Entry,
         .make = make<cmd::RestoreSelection>(),
         .menu_label = "files-menu-restore",
         .name = "restore",
         .title = "files-menu-restore",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "restore",
         .listing_rank = 1,
         .where = Where::InTrash},
        {.action = A::DeletePermanently,
         .scope = Scope::Entry,
         .make = make<cmd::DeleteSelection>(),
         .menu_label = "files-menu-delete-permanently",
         .where = Where::InTrash},
        {.action = A::Purge,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::PurgePaths{{t.entry}}; },
         .name = "delete-permanently",
         .title = "files-menu-delete-permanently",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "purge",
         .listing_rank = 2,
         .destructive = true,
         .where = Where::InTrash},
        {.action = A::Properties,
         .scope = Scope::Entry,
         .make = make<cmd::ShowProperties>(),
         .menu_label = "files-menu-properties",
         .name = "properties",
         .title = "files-menu-properties",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "properties",
         .listing_rank = 4},
        {.action = A::Compress,
         .scope = Scope::Entry,
         .make = make<cmd::CompressSelection>(),
         .menu_label = "files-archive-compress",
         .name = "compress",
         .title = "files-archive-compress",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "compress",
         .listing_rank = 7,
         .where = Where::OutsideTrash},
        {.action = A::Extract,
         .scope = Scope::Entry,
         .make = make<cmd::ExtractSelectedArchive>(),
         .menu_label = "files-archive-extract-here",
         .name = "extract",
         .title = "files-archive-extract-here",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "extract",
         .listing_rank = 8,
         .where = Where::OutsideTrash},
        {.action = A::Availability,
         .scope = Scope::Entry,
         .make = make<cmd::ShowAvailability>(),
         .menu_label = "files-availability-title-short",
         .name = "availability",
         .title = "files-availability-title-short",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "availability",
         .listing_rank = 9},
        {.action = A::KeepOffline,
         .scope = Scope::Entry,
         .make = make<cmd::KeepOffline>(),
         .menu_label = "files-keep-offline",
         .name = "keep-offline",
         .title = "files-keep-offline",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "keep-offline",
         .listing_rank = 10},
        {.action = A::AutomaticStorage,
         .scope = Scope::Entry,
         .make = make<cmd::UseAutomaticStorage>(),
         .menu_label = "files-use-automatic-storage",
         .name = "automatic-storage",
         .title = "files-use-automatic-storage",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "automatic-storage",
         .listing_rank = 11},
        {.action = A::FreeLocalSpace,
         .scope = Scope::Entry,
         .make = make<cmd::FreeLocalSpace>(),
         .menu_label = "files-free-local-space",
         .name = "free-local-space",
         .title = "files-free-local-space",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "free-local-space",
         .listing_rank = 12},
        {.action = A::RetryTransfer,
         .scope = Scope::Entry,
         .make = make<cmd::RetryDownload>(),
         .menu_label = "files-retry-download",
         .name = "retry-download",
         .title = "files-retry-download",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "retry-transfer",
         .listing_rank = 13},
        {.action = A::VersionHistory,
         .scope = Scope::Entry,
         .make = make<cmd::ShowVersionHistory>(),
         .menu_label = "files-version-history",
         .name = "history",
         .title = "files-version-history",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "history",
         .listing_rank = 6,
         .where = Where::OutsideTrash},
        {.action = A::RestorePreviousVersion,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::RestorePreviousVersion{t.version};
         },
         .menu_label = "files-restore-previous"},
        // Conflict resolutions. The catalog lists them with each conflict the file offers
        // (conflict_choices.cpp); the names are completed there with the conflict and version.
        {.action = A::ResolveKeepCurrent,
         .scope = Scope::Entry,
         .make = resolve<collab_types::ConflictStrategy::KeepCurrent>(),
         .menu_label = "files-resolve-keep-current",
         .name = "resolve-keep-current-",
         .kind = K::Effect,
         .target = "files.resolve-conflict",
         .background = true},
        {.action = A::ResolveUseOther,
         .scope = Scope::Entry,
         .make = resolve<collab_types::ConflictStrategy::UseOther>(),
         .menu_label = "files-resolve-use-other",
         .name = "resolve-use-other-",
         .kind = K::Effect,
         .target = "files.resolve-conflict",
         .background = true},
        {.action = A::ResolveKeepBoth,
         .scope = Scope::Entry,
         .make = resolve<collab_types::ConflictStrategy::KeepBoth>(),
         .menu_label = "files-strategy-keep-both",
         .name = "resolve-keep-both-",
         .kind = K::Effect,
         .target = "files.resolve-conflict",
         .background = true},
        {.action = A::ReviewMerge,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::ReviewMerge{
               collab_types::Uuid::parse(t.conflict).value_or(collab_types::Uuid{}),
               collab_types::Uuid::parse(t.version).value_or(collab_types::Uuid{}), t.device};
         },
         .menu_label = "files-merge-review-menu"},
        // Nearby send. The catalog lists these with the devices and transfers the runtime reports
        // (nearby_catalog.cpp); the names ending in "-" are completed there with a device or a
        // destination.
        {.action = A::SendNearby,
         .scope = Scope::Entry,
         .make = make<cmd::SendNearby>(),
         .menu_label = "files-menu-send-nearby",
         .name = "send-nearby",
         .title = "files-menu-send-nearby",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "send-nearby",
         .where = Where::OutsideTrash},
        {.action = A::SendNearbyTo,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::SendNearbyTo{t.nearby, t.entry};
         },
         .menu_label = "files-nearby-send-to-device",
         .name = "send-nearby-",
         .title = "files-action-send-nearby-device",
         .title_is_message = true,
         .kind = K::Effect,
         .where = Where::OutsideTrash},
        {.action = A::AcceptNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::AcceptNearbyTransfer{t.nearby, t.destination, false};
         },
         .menu_label = "files-nearby-save-to-destination",
         .name = "accept-",
         .title = "files-nearby-save-to-destination",
         .title_is_message = true,
         .kind = K::Effect},
        {.action = A::AcceptNearbyRemember,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::AcceptNearbyTransfer{t.nearby, t.destination, true};
         },
         .menu_label = "files-nearby-save-and-remember"},
        {.action = A::DeclineNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::DeclineNearbyTransfer{t.nearby};
         },
         .menu_label = "files-nearby-decline",
         .name = "decline",
         .title = "files-nearby-declined",
         .title_is_message = true,
         .kind = K::Effect},
        {.action = A::RetryNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::RetryNearbyTransfer{t.nearby};
         },
         .name = "retry",
         .title = "files-nearby-retry",
         .title_is_message = true,
         .kind = K::Effect},
        {.action = A::CancelNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::CancelNearbyTransfer{t.nearby};
         },
         .name = "cancel",
         .title = "files-nearby-cancelled",
         .title_is_message = true,
         .kind = K::Effect},
        // The remote view's button; the account's catalog resource offers it while an operation
        // runs, and the action entry takes it even then.
        {.action = A::CancelRemote,
         .scope = Scope::Remote,
         .make = make<cmd::CancelRemoteOperation>(),
         .keys = {key(Key::Escape)},
         .help = "files-shortcuts-remote-cancel",
         .menu_label = "files-remote-cancel",
         .name = "cancel-remote-operation",
         .title = "files-remote-cancel-title",
         .title_is_message = true,
         .kind = K::Effect,
         .target = "files.remote-cancel"},
};

bool matches(const KeyBinding& binding, const vask_ui::KeyPress& press) {
  if (binding.key == Key::Other || binding.key != press.key) return false;
  if (binding.typed_text) {
    const auto first = press.text.empty() ? 0 : static_cast<unsigned char>(press.text[0]);
    return binding.key == press.key && !press.modifiers.primary && first >= 0x20 && first != 0x7f;
  }
  if (binding.key == Key::Character) {
    if (press.text.size() != 1 || binding.texts.find(press.text[0]) == std::string_view::npos)
      return false;
  }
  if (binding.primary && !press.modifiers.primary) return false;
  if (binding.shift && !press.modifiers.shift) return false;
  return true;
}

std::optional<UserAction> word_action(Scope scope, std::string_view word) {
  for (const ActionRow& row : kRows) {
    if (row.scope == scope && !row.word.empty() && row.word == word) return row.action;
  }
  return std::nullopt;
}

}  // namespace

std::span<const ActionRow> action_table() {
  return kRows;
}

const ActionRow& row_of(UserAction action) {
  const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                 [&](const ActionRow& r) { return r.action == action; });
  assert(row != std::end(kRows) && "every action has a row");
  return *row;
}

std::optional<std::pair<UserAction, bool>> action_for_key(const vask_ui::KeyPress& press,
                                                          bool remote_view) {
  for (const ActionRow& row : kRows) {
    if (row.keys_in_view || (row.scope == Scope::Remote) != remote_view) continue;
    for (const KeyBinding& binding : row.keys) {
      if (matches(binding, press)) {
        return std::pair{row.action, binding.shift_extends && press.modifiers.shift};
      }
    }
  }
  return std::nullopt;
}

std::optional<UserAction> folder_word_action(std::string_view word) {
  return word_action(Scope::Folder, word);
}

std::optional<UserAction> entry_word_action(std::string_view word) {
  return word_action(Scope::Entry, word);
}

std::vector<const ActionRow*> listed_actions(Scope scope) {
  std::vector<const ActionRow*> out;
  for (const ActionRow& row : kRows) {
    if (row.scope == scope && row.listing_rank > 0) out.push_back(&row);
  }
  std::stable_sort(out.begin(), out.end(), [](const ActionRow* a, const ActionRow* b) {
    return a->listing_rank < b->listing_rank;
  });
  return out;
}

std::vector<std::string_view> shortcut_sheet_lines() {
  std::vector<std::string_view> lines = {"files-shortcuts-primary"};
  for (const ActionRow& row : kRows) {
    if (!row.help.empty() && std::find(lines.begin(), lines.end(), row.help) == lines.end())
      lines.push_back(row.help);
  }
  return lines;
}

command::ExplorerCommand command_of(UserAction action, const ActionTarget& target) {
  const ActionRow& row = row_of(action);
  assert(row.make != nullptr && "a row that only documents keys runs no command");
  return row.make(target);
}

}  // namespace files::app
