/*
 * Builds the automation resources of the file window and their ids: the open folder, its entries,
 * places, remote accounts and their entries, records, retry controls, transfers and templates.
 * Each resource gets ActionSpecs made from its ActionRow and the Facts, through offer_of, which
 * decides whether an action is enabled, disabled or absent. build_listing assembles the whole
 * tree, and lookup_resource answers a single id by trying each kind in a fixed order. Ids are not
 * stored: local ones are hashed from path bytes and remote ones are the hex of the account id and
 * path, so every lookup recomputes them from the current facts.
 */
#include "files_app/action_catalog.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "files_app/action_table.h"
#include "files_app/search_items.h"
#include "i18n/i18n.h"
#include "sys/hex.h"
#include "sys/utf8.h"
#include "vask_ui/automation.h"

namespace files::app {

namespace va = vask_actions;

/// The first 16 bytes of SHA-256 over the concatenated parts, as 32 lower-case hex digits.
std::string digest_hex16(std::initializer_list<std::string_view> parts) {
  // The context is owned by the unique_ptr, so it is freed on every return.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Hashing in memory fails only when allocation does; ids must never silently collide, so
  // that is fatal rather than an empty id.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) std::abort();
  for (std::string_view part : parts) {
    if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) std::abort();
  }
  // SHA-256 yields 32 bytes; only the first 16 are kept, which gives the 32 hex digits.
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size < 16) std::abort();
  return sys::to_hex(std::string_view(reinterpret_cast<const char*>(digest), 16));
}

// When title_is_message is set, row.title is a message key translated through i18n; otherwise it
// is shown as it stands.
std::string action_title(const ActionRow& row) {
  return row.title_is_message ? i18n::t(row.title) : std::string(row.title);
}

