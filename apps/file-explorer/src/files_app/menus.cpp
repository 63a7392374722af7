#include "files_app/menus.h"

#include <algorithm>
#include <span>

#include "files_app/action_table.h"
#include "files_app/nearby_catalog.h"
#include "history/history_source.h"
#include "i18n/i18n.h"

namespace files::app {
namespace {

using vask_ui::CheckState;
using A = UserAction;
using Entry = model::FileEntry;

MenuEntry separator() {
  return MenuEntry{};
}

/// The entry of an action, labelled (unless `label` names another message) and commanded as
/// the action table says.
MenuEntry item(UserAction action, const ActionTarget& target = {}, std::string_view label = {}) {
  MenuEntry entry{i18n::t(label.empty() ? row_of(action).menu_label : label),
                  menu_command_of(action, target)};
  entry.action = action;
  return entry;
}

/// The entry of an action as the facts offer it: able to run, inactive (a label without a
/// command) or not at all.
std::optional<MenuEntry> as_offered(UserAction action, Offer offer, const ActionTarget& target,
                                    std::string_view label = {}) {
  const ActionRow& row = row_of(action);
  if (offer == Offer::Disabled) {
    if (row.menus_when_disabled == Disabled::LeftOut) return std::nullopt;
    if (row.menus_when_disabled == Disabled::Inactive) {
      MenuEntry entry = item(action, target, row.inactive_label);
      entry.command.reset();
      return entry;
    }
  }
  if (offer == Offer::None) return std::nullopt;
  return item(action, target, label);
}

/// Appends the action where the facts offer it (an entry's action about the selection);
/// whether it did.
bool add(Menu& menu, UserAction action, const Facts& facts, const ActionTarget& target = {},
         std::string_view label = {}) {
  auto entry = as_offered(action, selection_offer(row_of(action), facts), target, label);
  if (entry) menu.push_back(std::move(*entry));
  return entry.has_value();
}

/// The same for an action of one entry.
bool add_for(Menu& menu, UserAction action, const Facts& facts, const Entry& entry,
             const ActionTarget& target = {}) {
  auto offered = as_offered(action, offer_of(row_of(action), facts, &entry), target);
  if (offered) menu.push_back(std::move(*offered));
  return offered.has_value();
}

/// A check-mark entry where the facts offer the action; the sort menu has labels of its own.
void add_check(Menu& menu, UserAction action, const Facts& facts, bool ticked,
               bool sort_menu = false) {
  const ActionRow& row = row_of(action);
  if (!add(menu, action, facts, {}, sort_menu ? row.sort_menu_label : std::string_view())) return;
  menu.back().check = ticked ? CheckState::Ticked : CheckState::Unticked;
}

/// The entries of things, each group of them in a submenu of its own.
void append_things(Menu& menu, std::span<const ThingAction> things) {
  for (const ThingAction& thing : things) {
    if (thing.section) menu.push_back(separator());
    if (thing.opens_group) menu.push_back(MenuEntry{thing.group, std::nullopt});
    MenuEntry entry{thing.label,
                    menu_command_of(thing.action, thing.target),
                    CheckState::None,
                    {},
                    thing.action};
    Menu& into = thing.group.empty() ? menu : menu.back().children;
    into.push_back(std::move(entry));
  }
}

/// The submenu of an action's things where the entry offers the action; none without things.
void append_things_submenu(UserAction action, const Facts& facts, const Entry& entry, Menu& menu) {
  const ActionRow& row = row_of(action);
  if (offer_of(row, facts, &entry) == Offer::None) return;
  MenuEntry group{i18n::t(row.menu_label), std::nullopt, CheckState::None, {}, action};
  append_things(group.children, thing_actions(row.things, facts, &entry));
  if (!group.children.empty()) menu.push_back(std::move(group));
}

/// Open acts on the focused entry; with a selection but no focused entry it is inactive.
void add_open(const Facts& facts, Menu& menu) {
  add(menu, A::Open, facts, {.entry = facts.focused != nullptr ? facts.focused->path : ""});
}

Menu archive_context_menu(const Facts& facts) {
  Menu menu;
  if (!facts.selected.empty()) {
    add_open(facts, menu);
    menu.push_back(separator());
  }
  add(menu, A::ExtractArchive, facts, {.archive = *facts.archive});
  return menu;
}

Menu trash_context_menu(const Facts& facts) {
  Menu menu;
  if (!facts.selected.empty()) {
    add_open(facts, menu);
    menu.push_back(separator());
    add(menu, A::Restore, facts);
    add(menu, A::Purge, facts);
  }
  menu.push_back(separator());
  add(menu, A::EmptyTrash, facts);
  return menu;
}

void append_selection_block(const Facts& facts, Menu& menu) {
  add_open(facts, menu);
  add(menu, A::Rename, facts);
  menu.push_back(separator());
  for (A action : {A::Cut, A::Copy, A::SendNearby, A::Extract, A::Compress})
    add(menu, action, facts);
  menu.push_back(separator());
  for (A action : {A::KeepOffline, A::AutomaticStorage, A::FreeLocalSpace, A::RetryTransfer})
    add(menu, action, facts);
  if (add(menu, A::Properties, facts))
    append_collaboration_entries(facts, *facts.selected.front(), menu);
}

/// Add to Favourites for a single selected folder, else Remove from Favourites for the folder
/// on view.
void append_favourite_entry(const Facts& facts, Menu& menu) {
  if (selection_offer(row_of(A::FavouriteSelected), facts) != Offer::None) {
    menu.push_back(separator());
    add(menu, A::FavouriteSelected, facts, {.entry = facts.selected.front()->path});
    return;
  }
  if (selection_offer(row_of(A::RemoveFavourite), facts) == Offer::Enabled) {
    menu.push_back(separator());
    add(menu, A::RemoveFavourite, facts, {.folder = facts.folder});
  }
}

/// New File, opening the templates beside itself.
void append_new_file(const Facts& facts, Menu& menu) {
  if (add(menu, A::NewFile, facts)) menu.back().children = build_template_menu(facts.templates);
}

Menu folder_context_menu(const Facts& facts) {
  Menu menu;
  const bool selection = !facts.selected.empty();
  if (selection) append_selection_block(facts, menu);
  add(menu, A::Paste, facts);
  menu.push_back(separator());
  add(menu, A::NewFolder, facts);
  append_new_file(facts, menu);
  if (selection) {
    menu.push_back(separator());
    add(menu, A::Trash, facts);
  }
  append_favourite_entry(facts, menu);
  menu.push_back(separator());
  if (add(menu, A::ToggleHidden, facts) && facts.show_hidden)
    menu.back().label = i18n::t("files-menu-hide-hidden");
  menu.push_back(separator());
  for (A sort : {A::SortName, A::SortSize, A::SortType, A::SortModified})
    add(menu, sort, facts);
  menu.push_back(separator());
  add(menu, A::OpenTerminal, facts);
  return menu;
}

/// The Share submenu: the composer's persons and links, then the revocation of each active
/// grant; none when it would be empty.
void append_share_submenu(const Facts& facts, const Entry& entry, Menu& menu) {
  const ActionRow& row = row_of(A::Share);
  MenuEntry share{i18n::t(row.menu_label), std::nullopt, CheckState::None, {}, A::Share};
  const std::vector<ThingAction> things = thing_actions(row.things, facts, &entry);
  const auto revocations = std::find_if(things.begin(), things.end(), [](const ThingAction& t) {
    return t.action == A::RevokeGrant;
  });
  append_things(share.children, {things.begin(), revocations});
  if (offer_of(row_of(A::RevokeGrant), facts, &entry) != Offer::None)
    share.children.push_back(separator());
  append_things(share.children, {revocations, things.end()});
  if (std::any_of(share.children.begin(), share.children.end(),
                  [](const MenuEntry& e) { return !e.is_separator(); }))
    menu.push_back(std::move(share));
}

}  // namespace

void append_collaboration_entries(const Facts& facts, const model::FileEntry& entry, Menu& menu) {
  append_share_submenu(facts, entry, menu);
  add_for(menu, A::Sharing, facts, entry);
  add_for(menu, A::Availability, facts, entry);
  add_for(menu, A::VersionHistory, facts, entry);
  if (auto version = entry.history ? history::restore_candidate(*entry.history) : std::nullopt)
    add_for(menu, A::RestorePreviousVersion, facts, entry, {.version = version->to_string()});
  append_things_submenu(A::ResolveConflict, facts, entry, menu);
}

Menu build_share_menu(const Facts& facts) {
  Menu menu;
  if (facts.selected.size() != 1 || facts.selected.front() == nullptr) return menu;
  std::vector<ThingAction> things = thing_actions(Things::People, facts, facts.selected.front());
  // The sharing sheet's "Share with…": the composer alone, without the revocations.
  std::erase_if(things, [](const ThingAction& t) { return t.action == A::RevokeGrant; });
  append_things(menu, things);
  return menu;
}

Menu build_context_menu(const Facts& facts) {
  if (facts.archive) return archive_context_menu(facts);
  if (facts.in_trash) return trash_context_menu(facts);
  return folder_context_menu(facts);
}

Menu build_device_menu(const std::vector<runtime_collab::NearbyDevice>& devices,
                       const std::filesystem::path& path) {
  Facts facts;
  facts.nearby.devices = devices;
  Entry entry;
  entry.path = path;
  Menu menu;
  append_things(menu, thing_actions(Things::NearbyDevices, facts, &entry));
  return menu;
}

Menu build_destination_menu(const runtime_collab::NearbyTransferStatus& transfer) {
  Menu menu;
  append_things(menu, nearby_decision_actions(transfer));
  return menu;
}

Menu build_template_menu(const std::vector<std::filesystem::path>& templates) {
  Facts facts;
  facts.templates = templates;
  Menu menu;
  append_things(menu, thing_actions(Things::Templates, facts));
  return menu;
}

namespace {

/// The compact toolbar hides these controls, so the view menu offers them instead.
void append_compact_toolbar_entries(const Facts& facts, Menu& menu) {
  if (add(menu, A::GoForward, facts)) menu.push_back(separator());
  const bool grid = facts.view_mode == model::ViewMode::Grid;
  add_check(menu, A::ListView, facts, !grid);
  add_check(menu, A::GridView, facts, grid);
  menu.push_back(separator());
  if (add(menu, A::SortBy, facts))
    menu.back().children = build_sort_menu(facts.sort_key, facts.sort_order);
  menu.push_back(separator());
}

/// An entry of the view menu after a separator, where the facts offer it.
void add_section(Menu& menu, UserAction action, const Facts& facts) {
  if (selection_offer(row_of(action), facts) == Offer::None) return;
  menu.push_back(separator());
  add(menu, action, facts);
}

}  // namespace

Menu build_view_menu(const Facts& facts) {
  Menu menu;
  if (facts.toolbar_compact) append_compact_toolbar_entries(facts, menu);
  if (facts.archive) {
    // Archives are read-only: extracting is all there is to do.
    add(menu, A::ExtractArchive, facts, {.archive = *facts.archive});
    return menu;
  }
  add(menu, A::NewFolder, facts);
  append_new_file(facts, menu);
  add_section(menu, A::UndoTrash, facts);
  menu.push_back(separator());
  add_check(menu, A::ToggleHidden, facts, facts.show_hidden);
  add_section(menu, A::EmptyTrash, facts);
  menu.push_back(separator());
  add(menu, A::OpenTerminal, facts);
  menu.push_back(separator());
  add(menu, A::ShowShortcuts, facts);
  return menu;
}

Menu build_sort_menu(model::SortKey key, model::SortOrder order) {
  using model::SortKey;
  Facts facts;
  facts.sort_key = key;
  facts.sort_order = order;
  const bool descending = order == model::SortOrder::Descending;
  Menu menu;
  add_check(menu, A::SortName, facts, key == SortKey::Name, true);
  add_check(menu, A::SortSize, facts, key == SortKey::Size, true);
  add_check(menu, A::SortType, facts, key == SortKey::Type, true);
  add_check(menu, A::SortModified, facts, key == SortKey::Modified, true);
  menu.push_back(separator());
  add_check(menu, A::SortAscending, facts, !descending, true);
  add_check(menu, A::SortDescending, facts, descending, true);
  return menu;
}

Menu build_favourite_menu(const std::filesystem::path& favourite) {
  // The sidebar opens it on a favourite, which can always be removed from there.
  return {item(A::RemoveFavourite, {.folder = favourite})};
}

namespace {

void fill_entries(vask_ui::ContextMenu<command::ExplorerCommand>& widget, const Menu& menu) {
  // A separator is drawn only between two entries: the conditional rows leave leading,
  // trailing and doubled ones behind, which would show as stray gaps.
  bool filled = false;
  bool separator_pending = false;
  for (const MenuEntry& entry : menu) {
    if (entry.is_separator()) {
      separator_pending = filled;
      continue;
    }
    if (separator_pending) widget.push_separator();
    separator_pending = false;
    filled = true;
    if (entry.children.empty()) {
      widget.push(entry.label, entry.command, entry.check);
      continue;
    }
    widget.begin_submenu(entry.label);
    fill_entries(widget, entry.children);
    widget.end_submenu();
  }
}

}  // namespace

void fill_context_menu(vask_ui::ContextMenu<command::ExplorerCommand>& widget, const Menu& menu) {
  widget.clear();
  fill_entries(widget, menu);
}

}  // namespace files::app
