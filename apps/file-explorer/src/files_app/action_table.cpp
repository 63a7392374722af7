#include "files_app/action_table.h"

#include <algorithm>
#include <cassert>

#include "files_app/action_dispatch.h"
#include "files_app/availability.h"
#include "files_app/conflict_choices.h"
#include "files_app/nearby_catalog.h"
#include "files_app/share_choices.h"
#include "files_app/template_choices.h"
#include "history/history_source.h"
#include "model/archive_reader.h"

namespace files::app {
namespace {

using vask_ui::Key;
using A = UserAction;
using K = OperationKind;
using D = Disabled;
using U = Unoffered;
namespace cmd = command;
namespace at = places_of;

using Command = cmd::ExplorerCommand;
using Entry = model::FileEntry;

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
        collab_types::Uuid::parse(t.version).value_or(collab_types::Uuid{}), t.request};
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
constexpr std::string_view kSharingUnavailable = "sharing is unavailable for this file";

// The conditions of the rows. Each reads the facts (and the entry, for an entry's action).

bool outside_trash(const Facts& f, const Entry*) {
  return !f.in_trash;
}
bool in_trash(const Facts& f, const Entry*) {
  return f.in_trash;
}
bool in_archive(const Facts& f, const Entry*) {
  return f.archive.has_value();
}
bool folder_readable(const Facts& f, const Entry*) {
  return f.folder_readable;
}
bool folder_is_directory(const Facts& f, const Entry*) {
  return f.folder_is_directory;
}
bool can_go_forward(const Facts& f, const Entry*) {
  return f.forward_available;
}
bool not_a_favourite(const Facts& f, const Entry*) {
  return !folder_is_favourite(f);
}
bool a_favourite(const Facts& f, const Entry*) {
  return folder_is_favourite(f);
}
bool removable_favourite(const Facts& f, const Entry*) {
  return folder_is_removable_favourite(f);
}
bool clipboard_holds_files(const Facts& f, const Entry*) {
  return f.clipboard_size > 0;
}
bool trash_undo_available(const Facts& f, const Entry*) {
  return f.trash_undo_available;
}
bool has_templates(const Facts& f, const Entry*) {
  return !f.templates.empty();
}
/// The listing carries the templates outside the Trash, while their folder exists.
bool templates_listed(const Facts& f, const Entry*) {
  return !f.in_trash && f.templates_folder_exists;
}

/// An entry's condition that reads only the entry.
template <bool (*Test)(const Entry&)>
bool entry_is(const Facts&, const Entry* e) {
  return e != nullptr && Test(*e);
}
/// The same, outside the Trash only.
template <bool (*Test)(const Entry&)>
bool outside_trash_entry_is(const Facts& f, const Entry* e) {
  return !f.in_trash && entry_is<Test>(f, e);
}

bool any_entry(const Entry&) {
  return true;
}
bool is_folder(const Entry& e) {
  return e.is_dir;
}
bool is_archive(const Entry& e) {
  return model::is_supported_archive(e.path);
}
bool has_share(const Entry& e) {
  return e.share.has_value();
}
bool has_availability(const Entry& e) {
  return e.availability.has_value();
}
bool has_history(const Entry& e) {
  return e.history.has_value();
}
bool has_record(const Entry& e) {
  return e.record_id.has_value();
}
bool has_restore_candidate(const Entry& e) {
  return e.history && history::restore_candidate(*e.history);
}
/// Automatic storage is offered for an entry pinned on itself, and shown inactive for one
/// kept offline only because a parent folder is.
bool automatic_or_pinned_by_parent(const Entry& e) {
  return automatic_storage_eligible(e) || pinned_by_parent(e);
}
bool sharing_here(const Facts& f, const Entry* e) {
  return e != nullptr && sharing_offered(f, e->path);
}
/// The sharing composer: a file with a record where the workspace offers sharing.
bool composer_offered(const Facts& f, const Entry* e) {
  return sharing_here(f, e) && !e->is_dir && e->record_id;
}
/// Grants can be revoked where sharing is offered and the entry has a sharing projection.
bool revocable(const Facts& f, const Entry* e) {
  return sharing_here(f, e) && e->share;
}

/// A resolution of a conflict: it runs on the history worker, and a client's request is done
/// when the worker reports. The names are completed with the conflict and the version
/// (conflict_choices.cpp).
constexpr ActionRow resolution(UserAction action, Command (*make)(const ActionTarget&),
                               std::string_view label, std::string_view name) {
  return {.action = action,
          .scope = Scope::Entry,
          .make = make,
          .menu_label = label,
          .name = name,
          .kind = K::Effect,
          .target = "files.resolve-conflict",
          .background = true,
          .available = outside_trash,
          .runs = Runs::Background,
          .menus_differ = at::kArchive};
}

/// The maker of the account details sheet, with how to sign in again when `SignIn`.
template <bool SignIn>
constexpr Command (*show_account())(const ActionTarget&) {
  return [](const ActionTarget& t) -> Command { return cmd::ShowRemoteAccount{t.account, SignIn}; };
}

/// A remote account's panel: "files.remote-account" with the word and the account's id.
constexpr ActionRow account_panel(UserAction action, Command (*make)(const ActionTarget&),
                                  std::string_view name, std::string_view title,
                                  std::string_view word) {
  return {.action = action,
          .scope = Scope::Remote,
          .make = make,
          .name = name,
          .title = title,
          .kind = K::Navigate,
          .word = word,
          .target = "files.remote-account",
          .menus_differ = at::kEverywhere};
}

// The rows in the order in which the shortcut sheet documents their keys; the catalog's listing
// order is each row's listing rank. Folder ranks: refresh first, then the sixteen folder
// commands, then favourites, new folder, paste, undo and empty Trash. Entry ranks: revealing a
// record, opening, renaming and sending to a nearby device, then the commands in the order the
// catalog lists them, and last the resolutions of the entry's conflicts.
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
        // A key and the toolbar's button.
        {.action = A::GoUp,
         .scope = Scope::Folder,
         .make = make<cmd::GoUp>(),
         .keys = {key(Key::Backspace)},
         .help = kNavigate,
         .name = "up",
         .title = "Parent folder",
         .kind = K::Navigate,
         .word = "up",
         .listing_rank = 2,
         .menus_differ = at::kEverywhere},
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
        // A key and the error panel's button; the dispatcher lets a client refresh even where
        // the folder is gone (the refresh then shows that).
        {.action = A::Refresh,
         .scope = Scope::Folder,
         .make = make<cmd::Refresh>(),
         .keys = {key(Key::F5)},
         .help = "files-shortcuts-open",
         .name = "refresh",
         .title = "Refresh folder",
         .kind = K::Effect,
         .listing_rank = 1,
         .target = "files.refresh",
         .enabled = folder_readable,
         .catalog_when_disabled = D::Inactive,
         .unavailable_code = "location_missing",
         .unavailable_text = "The current folder no longer exists",
         .menus_differ = at::kEverywhere},
        {.action = A::EditLocation,
         .scope = Scope::Window,
         .make = make<cmd::EditLocation>(),
         .keys = {primary("lL")},
         .help = "files-shortcuts-location"},
        // The menus offer it even where the folder on view is gone; the creation then fails.
        {.action = A::NewFolder,
         .scope = Scope::Folder,
         .make = make<cmd::NewFolder>(),
         .keys = {KeyBinding{.key = Key::Character, .texts = "nN", .primary = true, .shift = true}},
         .help = "files-shortcuts-new-folder",
         .menu_label = "files-menu-new-folder",
         .name = "new-folder",
         .title = "New folder",
         .kind = K::Effect,
         .listing_rank = 19,
         .target = "files.new-folder",
         .input = "Folder name",
         .input_default = "New Folder",
         .enabled = folder_is_directory,
         .menus_when_disabled = D::Shown,
         .catalog_when_disabled = D::Inactive,
         .unavailable_code = "location_unavailable",
         .unavailable_text = "The current location cannot contain a new folder",
         .runs = Runs::Own,
         .menus_differ = at::kArchive},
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
         .listing_rank = 5,
         .available = outside_trash,
         .menus_differ = at::kArchive},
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
         .listing_rank = 6,
         .available = outside_trash,
         .menus_differ = at::kArchive},
        // The menus offer it while the file clipboard holds something; a client may paste
        // what another application put on the desktop's clipboard.
        {.action = A::Paste,
         .scope = Scope::Folder,
         .make = make<cmd::Paste>(),
         .keys = {primary("vV")},
         .help = kEdit,
         .menu_label = "files-menu-paste",
         .name = "paste",
         .title = "Paste",
         .kind = K::Effect,
         .listing_rank = 20,
         .target = "files.paste",
         .enabled = clipboard_holds_files,
         .catalog_when_disabled = D::Inactive,
         .unavailable_code = "clipboard_empty",
         .unavailable_text = "Copy or cut files before pasting",
         .runs = Runs::Own,
         .menus_differ = at::kTrash | at::kArchive},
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
         .listing_rank = 21,
         .available = trash_undo_available,
         .menus_differ = at::kArchive},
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
         .listing_rank = 6,
         .menus_differ = at::kArchive},
        // Keys only. A zoom already at its limit still did what was asked.
        {.action = A::ZoomIn,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command { return cmd::ZoomBy{1}; },
         .keys = {primary("+=")},
         .help = kSize,
         .name = "zoom-in",
         .title = "Increase item size",
         .kind = K::Navigate,
         .word = "zoom-in",
         .listing_rank = 15,
         .runs = Runs::Completes,
         .menus_differ = at::kEverywhere},
        {.action = A::ZoomOut,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&) -> Command { return cmd::ZoomBy{-1}; },
         .keys = {primary("-_")},
         .help = kSize,
         .name = "zoom-out",
         .title = "Decrease item size",
         .kind = K::Navigate,
         .word = "zoom-out",
         .listing_rank = 16,
         .runs = Runs::Completes,
         .menus_differ = at::kEverywhere},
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
        // A client names the new name; a key or the menu opens the rename field.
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
         .listing_rank = 3,
         .target = "files.rename",
         .input = "files-action-rename-prompt",
         .input_is_message = true,
         .available = outside_trash,
         .runs = Runs::Own,
         .menus_differ = at::kArchive},
        // Items already in the Trash are deleted for good by their own, confirmed action.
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
         .listing_rank = 7,
         .destructive = true,
         .available = outside_trash,
         .if_unavailable = U::Refuse,
         .refusal =
             "Use the separately confirmed permanent-delete action for items already in Trash",
         .menus_differ = at::kArchive},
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
         .listing_rank = 17,
         .menus_differ = at::kArchive},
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
        // Without keys: the folder's commands. Back is the toolbar's; so are Forward and the
        // view modes, which the compact toolbar's view menu repeats.
        {.action = A::GoBack,
         .scope = Scope::Folder,
         .make = make<cmd::GoBack>(),
         .name = "back",
         .title = "Back",
         .kind = K::Navigate,
         .word = "back",
         .listing_rank = 3,
         .menus_differ = at::kEverywhere},
        {.action = A::GoForward,
         .scope = Scope::Folder,
         .make = make<cmd::GoForward>(),
         .menu_label = "files-forward",
         .name = "forward",
         .title = "Forward",
         .kind = K::Navigate,
         .word = "forward",
         .listing_rank = 4,
         .enabled = can_go_forward,
         .catalog_when_disabled = D::Shown,
         .menus_differ = at::kEverywhere},
        // The catalog lists the sharing sheet on every entry outside the Trash; the menus
        // offer it where there are grants to show, and the dispatcher refuses it elsewhere.
        {.action = A::Sharing,
         .scope = Scope::Entry,
         .make = make<cmd::ShowSharing>(),
         .menu_label = "files-sharing-access",
         .name = "sharing",
         .title = "files-sharing-access",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "sharing",
         .listing_rank = 9,
         .available = outside_trash,
         .enabled = entry_is<has_share>,
         .catalog_when_disabled = D::Shown,
         .if_disabled = U::Refuse,
         .refusal = kSharingUnavailable,
         .selection = Selection::One,
         .menus_differ = at::kArchive},
        // A client learns whether the terminal started; a click is told only when it did not.
        {.action = A::OpenTerminal,
         .scope = Scope::Folder,
         .make = make<cmd::OpenTerminal>(),
         .menu_label = "files-menu-open-terminal",
         .name = "open-terminal",
         .title = "Open terminal here",
         .kind = K::Effect,
         .word = "terminal",
         .listing_rank = 5,
         .runs = Runs::Own,
         .menus_differ = at::kArchive},
        {.action = A::ListView,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetViewMode{model::ViewMode::List}; },
         .menu_label = "files-view-list",
         .name = "list",
         .title = "Use list view",
         .kind = K::Navigate,
         .word = "list",
         .listing_rank = 7,
         .menus_differ = at::kEverywhere},
        {.action = A::GridView,
         .scope = Scope::Folder,
         .make = [](const ActionTarget&)
             -> Command { return cmd::SetViewMode{model::ViewMode::Grid}; },
         .menu_label = "files-view-grid",
         .name = "grid",
         .title = "Use grid view",
         .kind = K::Navigate,
         .word = "grid",
         .listing_rank = 8,
         .menus_differ = at::kEverywhere},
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
        // A one-time link shares the entry's record; the catalog lists it on every record, and
        // the dispatcher refuses it where the workspace offers no sharing (as a click would).
        {.action = A::ShareLink,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::CopyShareLink{t.request}; },
         .menu_label = "files-copy-one-time-link",
         .name = "share-link",
         .title = "Create one-time share link",
         .kind = K::Effect,
         .listing_rank = 18,
         .target = "files.share-link",
         .background = true,
         .available = entry_is<has_record>,
         .enabled = sharing_here,
         .catalog_when_disabled = D::Shown,
         .if_unavailable = U::Refuse,
         .if_disabled = U::Refuse,
         .refusal = kSharingUnavailable,
         .refusal_notice = "files-sharing-unavailable",
         .runs = Runs::Background,
         .menus_differ = at::kTrash | at::kArchive},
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
        // The folder on view: added where it is no favourite yet (by a client; a person drags
        // it to the sidebar), and removed unless it is Home; the context menu offers removing it
        // only while no single folder is selected (it offers adding that one instead), and the
        // places sidebar's menu removes the favourite it is opened on. A client may add one that
        // is a favourite already, which then changes nothing.
        {.action = A::AddFavourite,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command { return cmd::AddFavourite{t.folder}; },
         .name = "add-favorite",
         .title = "Add to Favourites",
         .kind = K::Effect,
         .word = "add-favorite",
         .listing_rank = 18,
         .available = not_a_favourite,
         .enabled = folder_is_directory,
         .catalog_when_disabled = D::Inactive,
         .unavailable_code = "location_unavailable",
         .unavailable_text = "The current location cannot be a favourite",
         .if_disabled = U::Refuse,
         .refusal = "the current location cannot be a favourite",
         .menus_differ = at::kEverywhere},
        {.action = A::RemoveFavourite,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command { return cmd::RemoveFavourite{t.folder}; },
         .menu_label = "files-menu-remove-favourite",
         .name = "remove-favorite",
         .title = "Remove from Favourites",
         .kind = K::Effect,
         .word = "remove-favorite",
         .listing_rank = 18,
         .available = a_favourite,
         .enabled = removable_favourite,
         .catalog_when_disabled = D::Shown,
         .menus_differ = at::kEverywhere},
        // New File opens the templates beside itself.
        {.action = A::NewFile,
         .scope = Scope::Folder,
         .make = make<cmd::OpenTemplateMenu>(),
         .menu_label = "files-menu-new-file",
         .available = has_templates,
         .things = Things::Templates},
        // One template; the view menu offers the templates in the Trash too, the listing only
        // outside it.
        {.action = A::NewFromTemplate,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::NewFromTemplate{t.template_file};
         },
         .name = "create",
         .kind = K::Effect,
         .target = "files.new-from-template",
         .available = templates_listed,
         .enabled = folder_is_directory,
         .catalog_when_disabled = D::Inactive,
         .unavailable_code = "location_unavailable",
         .unavailable_text = "The current location cannot contain a new file",
         .runs = Runs::Own,
         .menus_differ = at::kTrash | at::kArchive},
        // The menus ask before the Trash is emptied; outside it, a client is told that nothing
        // could be applied.
        {.action = A::EmptyTrash,
         .scope = Scope::Folder,
         .make = make<cmd::EmptyTrash>(),
         .confirm = make<cmd::ConfirmEmptyTrash>(),
         .menu_label = "files-menu-empty-trash",
         .name = "empty-trash",
         .title = "files-menu-empty-trash",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "empty-trash",
         .listing_rank = 22,
         .destructive = true,
         .available = in_trash,
         .if_unavailable = U::Refuse,
         .refusal = dispatch::kNotApplied},
        // Inside an archive, which is read-only: extracting is all there is to do.
        {.action = A::ExtractArchive,
         .scope = Scope::Folder,
         .make = [](const ActionTarget& t) -> Command { return cmd::ExtractArchive{t.archive}; },
         .menu_label = "files-archive-extract",
         .available = in_archive,
         .menus_differ = at::kEverywhere},
        // Without keys: one entry's commands. A record's file can be shown where it lives,
        // wherever it was found.
        {.action = A::RevealRecord,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::RevealRecord{t.record}; },
         .name = "reveal",
         .title = "files-action-reveal",
         .title_is_message = true,
         .kind = K::Navigate,
         .target = "files.reveal-record",
         .available = entry_is<has_record>,
         .menus_differ = at::kEverywhere},
        // A client's open completes with the desktop opener's verdict; the menus' Open acts on
        // the focused entry and is inactive without one.
        {.action = A::Open,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::OpenEntry{t.entry}; },
         .menu_label = "files-menu-open",
         .name = "open",
         .title = "files-menu-open",
         .title_is_message = true,
         .kind = K::Navigate,
         .listing_rank = 2,
         .target = "files.open",
         .enabled = entry_is<any_entry>,
         .menus_when_disabled = D::Inactive,
         .selection = Selection::Focused,
         .runs = Runs::Own},
        {.action = A::Restore,
         .scope = Scope::Entry,
         .make = make<cmd::RestoreSelection>(),
         .menu_label = "files-menu-restore",
         .name = "restore",
         .title = "files-menu-restore",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "restore",
         .listing_rank = 5,
         .available = in_trash,
         .if_unavailable = U::NotHandled},
        // Deleting for good from the Trash; the menus ask first.
        {.action = A::Purge,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::PurgePaths{{t.entry}}; },
         .confirm = make<cmd::DeleteSelection>(),
         .menu_label = "files-menu-delete-permanently",
         .name = "delete-permanently",
         .title = "files-menu-delete-permanently",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "purge",
         .listing_rank = 6,
         .destructive = true,
         .available = in_trash,
         .if_unavailable = U::NotHandled},
        {.action = A::Properties,
         .scope = Scope::Entry,
         .make = make<cmd::ShowProperties>(),
         .menu_label = "files-menu-properties",
         .name = "properties",
         .title = "files-menu-properties",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "properties",
         .listing_rank = 8,
         .selection = Selection::One,
         .menus_differ = at::kTrash | at::kArchive},
        // The menus add a single selected folder (one that is a favourite already changes
        // nothing); a client adds the folder on view instead.
        {.action = A::FavouriteSelected,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::AddFavourite{t.entry}; },
         .menu_label = "files-menu-add-favourite",
         .available = entry_is<is_folder>,
         .selection = Selection::One,
         .menus_differ = at::kEverywhere},
        // Archives are made and extracted from the listing's entries.
        {.action = A::Compress,
         .scope = Scope::Entry,
         .make = make<cmd::CompressSelection>(),
         .menu_label = "files-archive-compress",
         .name = "compress",
         .title = "files-archive-compress",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "compress",
         .listing_rank = 11,
         .available = outside_trash,
         .listed = Listed::InListing,
         .menus_differ = at::kArchive},
        {.action = A::Extract,
         .scope = Scope::Entry,
         .make = make<cmd::ExtractSelectedArchive>(),
         .menu_label = "files-archive-extract-here",
         .name = "extract",
         .title = "files-archive-extract-here",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "extract",
         .listing_rank = 12,
         .available = outside_trash_entry_is<is_archive>,
         .listed = Listed::InListing,
         .menus_differ = at::kArchive},
        // The availability controls, each where the entry's projection allows it.
        {.action = A::Availability,
         .scope = Scope::Entry,
         .make = make<cmd::ShowAvailability>(),
         .menu_label = "files-availability-title-short",
         .name = "availability",
         .title = "files-availability-title-short",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "availability",
         .listing_rank = 13,
         .available = entry_is<has_availability>,
         .selection = Selection::One,
         .menus_differ = at::kTrash | at::kArchive},
        {.action = A::KeepOffline,
         .scope = Scope::Entry,
         .make = make<cmd::KeepOffline>(),
         .menu_label = "files-keep-offline",
         .name = "keep-offline",
         .title = "files-keep-offline",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "keep-offline",
         .listing_rank = 14,
         .available = entry_is<keep_offline_eligible>,
         .menus_differ = at::kTrash | at::kArchive},
        {.action = A::AutomaticStorage,
         .scope = Scope::Entry,
         .make = make<cmd::UseAutomaticStorage>(),
         .menu_label = "files-use-automatic-storage",
         .name = "automatic-storage",
         .title = "files-use-automatic-storage",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "automatic-storage",
         .listing_rank = 15,
         .available = entry_is<automatic_or_pinned_by_parent>,
         .enabled = entry_is<automatic_storage_eligible>,
         .menus_when_disabled = D::Inactive,
         .inactive_label = "files-pinned-by-parent",
         .menus_differ = at::kTrash | at::kArchive},
        {.action = A::FreeLocalSpace,
         .scope = Scope::Entry,
         .make = make<cmd::FreeLocalSpace>(),
         .menu_label = "files-free-local-space",
         .name = "free-local-space",
         .title = "files-free-local-space",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "free-local-space",
         .listing_rank = 16,
         .available = entry_is<free_local_space_eligible>,
         .menus_differ = at::kTrash | at::kArchive},
        {.action = A::RetryTransfer,
         .scope = Scope::Entry,
         .make = make<cmd::RetryDownload>(),
         .menu_label = "files-retry-download",
         .name = "retry-download",
         .title = "files-retry-download",
         .title_is_message = true,
         .kind = K::Effect,
         .word = "retry-transfer",
         .listing_rank = 17,
         .available = entry_is<retry_download_eligible>,
         .menus_differ = at::kTrash | at::kArchive},
        // Only a file with a version history has one to show.
        {.action = A::VersionHistory,
         .scope = Scope::Entry,
         .make = make<cmd::ShowVersionHistory>(),
         .menu_label = "files-version-history",
         .name = "history",
         .title = "files-version-history",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "history",
         .listing_rank = 10,
         .available = outside_trash_entry_is<has_history>,
         .selection = Selection::One,
         .menus_differ = at::kArchive},
        {.action = A::RestorePreviousVersion,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::RestorePreviousVersion{t.version};
         },
         .menu_label = "files-restore-previous",
         .available = entry_is<has_restore_candidate>,
         .selection = Selection::One,
         .menus_differ = at::kEverywhere},
        // The resolutions of the entry's open conflicts (conflict_choices.cpp), gathered in one
        // submenu so that a file in conflict keeps a menu that fits the screen.
        {.action = A::ResolveConflict,
         .scope = Scope::Entry,
         .menu_label = "files-resolve-conflict-menu",
         .listing_rank = 19,
         .available = outside_trash,
         .selection = Selection::One,
         .things = Things::Conflicts},
        resolution(A::ResolveKeepCurrent, resolve<collab_types::ConflictStrategy::KeepCurrent>(),
                   "files-resolve-keep-current", "resolve-keep-current-"),
        resolution(A::ResolveUseOther, resolve<collab_types::ConflictStrategy::UseOther>(),
                   "files-resolve-use-other", "resolve-use-other-"),
        resolution(A::ResolveKeepBoth, resolve<collab_types::ConflictStrategy::KeepBoth>(),
                   "files-strategy-keep-both", "resolve-keep-both-"),
        // A merge needs the person to read it: the menus only.
        {.action = A::ReviewMerge,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::ReviewMerge{
               collab_types::Uuid::parse(t.conflict).value_or(collab_types::Uuid{}),
               collab_types::Uuid::parse(t.version).value_or(collab_types::Uuid{}), t.device};
         },
         .menu_label = "files-merge-review-menu",
         .available = outside_trash,
         .menus_differ = at::kEverywhere},
        // Sharing (share_choices.cpp): the Share submenu offers the composer's persons and
        // links, then the revocation of each active grant; only the menus offer them.
        {.action = A::Share,
         .scope = Scope::Entry,
         .menu_label = "files-share-menu",
         .selection = Selection::One,
         .things = Things::People},
        {.action = A::ShareWith,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::ShareWith{t.person, t.share};
         },
         .available = composer_offered,
         .menus_differ = at::kEverywhere},
        {.action = A::RevokeGrant,
         .scope = Scope::Entry,
         .make = [](const ActionTarget& t) -> Command { return cmd::RevokeGrant{t.grant}; },
         .available = revocable,
         .menus_differ = at::kEverywhere},
        // Nearby send (nearby_catalog.cpp): the chooser of the devices that are online. Lookup
        // lists the devices after "send-nearby".
        {.action = A::SendNearby,
         .scope = Scope::Entry,
         .make = make<cmd::SendNearby>(),
         .menu_label = "files-menu-send-nearby",
         .name = "send-nearby",
         .title = "files-menu-send-nearby",
         .title_is_message = true,
         .kind = K::Navigate,
         .word = "send-nearby",
         .listing_rank = 4,
         .available = outside_trash,
         .selection = Selection::One,
         .listed = Listed::OnLookup,
         .things = Things::NearbyDevices,
         .menus_differ = at::kArchive},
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
         .target = "files.nearby-send",
         .background = true,
         .available = outside_trash,
         .listed = Listed::OnLookup,
         .runs = Runs::Own,
         .menus_differ = at::kArchive},
        // The transfers the runtime reports: an offer is saved into a destination or declined,
        // a failure retried, a running transfer cancelled.
        {.action = A::AcceptNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::AcceptNearbyTransfer{t.nearby, t.destination, false};
         },
         .menu_label = "files-nearby-save-to-destination",
         .name = "accept-",
         .title = "files-nearby-save-to-destination",
         .title_is_message = true,
         .kind = K::Effect,
         .target = "files.nearby-decide"},
        {.action = A::AcceptNearbyRemember,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::AcceptNearbyTransfer{t.nearby, t.destination, true};
         },
         .menu_label = "files-nearby-save-and-remember",
         .kind = K::Effect,
         .target = "files.nearby-decide",
         .menus_differ = at::kEverywhere},
        {.action = A::DeclineNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::DeclineNearbyTransfer{t.nearby};
         },
         .menu_label = "files-nearby-decline",
         .name = "decline",
         .title = "files-nearby-declined",
         .title_is_message = true,
         .kind = K::Effect,
         .target = "files.nearby-decide"},
        {.action = A::RetryNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::RetryNearbyTransfer{t.nearby};
         },
         .name = "retry",
         .title = "files-nearby-retry",
         .title_is_message = true,
         .kind = K::Effect,
         .target = "files.nearby-retry",
         .menus_differ = at::kEverywhere},
        {.action = A::CancelNearby,
         .scope = Scope::Transfer,
         .make = [](const ActionTarget& t) -> Command {
           return cmd::CancelNearbyTransfer{t.nearby};
         },
         .name = "cancel",
         .title = "files-nearby-cancelled",
         .title_is_message = true,
         .kind = K::Effect,
         .target = "files.nearby-cancel",
         .menus_differ = at::kEverywhere},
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
         .target = "files.remote-cancel",
         .menus_differ = at::kEverywhere},
        // A remote account's connection details, with how to sign in again.
        account_panel(A::RemoteDetails, show_account<false>(), "open-remote-account",
                      "Show connection details", "details"),
        account_panel(A::RemoteSignIn, show_account<true>(), "reauthenticate",
                      "How to sign in again", "reauthenticate"),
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

