#include "files_app/action_catalog.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "fileops/templates.h"
#include "files_app/action_table.h"
#include "files_app/availability.h"
#include "files_app/conflict_choices.h"
#include "files_app/nearby_catalog.h"
#include "files_app/search_items.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"
#include "sys/utf8.h"
#include "vask_ui/automation.h"

namespace files::app {

namespace va = vask_actions;

namespace {

std::string hex_of(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0xf]);
  }
  return out;
}

}  // namespace

/// The first 16 bytes of SHA-256 over the concatenated parts, as 32 lower-case hex digits.
std::string digest_hex16(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Hashing in memory fails only when allocation does; ids must never silently collide, so
  // that is fatal rather than an empty id.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) std::abort();
  for (std::string_view part : parts) {
    if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) std::abort();
  }
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size < 16) std::abort();
  return hex_of(std::string_view(reinterpret_cast<const char*>(digest), 16));
}

std::string action_title(const ActionRow& row) {
  return row.title_is_message ? i18n::t(row.title) : std::string(row.title);
}

namespace {

va::ActionContract unavailable(std::string code, std::string text) {
  va::ActionContract contract;
  contract.availability = va::Availability::unavailable(std::move(code), std::move(text));
  return contract;
}

std::string title(std::string_view message_id) {
  return i18n::t(message_id);
}

/// The action of a row as "files.folder-command" or "files.entry-command" with its word.
va::ActionSpec word_action(const ActionRow& row, va::Payload payload) {
  const char* target = row.scope == Scope::Folder ? "files.folder-command" : "files.entry-command";
  return va::ActionSpec(std::string(row.name), action_title(row), row.kind, target,
                        std::move(payload))
      .destructive(row.destructive);
}

/// An entry's action of one row: its entry command word, or an action id of its own.
va::ActionSpec entry_command(const ActionRow& row, const std::string& entry_id) {
  if (row.target.empty()) return word_action(row, va::Payload::strings({row.word, entry_id}));
  va::ActionSpec spec(std::string(row.name), action_title(row), row.kind, std::string(row.target),
                      va::Payload::string(entry_id));
  if (row.background) spec.execution(va::Execution::Worker).returns(va::ResultShape::Nothing);
  return spec;
}

/// Whether the entry offers the command of `action`, where its projections decide.
bool availability_offered(UserAction action, const model::FileEntry& entry) {
  switch (action) {
    case UserAction::Availability:
      return entry.availability.has_value();
    case UserAction::KeepOffline:
      return keep_offline_eligible(entry);
    case UserAction::AutomaticStorage:
      return automatic_storage_eligible(entry);
    case UserAction::FreeLocalSpace:
      return free_local_space_eligible(entry);
    case UserAction::RetryTransfer:
      return retry_download_eligible(entry);
    case UserAction::VersionHistory:
      // Only a file with a version history has one to show.
      return entry.history.has_value();
    default:
      return true;
  }
}

/// Whether an entry resource of this shape, in or outside the Trash, lists the command.
bool entry_offers(const ActionRow& row, const model::FileEntry& entry, bool in_trash,
                  EntryShape shape) {
  if (row.where == Where::InTrash && !in_trash) return false;
  if (row.where == Where::OutsideTrash && in_trash) return false;
  // Archive commands belong to the listing only; extracting, to archives.
  if (row.action == UserAction::Compress || row.action == UserAction::Extract) {
    if (shape == EntryShape::Lookup) return false;
    if (row.action == UserAction::Extract && !model::is_supported_archive(entry.path)) return false;
  }
  // A one-time link shares the entry's record.
  if (row.action == UserAction::ShareLink && !entry.record_id) return false;
  return availability_offered(row.action, entry);
}

va::Resource template_resource(const std::filesystem::path& path, bool can_create) {
  std::string id = template_resource_id(path);
  std::string label = fileops::template_label(path);
  va::ActionSpec create("create", label, OperationKind::Effect, "files.new-from-template",
                        va::Payload::string(id));
  if (!can_create) {
    create.with_contract(
        unavailable("location_unavailable", "The current location cannot contain a new file"));
  }
  return va::Resource(id, "files.template", std::move(label)).with_action(std::move(create));
}

va::Resource place_resource(const places::Place& place) {
  std::string id = place_resource_id(place.path);
  va::ActionSpec open("open", "Open", OperationKind::Navigate, "files.open",
                      va::Payload::string(id));
  return va::Resource(std::move(id), "files.place", place.label).with_action(std::move(open));
}

/// A remote file operation: it finishes later on the remote worker.
va::ActionSpec remote_dav(std::string name, std::string title, std::vector<std::string> words,
                          bool enabled, va::ResultShape returns = va::ResultShape::Nothing) {
  va::ActionSpec spec(std::move(name), std::move(title), OperationKind::Effect, "files.remote-dav",
                      va::Payload::strings(words));
  spec.execution(va::Execution::Worker).returns(returns);
  if (!enabled)
    spec.with_contract(unavailable("account_disabled", "This account is disabled in Settings"));
  return spec;
}

va::ActionSpec remote_panel(std::string name, std::string title, std::string_view operation,
                            const std::string& account_id) {
  return va::ActionSpec(std::move(name), std::move(title), OperationKind::Navigate,
                        "files.remote-account", va::Payload::strings({operation, account_id}));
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
  resource.with_action(
      remote_panel("open-remote-account", "Show connection details", "details", account.id));
  if (remote.busy && remote.running_account == account.id) {
    const ActionRow& cancel = row_of(UserAction::CancelRemote);
    resource.with_action(va::ActionSpec(std::string(cancel.name), action_title(cancel), cancel.kind,
                                        std::string(cancel.target),
                                        va::Payload::string(account.id)));
  }
  if (shape == EntryShape::Lookup) return resource;
  resource.with_action(remote_dav("create-folder", "Create remote folder",
                                  {"create-folder", account.id}, account.enabled)
                           .with_input(va::TextInput{"Folder name", "New Folder"}));
  resource.with_action(
      remote_dav("browse", "Browse remote files", {"browse", account.id}, account.enabled));
  resource.with_action(
      remote_panel("reauthenticate", "How to sign in again", "reauthenticate", account.id));
  if (remote.listing && remote.listing->account_id == account.id) {
    for (const remote::RemoteEntry& entry : remote.listing->entries)
      resource.with_child(remote_entry_resource(account, entry));
  }
  return resource;
}

std::vector<va::Resource> retry_resources(const Facts& facts) {
  std::vector<va::Resource> out;
  for (const vask_ui::ControlResource& control : facts.retry_controls)
    out.push_back(vask_ui::automation::to_action_resource(control));
  return out;
}

}  // namespace