namespace {

va::ActionContract unavailable(std::string code, std::string text) {
  va::ActionContract contract;
  contract.availability = va::Availability::unavailable(std::move(code), std::move(text));
  return contract;
}

/// The payload of a row's action on a resource: its command word (with the entry's id), or
/// for an action id of its own the entry's id alone; where the client answers a text input,
/// what precedes the answer.
va::Payload row_payload(const ActionRow& row, const std::string* entry_id) {
  // Three cases. A row without its own target sends its command word, and also the entry id when
  // there is an entry. The folder on such a row gets a null payload. An entry gets its id alone:
  // as a plain string, or as a one-item list when the row asks for input.
  if (row.target.empty()) {
    if (entry_id == nullptr) return va::Payload::string(row.word);
    return va::Payload::strings({row.word, *entry_id});
  }
  if (entry_id == nullptr) return va::Payload::null();
  return row.input.empty() ? va::Payload::string(*entry_id) : va::Payload::strings({*entry_id});
}

/// The spec of an action the facts offer as `offer`, with the traits its row gives it; none
/// where the catalog leaves a disabled action out.
std::optional<va::ActionSpec> offered_spec(const ActionRow& row, Offer offer, std::string name,
                                           std::string title, va::Payload payload) {
  // None always drops the action. A disabled one is dropped only when the row says LeftOut;
  // otherwise it stays in the catalog.
  if (offer == Offer::None) return std::nullopt;
  if (offer == Offer::Disabled && row.catalog_when_disabled == Disabled::LeftOut)
    return std::nullopt;
  std::string target(row.target);
  // Rows without a target of their own go to the shared folder or entry command target, chosen by
  // the row's scope.
  if (target.empty())
    target = row.scope == Scope::Folder ? "files.folder-command" : "files.entry-command";
  va::ActionSpec spec(std::move(name), std::move(title), row.kind, std::move(target),
                      std::move(payload));
  spec.destructive(row.destructive);
  // A background row runs on a worker and returns no result.
  if (row.background) spec.execution(va::Execution::Worker).returns(va::ResultShape::Nothing);
  // An Inactive row stays listed but carries the row's unavailable code and text.
  if (offer == Offer::Disabled && row.catalog_when_disabled == Disabled::Inactive) {
    spec.with_contract(
        unavailable(std::string(row.unavailable_code), std::string(row.unavailable_text)));
  }
  return spec;
}

/// The action of one row on the folder (`entry` null) or an entry, where the facts offer it.
std::optional<va::ActionSpec> row_action(const ActionRow& row, const Facts& facts,
                                         const model::FileEntry* entry) {
  // A row with no name has no action on any resource.
  if (row.name.empty()) return std::nullopt;
  // Only entries get an id; for the folder the id stays empty and a null pointer is passed on.
  const std::string id = entry != nullptr ? entry_resource_id(*entry) : std::string();
  auto spec = offered_spec(row, offer_of(row, facts, entry), std::string(row.name),
                           action_title(row), row_payload(row, entry != nullptr ? &id : nullptr));
  if (spec && !row.input.empty()) {
    std::string label = row.input_is_message ? i18n::t(row.input) : std::string(row.input);
    // For an entry, an empty input_default pre-fills the entry's name, so a rename of "notes.txt"
    // starts from "notes.txt". Otherwise the row's default is used, which may be empty.
    std::string value = entry != nullptr && row.input_default.empty()
                            ? entry->name
                            : std::string(row.input_default);
    spec->with_input(va::TextInput{std::move(label), std::move(value)});
  }
  return spec;
}

/// The action of one thing, where the facts offer its row.
std::optional<va::ActionSpec> thing_action(const ThingAction& thing, const Facts& facts,
                                           const model::FileEntry* entry) {
  if (thing.name.empty()) return std::nullopt;
  // The offer and traits come from the row of the thing's own action; the title falls back to the
  // thing's label when it has none.
  const ActionRow& row = row_of(thing.action);
  return offered_spec(row, offer_of(row, facts, entry), thing.name,
                      thing.title.empty() ? thing.label : thing.title, thing.payload);
}

/// Whether an entry resource of this shape lists the row.
bool listed_in(const ActionRow& row, EntryShape shape) {
  // Both falls through to true, so that row is listed for every shape.
  switch (row.listed) {
    case Listed::InListing:
      return shape == EntryShape::Listing;
    case Listed::OnLookup:
      return shape == EntryShape::Lookup;
    case Listed::Both:
      break;
  }
  return true;
}

/// The row's action on the entry, then the actions of its things (a device to send to, a
/// conflict's resolution).
void add_entry_actions(const ActionRow& row, const Facts& facts, const model::FileEntry& entry,
                       EntryShape shape, va::Resource& resource) {
  if (!listed_in(row, shape)) return;
  if (auto spec = row_action(row, facts, &entry)) resource.with_action(std::move(*spec));
  // Things are considered only when the row is offered in some form for this entry, and each thing
  // is also checked against its own row's listing.
  if (row.things == Things::None || offer_of(row, facts, &entry) == Offer::None) return;
  for (const ThingAction& thing : thing_actions(row.things, facts, &entry)) {
    if (!listed_in(row_of(thing.action), shape)) continue;
    if (auto spec = thing_action(thing, facts, &entry)) resource.with_action(std::move(*spec));
  }
}

// A place has a single Open action, which navigates using the place's id.
va::Resource place_resource(const places::Place& place) {
  std::string id = place_resource_id(place.path);
  va::ActionSpec open("open", "Open", OperationKind::Navigate, "files.open",
                      va::Payload::string(id));
  return va::Resource(std::move(id), "files.place", place.label).with_action(std::move(open));
}

/// A remote file operation: it finishes later on the remote worker.
va::ActionSpec remote_dav(std::string name, std::string title, std::vector<std::string> words,
                          bool enabled, va::ResultShape returns = va::ResultShape::Nothing) {
  // The payload is the given words in order; an account that is switched off keeps the action but
  // marks it unavailable.
  va::ActionSpec spec(std::move(name), std::move(title), OperationKind::Effect, "files.remote-dav",
                      va::Payload::strings(words));
  spec.execution(va::Execution::Worker).returns(returns);
  if (!enabled)
    spec.with_contract(unavailable("account_disabled", "This account is disabled in Settings"));
  return spec;
}

/// An account's panel (its details, how to sign in again), as the table's row says.
va::ActionSpec remote_panel(UserAction action, const std::string& account_id) {
  // The payload is the row's command word followed by the account id.
  const ActionRow& row = row_of(action);
  return va::ActionSpec(std::string(row.name), action_title(row), row.kind, std::string(row.target),
                        va::Payload::strings({row.word, account_id}));
}

va::Resource remote_entry_resource(const remote::RemoteAccount& account,
                                   const remote::RemoteEntry& entry) {
  const std::string& id = account.id;
  va::Resource resource(remote_entry_resource_id(id, entry.path), "files.remote-entry",
                        sys::visible_text(entry.name));
  resource.with_action(remote_dav("download", "Download to this folder",
                                  {"download", id, entry.path}, account.enabled,
                                  va::ResultShape::Json));
  resource.with_action(remote_dav("rename", "Rename", {"rename", id, entry.path}, account.enabled)
                           .with_input(va::TextInput{"New name", entry.name}));
  resource.with_action(
      remote_dav("delete", "Delete remote file", {"delete", id, entry.path}, account.enabled)
          .destructive());
  return resource;
}

/// An account with its actions and the entries of its latest listing; lookup builds only its
/// details action.
va::Resource remote_account_resource(const remote::RemoteAccount& account,
                                     const RemoteFacts& remote, EntryShape shape) {
  va::Resource resource(remote_account_resource_id(account.id), "files.remote-account",
                        account.label);
  resource.with_action(remote_panel(UserAction::RemoteDetails, account.id));
  // Cancel is offered only on the account whose remote operation is running now.
  if (remote.busy && remote.running_account == account.id) {
    const ActionRow& cancel = row_of(UserAction::CancelRemote);
    resource.with_action(va::ActionSpec(std::string(cancel.name), action_title(cancel), cancel.kind,
                                        std::string(cancel.target),
                                        va::Payload::string(account.id)));
  }
  // A lookup stops here, with details and possibly cancel; the other actions and children appear
  // only in the listing.
  if (shape == EntryShape::Lookup) return resource;
  resource.with_action(remote_dav("create-folder", "Create remote folder",
                                  {"create-folder", account.id}, account.enabled)
                           .with_input(va::TextInput{"Folder name", "New Folder"}));
  resource.with_action(
      remote_dav("browse", "Browse remote files", {"browse", account.id}, account.enabled));
  resource.with_action(remote_panel(UserAction::RemoteSignIn, account.id));
  // Children come from the latest listing only when it belongs to this account.
  if (remote.listing && remote.listing->account_id == account.id) {
    for (const remote::RemoteEntry& entry : remote.listing->entries)
      resource.with_child(remote_entry_resource(account, entry));
  }
  return resource;
}

// Each retry control is turned into a resource anew on every call.
std::vector<va::Resource> retry_resources(const Facts& facts) {
  std::vector<va::Resource> out;
  for (const vask_ui::ControlResource& control : facts.retry_controls)
    out.push_back(vask_ui::automation::to_action_resource(control));
  return out;
}

}  // namespace

