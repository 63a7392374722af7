#include "files_app/menus.h"

#include <algorithm>

#include "fileops/templates.h"
#include "files_app/action_table.h"
#include "files_app/availability.h"
#include "files_app/conflict_choices.h"
#include "history/conflict_resolution.h"
#include "history/history_source.h"
#include "history/history_texts.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"

namespace files::app {
namespace {

using vask_ui::CheckState;
using A = UserAction;
namespace cmd = command;

/// The entry of an action, labelled and commanded as the action table says.
MenuEntry item(UserAction action, const ActionTarget& target = {}) {
  return MenuEntry{i18n::t(row_of(action).menu_label), command_of(action, target),
                   CheckState::None};
}

/// The entry of an action whose label names something (a device, a destination).
MenuEntry named_item(UserAction action, const ActionTarget& target, std::string_view argument,
                     std::string_view name) {
  return MenuEntry{i18n::t_args(row_of(action).menu_label, {{argument, name}}),
                   command_of(action, target), CheckState::None};
}

/// A check-mark entry; the sort menu has labels of its own.
MenuEntry check(UserAction action, bool ticked, bool sort_menu = false) {
  const ActionRow& row = row_of(action);
  return MenuEntry{i18n::t(sort_menu ? row.sort_menu_label : row.menu_label), command_of(action),
                   ticked ? CheckState::Ticked : CheckState::Unticked};
}

/// An entry shown inactive: a label without a command.
MenuEntry inactive(std::string_view label_id) {
  return MenuEntry{i18n::t(label_id), std::nullopt, CheckState::None};
}

MenuEntry separator() {
  return MenuEntry{};
}

/// Open acts on the focused entry; with a selection but no focused entry it is inactive.
MenuEntry open_entry(const Facts& facts) {
  if (facts.focused == nullptr) return inactive(row_of(A::Open).menu_label);
  return item(A::Open, {.entry = facts.focused->path});
}

bool any_selected(const Facts& facts, bool (*test)(const model::FileEntry&)) {
  return std::any_of(facts.selected.begin(), facts.selected.end(),
                     [&](const model::FileEntry* e) { return e != nullptr && test(*e); });
}

bool is_archive_entry(const model::FileEntry& entry) {
  return model::is_supported_archive(entry.path);
}

Menu archive_context_menu(const Facts& facts) {
  Menu menu;
  if (!facts.selected.empty()) {
    menu.push_back(open_entry(facts));
    menu.push_back(separator());
  }
  menu.push_back(item(A::ExtractArchive, {.archive = *facts.archive}));
  return menu;
}

Menu trash_context_menu(const Facts& facts) {
  Menu menu;
  if (!facts.selected.empty()) {
    menu.push_back(open_entry(facts));
    menu.push_back(separator());
    menu.push_back(item(A::Restore));
    menu.push_back(item(A::DeletePermanently));
  }
  menu.push_back(separator());
  menu.push_back(item(A::ConfirmEmptyTrash));
  return menu;
}

void append_availability_entries(const Facts& facts, Menu& menu) {
  if (any_selected(facts, keep_offline_eligible)) menu.push_back(item(A::KeepOffline));
  if (any_selected(facts, automatic_storage_eligible)) {
    menu.push_back(item(A::AutomaticStorage));
  } else if (any_selected(facts, pinned_by_parent)) {
    menu.push_back(inactive("files-pinned-by-parent"));
  }
  if (any_selected(facts, free_local_space_eligible)) menu.push_back(item(A::FreeLocalSpace));
  if (any_selected(facts, retry_download_eligible)) menu.push_back(item(A::RetryTransfer));
}

void append_selection_block(const Facts& facts, Menu& menu) {
  const std::size_t count = facts.selected.size();
  menu.push_back(open_entry(facts));
  menu.push_back(item(A::Rename));
  menu.push_back(separator());
  menu.push_back(item(A::Cut));
  menu.push_back(item(A::Copy));
  if (count == 1) menu.push_back(item(A::SendNearby));
  if (any_selected(facts, is_archive_entry)) menu.push_back(item(A::Extract));
  menu.push_back(item(A::Compress));
  menu.push_back(separator());
  append_availability_entries(facts, menu);
  if (count == 1) {
    menu.push_back(item(A::Properties));
    if (facts.selected.front() != nullptr)
      append_collaboration_entries(facts, *facts.selected.front(), menu);
  }
}

/// Add to Favourites for a single selected folder (even one that already is a favourite: the
/// add then changes nothing), else Remove from Favourites when the folder on view is one.
void append_favourite_entry(const Facts& facts, Menu& menu) {
  if (facts.selected.size() == 1 && facts.selected.front() != nullptr &&
      facts.selected.front()->is_dir) {
    menu.push_back(separator());
    menu.push_back(item(A::AddFavourite, {.entry = facts.selected.front()->path}));
    return;
  }
  if (folder_is_removable_favourite(facts)) {
    menu.push_back(separator());
    menu.push_back(item(A::RemoveFavourite, {.folder = facts.folder}));
  }
}

// The sharing composer's choices, in the order the menu offers them.
constexpr collab_types::SharePermission kPermissions[] = {collab_types::SharePermission::View,
                                                          collab_types::SharePermission::Edit};
constexpr cmd::ExpiryChoice kPersonExpiries[] = {cmd::ExpiryChoice::Day, cmd::ExpiryChoice::Week,
                                                 cmd::ExpiryChoice::Month,
                                                 cmd::ExpiryChoice::Never};
// Links always end.
constexpr cmd::ExpiryChoice kLinkExpiries[] = {cmd::ExpiryChoice::Day, cmd::ExpiryChoice::Week,
                                               cmd::ExpiryChoice::Month};
constexpr cmd::UseLimit kLinkUses[] = {{cmd::UseLimit::Kind::OneUse, 0},
                                       {cmd::UseLimit::Kind::UpTo, 10}};

std::string permission_text(collab_types::SharePermission permission) {
  return i18n::t(permission == collab_types::SharePermission::Edit ? "files-share-choice-edit"
                                                                   : "files-share-choice-view");
}

std::string expiry_text(cmd::ExpiryChoice expiry) {
  switch (expiry) {
    case cmd::ExpiryChoice::Day:
      return i18n::t("files-share-choice-day");
    case cmd::ExpiryChoice::Week:
      return i18n::t("files-share-choice-week");
    case cmd::ExpiryChoice::Month:
      return i18n::t("files-share-choice-month");
    case cmd::ExpiryChoice::Never:
      break;
  }
  return i18n::t("files-share-choice-never");
}

std::string uses_text(cmd::UseLimit uses) {
  if (uses.kind == cmd::UseLimit::Kind::OneUse) return i18n::t("files-share-choice-one-use");
  return i18n::t_args("files-share-choice-bounded-uses", {{"count", i18n::count(uses.count)}});
}

/// A submenu named after the person: "Share with <person>", then each permission for each
/// expiry.
MenuEntry person_choices(const identity::KnownPerson& person) {
  const std::string& name = person.display_name;
  MenuEntry group{name, std::nullopt};
  Menu& menu = group.children;
  menu.push_back({i18n::t_args("files-share-with", {{"person", name}}),
                  cmd::ShareWith{person.root_key, std::nullopt}});
  for (auto permission : kPermissions) {
    for (auto expiry : kPersonExpiries) {
      cmd::ShareOptions options{.devices = identity::device_keys(person),
                                .uses = {cmd::UseLimit::Kind::Unlimited, 0},
                                .person = person.root_key,
                                .permission = permission,
                                .expiry = expiry};
      menu.push_back(
          {i18n::t_args("files-share-composer-named", {{"person", name},
                                                       {"permission", permission_text(permission)},
                                                       {"expiry", expiry_text(expiry)}}),
           cmd::ShareWith{person.root_key, std::move(options)}});
    }
  }
  return group;
}

/// The links' submenu: the one-time link, then each permission for each expiry and use limit.
MenuEntry link_choices() {
  MenuEntry group{i18n::t("files-share-link-menu"), std::nullopt};
  Menu& menu = group.children;
  menu.push_back(item(A::ShareLink));
  for (auto permission : kPermissions) {
    for (auto expiry : kLinkExpiries) {
      for (auto uses : kLinkUses) {
        cmd::ShareOptions options{
            .uses = uses, .is_link = true, .permission = permission, .expiry = expiry};
        menu.push_back(
            {i18n::t_args("files-share-composer-link", {{"permission", permission_text(permission)},
                                                        {"expiry", expiry_text(expiry)},
                                                        {"uses", uses_text(uses)}}),
             cmd::ShareWith{{}, std::move(options)}});
      }
    }
  }
  return group;
}

/// The persons with a certified device other than the user (at most 16, in the directory's
/// order), each a submenu, then the links' submenu.
void append_sharing_composer(const Facts& facts, Menu& menu) {
  std::size_t offered = 0;
  if (facts.people != nullptr) {
    for (const identity::KnownPerson& person : facts.people->persons) {
      if (person.devices.empty() || person.root_key == facts.own_person) continue;
      if (offered++ == kMaxComposerPersons) break;
      menu.push_back(person_choices(person));
    }
  }
  menu.push_back(link_choices());
}

/// "Revoke Access: <who>" for each active grant whose id is a UUID.
void append_revoke_entries(const Facts& facts, const collab_types::ShareProjection& share,
                           Menu& menu) {
  static const identity::IdentityDirectory kNobody;
  const identity::IdentityDirectory& people = facts.people != nullptr ? *facts.people : kNobody;
  for (const collab_types::ShareGrantProjection& grant : share.grants) {
    const auto id = collab_types::Uuid::parse(grant.grant_id);
    if (grant.status != collab_types::GrantStatus::Active || !id) continue;
    const auto* person = std::get_if<collab_types::ShareSubjectPerson>(&grant.subject);
    const std::string subject = person != nullptr
                                    ? identity::display_name_or_fingerprint(people, person->person)
                                    : i18n::t("files-shared-link");
    menu.push_back(
        {i18n::t_args("files-revoke-subject", {{"subject", subject}}), cmd::RevokeGrant{*id}});
  }
}

/// New File, opening the templates beside itself.
MenuEntry new_file_entry(const Facts& facts) {
  MenuEntry entry = item(A::NewFile);
  entry.children = build_template_menu(facts.templates);
  return entry;
}

Menu folder_context_menu(const Facts& facts) {
  Menu menu;
  const bool selection = !facts.selected.empty();
  if (selection) append_selection_block(facts, menu);
  if (facts.clipboard_size > 0) menu.push_back(item(A::Paste));
  menu.push_back(separator());
  menu.push_back(item(A::NewFolder));
  if (!facts.templates.empty()) menu.push_back(new_file_entry(facts));
  if (selection) {
    menu.push_back(separator());
    menu.push_back(item(A::Trash));
  }
  append_favourite_entry(facts, menu);
  menu.push_back(separator());
  MenuEntry hidden = item(A::ToggleHidden);
  if (facts.show_hidden) hidden.label = i18n::t("files-menu-hide-hidden");
  menu.push_back(std::move(hidden));
  menu.push_back(separator());
  for (UserAction sort : {A::SortName, A::SortSize, A::SortType, A::SortModified})
    menu.push_back(item(sort));
  menu.push_back(separator());
  menu.push_back(item(A::OpenTerminal));
  return menu;
}

/// The resolutions of the file's open conflicts: keep the current version, then for each other
/// version use it, review a merge with it or keep both, each named by its author.
/// They are gathered in one submenu, so that a file in conflict keeps a menu that fits the
/// screen.
void append_conflict_entries(const Facts& facts, const model::FileEntry& entry, Menu& menu) {
  MenuEntry group{i18n::t("files-resolve-conflict-menu"), std::nullopt};
  for (const ConflictChoice& choice : conflict_choices(entry, identity::KeyNames(facts.people)))
    group.children.push_back({choice.label, command_of(choice.action, choice.target)});
  if (!group.children.empty()) menu.push_back(std::move(group));
}

bool offers_composer(const Facts& facts, const model::FileEntry& entry) {
  return sharing_offered(facts, entry.path) && !entry.is_dir && entry.record_id;
}

/// The Share submenu: the composer's persons and links, then the revocation of each active
/// grant; none when it would be empty.
void append_share_submenu(const Facts& facts, const model::FileEntry& entry, Menu& menu) {
  MenuEntry share{i18n::t("files-share-menu"), std::nullopt};
  if (offers_composer(facts, entry)) append_sharing_composer(facts, share.children);
  if (sharing_offered(facts, entry.path) && entry.share) {
    share.children.push_back(separator());
    append_revoke_entries(facts, *entry.share, share.children);
  }
  if (std::any_of(share.children.begin(), share.children.end(),
                  [](const MenuEntry& e) { return !e.is_separator(); }))
    menu.push_back(std::move(share));
}

}  // namespace

void append_collaboration_entries(const Facts& facts, const model::FileEntry& entry, Menu& menu) {
  append_share_submenu(facts, entry, menu);
  if (entry.share) menu.push_back(item(A::Sharing));
  if (entry.availability) menu.push_back(item(A::Availability));
  if (entry.history) {
    menu.push_back(item(A::VersionHistory));
    if (auto version = history::restore_candidate(*entry.history))
      menu.push_back(item(A::RestorePreviousVersion, {.version = version->to_string()}));
  }
  append_conflict_entries(facts, entry, menu);
}

Menu build_share_menu(const Facts& facts) {
  Menu menu;
  if (facts.selected.size() == 1 && facts.selected.front() != nullptr &&
      offers_composer(facts, *facts.selected.front()))
    append_sharing_composer(facts, menu);
  return menu;
}

Menu build_context_menu(const Facts& facts) {
  if (facts.archive) return archive_context_menu(facts);
  if (facts.in_trash) return trash_context_menu(facts);
  return folder_context_menu(facts);
}

Menu build_device_menu(const std::vector<runtime_collab::NearbyDevice>& devices,
                       const std::filesystem::path& path) {
  Menu menu;
  for (const auto& device : devices) {
    menu.push_back(
        named_item(A::SendNearbyTo, {.entry = path, .nearby = device.id}, "device", device.name));
  }
  return menu;
}

Menu build_destination_menu(const runtime_collab::NearbyTransferStatus& transfer) {
  Menu menu;
  for (const auto& destination : transfer.approved_destinations) {
    const ActionTarget target{.nearby = transfer.transfer_id, .destination = destination.folder};
    menu.push_back(named_item(A::AcceptNearby, target, "destination", destination.label));
    menu.push_back(named_item(A::AcceptNearbyRemember, target, "destination", destination.label));
  }
  menu.push_back(separator());
  menu.push_back(item(A::DeclineNearby, {.nearby = transfer.transfer_id}));
  return menu;
}

Menu build_template_menu(const std::vector<std::filesystem::path>& templates) {
  Menu menu;
  for (const auto& path : templates)
    menu.push_back(MenuEntry{fileops::template_label(path), cmd::NewFromTemplate{path}});
  return menu;
}

/// The compact toolbar hides these controls, so the view menu offers them instead.
void append_compact_toolbar_entries(const Facts& facts, Menu& menu) {
  if (facts.forward_available) {
    menu.push_back(item(A::GoForward));
    menu.push_back(separator());
  }
  const bool grid = facts.view_mode == model::ViewMode::Grid;
  menu.push_back(check(A::ListView, !grid));
  menu.push_back(check(A::GridView, grid));
  menu.push_back(separator());
  MenuEntry sort_by = item(A::SortBy);
  sort_by.children = build_sort_menu(facts.sort_key, facts.sort_order);
  menu.push_back(std::move(sort_by));
  menu.push_back(separator());
}

Menu build_view_menu(const Facts& facts) {
  Menu menu;
  if (facts.toolbar_compact) append_compact_toolbar_entries(facts, menu);
  if (facts.archive) {
    // Archives are read-only: extracting is all there is to do.
    menu.push_back(item(A::ExtractArchive, {.archive = *facts.archive}));
    return menu;
  }
  menu.push_back(item(A::NewFolder));
  if (!facts.templates.empty()) menu.push_back(new_file_entry(facts));
  if (facts.trash_undo_available) {
    menu.push_back(separator());
    menu.push_back(item(A::UndoTrash));
  }
  menu.push_back(separator());
  menu.push_back(check(A::ToggleHidden, facts.show_hidden));
  if (facts.in_trash) {
    menu.push_back(separator());
    menu.push_back(item(A::ConfirmEmptyTrash));
  }
  menu.push_back(separator());
  menu.push_back(item(A::OpenTerminal));
  menu.push_back(separator());
  menu.push_back(item(A::ShowShortcuts));
  return menu;
}

Menu build_sort_menu(model::SortKey key, model::SortOrder order) {
  using model::SortKey;
  const bool descending = order == model::SortOrder::Descending;
  return {
      check(A::SortName, key == SortKey::Name, true),
      check(A::SortSize, key == SortKey::Size, true),
      check(A::SortType, key == SortKey::Type, true),
      check(A::SortModified, key == SortKey::Modified, true),
      separator(),
      check(A::SortAscending, !descending, true),
      check(A::SortDescending, descending, true),
  };
}

Menu build_favourite_menu(const std::filesystem::path& favourite) {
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
