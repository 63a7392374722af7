// Every menu the window can open on the folder on view, against the semantic catalog, for a
// representative set of facts: each action a menu offers has its catalog action, and each
// action the catalog offers is in a menu, except where the action table says that they differ
// (`menus_differ`: keys and toolbar only, the menus only, or the Trash's and an archive's menus,
// which offer only their own few actions). A flag that no longer describes a difference fails
// too. The places sidebar's favourite menu acts on a place, which the catalog only opens; it
// is left out.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "files_app/action_catalog.h"
#include "files_app/action_table.h"
#include "files_app/menus.h"
#include "menu_test_support.h"
#include "nearby_send/nearby_send_client.h"

namespace files::app {
namespace {

namespace va = vask_actions;
using Actions = std::set<UserAction>;

/// One situation of the window: its facts, the entries they borrow (all of them selected) and
/// the place it is in (places_of).
struct Situation {
  std::string what;
  std::uint8_t place = places_of::kFolder;
  std::vector<model::FileEntry> entries;
  Facts facts;
};

collab_types::Uuid uuid(std::uint8_t n) {
  collab_types::Uuid u;
  u.bytes.fill(n);
  return u;
}

void collect(const Menu& menu, Actions& out) {
  for (const MenuEntry* entry : test_support::leaves(menu)) {
    if (entry->command && entry->action) out.insert(*entry->action);
  }
}

/// Every action offered by a menu that the window can open on these facts (the templates'
/// submenu is New File's, in the context and view menus).
Actions menu_actions(const Facts& facts) {
  Actions out;
  collect(build_context_menu(facts), out);
  collect(build_view_menu(facts), out);
  collect(build_sort_menu(facts.sort_key, facts.sort_order), out);
  collect(build_share_menu(facts), out);
  // The device chooser opens after "Send to Nearby Device…" with the devices that are online.
  if (selection_offer(row_of(UserAction::SendNearby), facts) == Offer::Enabled) {
    std::vector<runtime_collab::NearbyDevice> online;
    for (const auto& device : facts.nearby.devices) {
      if (device.online) online.push_back(device);
    }
    if (!online.empty()) collect(build_device_menu(online, facts.selected.front()->path), out);
  }
  for (const auto& transfer : facts.nearby.transfers) {
    if (nearby::awaits_decision(transfer)) collect(build_destination_menu(transfer), out);
  }
  return out;
}

/// The row of a catalog action: the one with its action id whose name it is (or begins with,
/// for a thing's action).
const ActionRow* row_of_spec(const va::ActionSpec& spec) {
  for (const ActionRow& row : action_table()) {
    std::string target(row.target);
    if (target.empty())
      target = row.scope == Scope::Folder ? "files.folder-command" : "files.entry-command";
    if (row.name.empty() || target != spec.target()) continue;
    if (row.name == spec.name() || (row.name.ends_with('-') && spec.name().starts_with(row.name)))
      return &row;
  }
  return nullptr;
}

/// The actions of a resource that the facts enable (not only list), about `entry`.
void collect(const va::Resource& resource, const Facts& facts, const model::FileEntry* entry,
             Actions& out) {
  for (const va::ActionSpec& spec : resource.actions) {
    const ActionRow* row = row_of_spec(spec);
    ASSERT_NE(row, nullptr) << "no row for the catalog action " << spec.name();
    if (offer_of(*row, facts, row->scope == Scope::Entry ? entry : nullptr) == Offer::Enabled)
      out.insert(row->action);
  }
}

/// Every action the catalog enables, on the listing and on every entry fetched by lookup.
Actions catalog_actions(const Facts& facts) {
  Actions out;
  const va::Resource root = build_listing(facts);
  collect(root, facts, nullptr, out);
  for (const va::Resource& child : root.children) {
    auto index = find_entry(facts.entries, child.id);
    collect(child, facts, index ? &facts.entries[*index] : nullptr, out);
  }
  for (std::size_t i = 0; i < facts.entries.size(); ++i) {
    auto looked_up = lookup_resource(facts, entry_resource_id(facts.entries[i]));
    if (looked_up) collect(*looked_up, facts, &facts.entries[i], out);
  }
  return out;
}

model::FileEntry workspace_file(const std::string& path) {
  model::FileEntry e = test_support::with_availability(test_support::file_entry(path),
                                                       collab_types::OfflinePolicy::Automatic);
  e.record_id = uuid(0x11);
  return e;
}

std::vector<Situation> situations() {
  std::vector<Situation> out(9);
  out[0].what = "an empty local folder";
  out[1] = {"a file selected", places_of::kFolder, {test_support::file_entry("/home/u/a.txt")}};
  out[2] = {
      "a folder selected", places_of::kFolder, {test_support::folder_entry("/home/u/Photos")}};
  out[3] = {"a workspace file", places_of::kFolder, {workspace_file("/w/report.odt")}};
  out[3].entries[0].history =
      test_support::conflict_history(*out[3].entries[0].record_id, uuid(0x22));
  out[4] = {"the Trash", places_of::kTrash, {test_support::file_entry("/t/files/old.txt")}};
  out[4].facts.in_trash = true;
  out[5] = {"an archive", places_of::kArchive, {test_support::file_entry("/a/trip.zip/a.jpg")}};
  out[5].facts.archive = "/a/trip.zip";
  out[6] = {"a shared file", places_of::kFolder, {workspace_file("/w/brief.txt")}};
  out[6].entries[0].share.emplace().grants = {
      {.grant_id = uuid(0x33).to_string(), .status = collab_types::GrantStatus::Active}};
  out[7] = {"nearby devices and transfers",
            places_of::kFolder,
            {test_support::file_entry("/home/u/b.txt")}};
  out[8] = {"a file in conflict", places_of::kFolder, {workspace_file("/w/notes.txt")}};
  out[8].entries[0].history =
      test_support::conflict_history(*out[8].entries[0].record_id, uuid(0x22));
  out[8].entries[0].content_hash.emplace().fill(1);
  return out;
}

void add_nearby(Facts& facts) {
  facts.nearby.devices = {{uuid(1), "Ada's phone", true}, {uuid(2), "Ada's watch", false}};
  runtime_collab::NearbyTransferStatus offer;
  offer.transfer_id = uuid(0xa1);
  offer.direction = runtime_collab::NearbyDirection::Incoming;
  offer.state = runtime_collab::NearbyTransferState::Offered;
  offer.approved_destinations = {{uuid(0xd1), "Documents", "/w/Documents"}};
  runtime_collab::NearbyTransferStatus failed;
  failed.transfer_id = uuid(0xb1);
  failed.state = runtime_collab::NearbyTransferState::Failed;
  failed.retryable = true;
  facts.nearby.transfers = {offer, failed};
}

/// Facts every situation shares: templates, something on the clipboard, an undo record, a
/// forward history, and the folder on view a favourite (outside the Trash and archives).
void complete(Situation& s, const identity::IdentityDirectory& people) {
  Facts& f = s.facts;
  f.folder = s.place == places_of::kFolder ? "/home/u" : f.archive ? "/a/trip.zip" : "/t/files";
  f.entries = s.entries;
  for (const model::FileEntry& entry : s.entries)
    f.selected.push_back(&entry);
  f.focused = f.selected.empty() ? nullptr : f.selected.front();
  f.clipboard_size = 1;
  f.trash_undo_available = true;
  f.templates_folder = "/home/u/Templates";
  f.templates_folder_exists = true;
  f.templates = {"/home/u/Templates/Letter.odt"};
  f.forward_available = true;
  if (s.place == places_of::kFolder) f.favourites = {{f.folder, false}};
  f.people = &people;
  // The workspace under /w offers sharing.
  f.sharing_available = [](const std::filesystem::path& path) {
    return path.native().starts_with("/w/");
  };
  if (s.what.starts_with("nearby")) add_nearby(f);
}

/// The action's catalog name, or its menu label where the catalog does not list it.
std::string name_of(const ActionRow& row) {
  return std::string(row.name.empty() ? row.menu_label : row.name);
}

/// A difference of one action in one situation, as the test reports it.
std::string difference(const Situation& s, const ActionRow& row, bool in_menus) {
  return s.what + ": " + name_of(row) +
         (in_menus ? " is in a menu but not in the catalog" : " is in the catalog but in no menu");
}

TEST(MenusAndCatalog, OfferTheSameActionsButWhereTheTableSaysTheyDiffer) {
  identity::IdentityDirectory people;
  people.persons = {test_support::person("Ada", 1, {"laptop"})};
  std::vector<Situation> all = situations();
  // Per action and place: whether a difference was seen, and whether both offered it.
  std::map<std::pair<UserAction, std::uint8_t>, bool> differed, matched;
  for (Situation& s : all) {
    complete(s, people);
    const Actions menus = menu_actions(s.facts);
    const Actions catalog = catalog_actions(s.facts);
    for (const ActionRow& row : action_table()) {
      const bool in_menus = menus.contains(row.action);
      if (in_menus == catalog.contains(row.action)) {
        if (in_menus) matched[{row.action, s.place}] = true;
        continue;
      }
      differed[{row.action, s.place}] = true;
      EXPECT_TRUE(row.menus_differ & s.place) << difference(s, row, in_menus);
    }
  }
  for (const ActionRow& row : action_table()) {
    for (std::uint8_t place : {places_of::kFolder, places_of::kTrash, places_of::kArchive}) {
      if (!(row.menus_differ & place) || !matched[{row.action, place}]) continue;
      const bool seen = differed[{row.action, place}];
      EXPECT_TRUE(seen) << name_of(row) << ": the table says the menus and the catalog differ in "
                        << int(place) << ", but they offer it alike";
    }
  }
}

}  // namespace
}  // namespace files::app