std::string local_resource_digest(const std::filesystem::path& path) {
  // The domain text ends in a backslash and a zero, not a NUL byte: 30 bytes.
  static constexpr std::string_view kDomain = "vask.files.local-resource.v1\\0";
  static_assert(kDomain.size() == 30);
  const std::string& bytes = path.native();
  // The path's byte count goes into the hash as 8 big-endian bytes, between the domain text and
  // the path bytes.
  std::uint64_t length = bytes.size();
  char big_endian[8];
  // Fills the array from the last slot back, one low byte at a time: a length of 300 (0x12C) gives
  // six zero bytes, then 0x01, then 0x2C.
  for (int i = 7; i >= 0; --i) {
    big_endian[i] = static_cast<char>(length & 0xff);
    length >>= 8;
  }
  return digest_hex16({kDomain, std::string_view(big_endian, 8), bytes});
}

std::string folder_resource_id(const std::filesystem::path& folder) {
  return "files.folder:" + local_resource_digest(folder);
}

std::string entry_resource_id(const model::FileEntry& entry) {
  // An entry with a record id is named after the record; only the others get a digest of their
  // path.
  if (entry.record_id) return "files.record:" + entry.record_id->to_string();
  return "files.entry:" + local_resource_digest(entry.path);
}

std::string place_resource_id(const std::filesystem::path& place) {
  return "files.place:" + local_resource_digest(place);
}

// Hex digits never contain ':', so in remote_entry_resource_id the account part and the path part
// stay apart.
std::string remote_account_resource_id(std::string_view account_id) {
  return "files.remote-account:" + sys::to_hex(account_id);
}

std::string remote_entry_resource_id(std::string_view account_id, std::string_view path) {
  return remote_account_resource_id(account_id) + ":" + sys::to_hex(path);
}

std::string template_resource_id(const std::filesystem::path& template_path) {
  // Unlike local_resource_digest, this hashes only the lossy UTF-8 text of the path, with no
  // domain text and no length.
  return "files.template:" + digest_hex16({sys::lossy_utf8(template_path.native())});
}

va::Resource folder_resource(const Facts& facts) {
  va::Resource folder(folder_resource_id(facts.folder), "files.folder",
                      sys::lossy_utf8(facts.folder.native()));
  for (const ActionRow* row : listed_actions(Scope::Folder)) {
    if (auto action = row_action(*row, facts, nullptr)) folder.with_action(std::move(*action));
  }
  return folder;
}