constexpr Provider kProviders[] = {
    {Things::NearbyDevices, nearby_device_actions},
    {Things::NearbyTransfers, nearby_transfer_actions},
    {Things::Conflicts, conflict_actions},
    {Things::People, share_actions},
    {Things::Templates, template_actions},
};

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

Offer offer_of(const ActionRow& row, const Facts& facts, const model::FileEntry* entry) {
  if (row.available != nullptr && !row.available(facts, entry)) return Offer::None;
  if (row.enabled != nullptr && !row.enabled(facts, entry)) return Offer::Disabled;
  return Offer::Enabled;
}

Offer selection_offer(const ActionRow& row, const Facts& facts) {
  if (row.scope != Scope::Entry) return offer_of(row, facts);
  switch (row.selection) {
    case Selection::Focused:
      return offer_of(row, facts, facts.focused);
    case Selection::One:
      if (facts.selected.size() != 1 || facts.selected.front() == nullptr) return Offer::None;
      return offer_of(row, facts, facts.selected.front());
    case Selection::Any:
      break;
  }
  // Offered when any selected entry offers it; enabled when any enables it.
  Offer best = Offer::None;
  for (const model::FileEntry* entry : facts.selected) {
    if (entry != nullptr) best = std::max(best, offer_of(row, facts, entry));
  }
  return best;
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

std::optional<UserAction> word_action(Scope scope, std::string_view word) {
  for (const ActionRow& row : kRows) {
    if (row.scope == scope && !row.word.empty() && row.word == word) return row.action;
  }
  return std::nullopt;
}

const ActionRow* row_of_target(std::string_view target) {
  for (const ActionRow& row : kRows) {
    if (!row.target.empty() && row.target == target) return &row;
  }
  return nullptr;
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

command::ExplorerCommand menu_command_of(UserAction action, const ActionTarget& target) {
  const ActionRow& row = row_of(action);
  return row.confirm != nullptr ? row.confirm(target) : command_of(action, target);
}

std::span<const Provider> providers() {
  return kProviders;
}

std::vector<ThingAction> thing_actions(Things things, const Facts& facts,
                                       const model::FileEntry* entry) {
  for (const Provider& provider : kProviders) {
    if (provider.things == things) return provider.actions(facts, entry);
  }
  return {};
}

}  // namespace files::app