std::optional<OperationKind> folder_command_kind(std::string_view word) {
  if (auto action = folder_word_action(word)) return row_of(*action).kind;
  return std::nullopt;
}

std::optional<OperationKind> entry_command_kind(std::string_view word) {
  if (auto action = entry_word_action(word)) return row_of(*action).kind;
  // Sending to a nearby device is an entry command the table does not list yet.
  return std::nullopt;
}

std::string local_resource_digest(const std::filesystem::path& path) {
  // The domain text ends in a backslash and a zero, not a NUL byte: 30 bytes.
  static constexpr std::string_view kDomain = "vask.files.local-resource.v1\\0";
  static_assert(kDomain.size() == 30);
  const std::string& bytes = path.native();
  std::uint64_t length = bytes.size();
  char big_endian[8];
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
  if (entry.record_id) return "files.record:" + entry.record_id->to_string();
  return "files.entry:" + local_resource_digest(entry.path);
}

std::string place_resource_id(const std::filesystem::path& place) {
  return "files.place:" + local_resource_digest(place);
}

std::string remote_account_resource_id(std::string_view account_id) {
  return "files.remote-account:" + hex_of(account_id);
}

std::string remote_entry_resource_id(std::string_view account_id, std::string_view path) {
  return remote_account_resource_id(account_id) + ":" + hex_of(path);
}

std::string template_resource_id(const std::filesystem::path& template_path) {
  return "files.template:" + digest_hex16({sys::lossy_utf8(template_path.native())});
}

namespace {

/// The folder's action of one table row with what it depends on: its payload, its text input
/// and whether it is available; nullopt for the rows the folder does not list right now.
std::optional<va::ActionSpec> folder_action(const ActionRow& row, const Facts& facts) {
  auto unavailable_unless = [](va::ActionSpec spec, bool ok, const char* code, const char* text) {
    if (!ok) spec.with_contract(unavailable(code, text));
    return spec;
  };
  const auto payload = va::Payload::string(row.word);
  switch (row.action) {
    case UserAction::Refresh:
      return unavailable_unless(
          va::ActionSpec(std::string(row.name), action_title(row), row.kind, "files.refresh"),
          facts.folder_readable, "location_missing", "The current folder no longer exists");
    case UserAction::AddFavourite:
    case UserAction::RemoveFavourite:
      // One of the two, as the folder is a favourite or not.
      if ((row.action == UserAction::RemoveFavourite) != folder_is_favourite(facts)) return {};
      return unavailable_unless(word_action(row, payload), facts.folder_is_directory,
                                "location_unavailable",
                                "The current location cannot be a favourite");
    case UserAction::NewFolder:
      return unavailable_unless(
          va::ActionSpec(std::string(row.name), action_title(row), row.kind, "files.new-folder")
              .with_input(va::TextInput{"Folder name", "New Folder"}),
          facts.folder_is_directory, "location_unavailable",
          "The current location cannot contain a new folder");
    case UserAction::Paste:
      return unavailable_unless(
          va::ActionSpec(std::string(row.name), action_title(row), row.kind, "files.paste"),
          facts.clipboard_size > 0, "clipboard_empty", "Copy or cut files before pasting");
    case UserAction::UndoTrash:
      if (!facts.trash_undo_available) return {};
      return word_action(row, payload);
    case UserAction::EmptyTrash:
      if (!facts.in_trash) return {};
      return word_action(row, payload);
    default:
      return word_action(row, payload);
  }
}

}  // namespace