va::Resource entry_resource(const Facts& facts, const model::FileEntry& entry, EntryShape shape) {
  std::string id = entry_resource_id(entry);
  va::Resource resource(id, entry.record_id ? "files.record" : "files.entry", entry.name);
  const ActionRow& reveal = row_of(UserAction::RevealRecord);
  // Reveal comes first and is added only when enabled, never as a disabled action.
  if (offer_of(reveal, facts, &entry) == Offer::Enabled)
    resource.with_action(reveal_record_action(*entry.record_id, action_title(reveal)));
  for (const ActionRow* row : listed_actions(Scope::Entry))
    add_entry_actions(*row, facts, entry, shape, resource);
  return resource;
}

// Consecutive things that share a resource id are gathered into one resource: ids A, A, B give
// resource A with two actions and resource B with one. A thing whose spec is dropped adds no
// resource.
std::vector<va::Resource> thing_resources(Things things, const Facts& facts) {
  std::vector<va::Resource> out;
  for (const ThingAction& thing : thing_actions(things, facts)) {
    auto spec = thing_action(thing, facts, nullptr);
    if (!spec) continue;
    if (out.empty() || out.back().id != thing.resource.id)
      out.emplace_back(thing.resource.id, thing.resource.kind, thing.resource.label);
    out.back().with_action(std::move(*spec));
  }
  return out;
}

// Children are added in a fixed order: transfers, retry controls, templates, places, accounts,
// then the entries.
va::Resource build_listing(const Facts& facts) {
  va::Resource root = folder_resource(facts);
  for (va::Resource& transfer : thing_resources(Things::NearbyTransfers, facts))
    root.with_child(std::move(transfer));
  for (va::Resource& control : retry_resources(facts))
    root.with_child(std::move(control));
  for (va::Resource& file_template : thing_resources(Things::Templates, facts))
    root.with_child(std::move(file_template));
  for (const places::Place& place : facts.places)
    root.with_child(place_resource(place));
  for (const remote::RemoteAccount& account : facts.remote.accounts)
    root.with_child(remote_account_resource(account, facts.remote, EntryShape::Listing));
  // Only the first kListedEntryLimit entries are listed, but lookup_resource still finds the later
  // ones, because find_entry searches them all.
  std::size_t listed = std::min(facts.entries.size(), kListedEntryLimit);
  for (std::size_t i = 0; i < listed; ++i)
    root.with_child(entry_resource(facts, facts.entries[i], EntryShape::Listing));
  return root;
}

std::optional<std::size_t> find_entry(std::span<const model::FileEntry> entries,
                                      std::string_view id) {
  // Ids are recomputed entry by entry: never cached, so a renamed entry can never answer to
  // its old id.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entry_resource_id(entries[i]) == id) return i;
  }
  return std::nullopt;
}

const places::Place* find_place(const std::vector<places::Place>& places, std::string_view id) {
  for (const places::Place& place : places) {
    if (place_resource_id(place.path) == id) return &place;
  }
  return nullptr;
}

const model::IndexedRecord* find_record(const Facts& facts, std::string_view id) {
  constexpr std::string_view kPrefix = "files.record:";
  // Only ids with the record prefix and a Uuid that parses are looked up; anything else, or having
  // no records, gives null.
  if (facts.records == nullptr || !id.starts_with(kPrefix)) return nullptr;
  auto record_id = collab_types::Uuid::parse(id.substr(kPrefix.size()));
  if (!record_id) return nullptr;
  auto found = facts.records->find(*record_id);
  return found == facts.records->end() ? nullptr : &found->second;
}

std::optional<va::Resource> lookup_resource(const Facts& facts, std::string_view id) {
  // Tries each kind in turn and the first match wins. The folder answers with only its transfers
  // as children.
  if (id == folder_resource_id(facts.folder)) {
    va::Resource folder = folder_resource(facts);
    for (va::Resource& transfer : thing_resources(Things::NearbyTransfers, facts))
      folder.with_child(std::move(transfer));
    return folder;
  }
  if (auto index = find_entry(facts.entries, id)) {
    return entry_resource(facts, facts.entries[*index], EntryShape::Lookup);
  }
  if (const places::Place* place = find_place(facts.places, id)) return place_resource(*place);
  for (const remote::RemoteAccount& account : facts.remote.accounts) {
    if (remote_account_resource_id(account.id) == id) {
      return remote_account_resource(account, facts.remote, EntryShape::Lookup);
    }
  }
  if (auto record = find_record(facts, id)) return record_resource(*record);
  // Retry controls are rebuilt for this call, so the matching one is moved out of the temporary
  // list.
  for (va::Resource& control : retry_resources(facts)) {
    if (control.id == id) return std::move(control);
  }
  return std::nullopt;
}

}  // namespace files::app