va::Resource folder_resource(const Facts& facts) {
  va::Resource folder(folder_resource_id(facts.folder), "files.folder",
                      sys::lossy_utf8(facts.folder.native()));
  for (const ActionRow* row : listed_actions(Scope::Folder)) {
    if (auto action = folder_action(*row, facts)) folder.with_action(std::move(*action));
  }
  return folder;
}

va::Resource entry_resource(const model::FileEntry& entry, bool in_trash, EntryShape shape,
                            const std::vector<runtime_collab::NearbyDevice>* devices,
                            const identity::KeyNames& names) {
  std::string id = entry_resource_id(entry);
  va::Resource resource(id, entry.record_id ? "files.record" : "files.entry", entry.name);
  // A file with a record can be shown where it lives, wherever it was found.
  if (entry.record_id) {
    resource.with_action(reveal_record_action(*entry.record_id, title("files-action-reveal")));
  }
  const ActionRow& open = row_of(UserAction::Open);
  resource.with_action(va::ActionSpec(std::string(open.name), action_title(open), open.kind,
                                      "files.open", va::Payload::string(id)));
  if (!in_trash) {
    const ActionRow& rename = row_of(UserAction::Rename);
    resource.with_action(
        va::ActionSpec(std::string(rename.name), action_title(rename), rename.kind, "files.rename",
                       va::Payload::strings({id}))
            .with_input(va::TextInput{title("files-action-rename-prompt"), entry.name}));
  }
  if (!in_trash && devices != nullptr) {
    resource.with_action(entry_command(row_of(UserAction::SendNearby), id));
    for (va::ActionSpec& send : nearby_send_actions(id, *devices))
      resource.with_action(std::move(send));
  }
  for (const ActionRow* row : listed_actions(Scope::Entry)) {
    if (entry_offers(*row, entry, in_trash, shape)) resource.with_action(entry_command(*row, id));
  }
  if (!in_trash) {
    for (va::ActionSpec& resolve : conflict_actions(entry, id, names))
      resource.with_action(std::move(resolve));
  }
  return resource;
}

va::Resource build_listing(const Facts& facts) {
  va::Resource root = folder_resource(facts);
  for (va::Resource& transfer : nearby_transfer_resources(facts.nearby))
    root.with_child(std::move(transfer));
  for (va::Resource& control : retry_resources(facts))
    root.with_child(std::move(control));
  if (!facts.in_trash && facts.templates_folder_exists) {
    for (const std::filesystem::path& path : facts.templates)
      root.with_child(template_resource(path, facts.folder_is_directory));
  }
  for (const places::Place& place : facts.places)
    root.with_child(place_resource(place));
  for (const remote::RemoteAccount& account : facts.remote.accounts)
    root.with_child(remote_account_resource(account, facts.remote, EntryShape::Listing));
  std::size_t listed = std::min(facts.entries.size(), kListedEntryLimit);
  for (std::size_t i = 0; i < listed; ++i)
    root.with_child(entry_resource(facts.entries[i], facts.in_trash, EntryShape::Listing, nullptr,
                                   identity::KeyNames(facts.people)));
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

const std::filesystem::path* find_template(const std::vector<std::filesystem::path>& templates,
                                           std::string_view id) {
  for (const std::filesystem::path& path : templates) {
    if (template_resource_id(path) == id) return &path;
  }
  return nullptr;
}

const model::IndexedRecord* find_record(const Facts& facts, std::string_view id) {
  constexpr std::string_view kPrefix = "files.record:";
  if (facts.records == nullptr || !id.starts_with(kPrefix)) return nullptr;
  auto record_id = collab_types::Uuid::parse(id.substr(kPrefix.size()));
  if (!record_id) return nullptr;
  auto found = facts.records->find(*record_id);
  return found == facts.records->end() ? nullptr : &found->second;
}

std::optional<va::Resource> lookup_resource(const Facts& facts, std::string_view id) {
  if (id == folder_resource_id(facts.folder)) {
    va::Resource folder = folder_resource(facts);
    for (va::Resource& transfer : nearby_transfer_resources(facts.nearby))
      folder.with_child(std::move(transfer));
    return folder;
  }
  if (auto index = find_entry(facts.entries, id)) {
    return entry_resource(facts.entries[*index], facts.in_trash, EntryShape::Lookup,
                          &facts.nearby.devices, identity::KeyNames(facts.people));
  }
  if (const places::Place* place = find_place(facts.places, id)) return place_resource(*place);
  for (const remote::RemoteAccount& account : facts.remote.accounts) {
    if (remote_account_resource_id(account.id) == id) {
      return remote_account_resource(account, facts.remote, EntryShape::Lookup);
    }
  }
  if (auto record = find_record(facts, id)) return record_resource(*record);
  for (va::Resource& control : retry_resources(facts)) {
    if (control.id == id) return std::move(control);
  }
  return std::nullopt;
}

}  // namespace files::app
