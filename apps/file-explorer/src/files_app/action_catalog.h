#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files_app/action_table.h"
#include "files_app/facts.h"
#include "identity/key_names.h"
#include "model/file_entry.h"
#include "model/record_index_reader.h"
#include "places_sidebar/places.h"
#include "runtime_collab/nearby.h"
#include "vask_actions/resource.h"
#include "vask_ui/widget.h"

/// What the window publishes to automation and assistive clients: the current folder as one
/// resource whose children are the retry button, the templates, the places and the entries,
/// each with the actions a client may send back. Everything is built afresh from the window's
/// state on every call; ids are derived from paths and record ids so that they stay the same
/// across reloads and restarts.
namespace files::app {

using vask_actions::OperationKind;

/// The listing carries at most this many entry resources; lookup still finds every entry.
inline constexpr std::size_t kListedEntryLimit = 128;

/// The first 16 bytes of SHA-256 over the concatenated parts, as 32 lower-case hex digits.
std::string digest_hex16(std::initializer_list<std::string_view> parts);
/// The title of a row's action: its message, or its fixed English text.
std::string action_title(const ActionRow& row);

/// The 32 lower-case hex digits that identify a local path in resource ids. Folders, entries
/// and places share it, so a place and an entry with the same path share the digest part.
std::string local_resource_digest(const std::filesystem::path& path);

std::string folder_resource_id(const std::filesystem::path& folder);
/// "files.record:" + the record id when the entry has one, else "files.entry:" + the digest.
std::string entry_resource_id(const model::FileEntry& entry);
std::string place_resource_id(const std::filesystem::path& place);
/// "files.template:" + the first 16 bytes of SHA-256 over the path's text (lossy UTF-8).
std::string template_resource_id(const std::filesystem::path& template_path);
/// "files.remote-account:" + the account id's bytes in lower-case hex.
std::string remote_account_resource_id(std::string_view account_id);
/// The account's resource id + ":" + the entry's path (relative to the account's root) in hex.
std::string remote_entry_resource_id(std::string_view account_id, std::string_view path);

/// How an entry resource is built: the listing offers the archive commands, lookup offers
/// sending to nearby devices instead.
enum class EntryShape { Listing, Lookup };

/// The whole listing: the current folder with everything else as its children.
vask_actions::Resource build_listing(const Facts& facts);
/// Only the resource with that id, or nullopt when the id names nothing the window shows.
std::optional<vask_actions::Resource> lookup_resource(const Facts& facts, std::string_view id);

/// The current folder with its actions (lookup adds the nearby transfers as its children).
vask_actions::Resource folder_resource(const Facts& facts);
/// An entry with its actions; one built by lookup outside the Trash offers sending it to each
/// nearby device that is online.
vask_actions::Resource entry_resource(const Facts& facts, const model::FileEntry& entry,
                                      EntryShape shape);
/// The resources of a provider's things that have resources of their own (templates, nearby
/// transfers), each with the actions the facts offer; none for a thing that offers nothing.
std::vector<vask_actions::Resource> thing_resources(Things things, const Facts& facts);

/// The index of the entry whose resource id is `id`, or nullopt.
std::optional<std::size_t> find_entry(std::span<const model::FileEntry> entries,
                                      std::string_view id);
/// The place whose resource id is `id`, or nullptr.
const places::Place* find_place(const std::vector<places::Place>& places, std::string_view id);
/// The indexed record whose resource id ("files.record:" + id) is `id`, or nullptr.
const model::IndexedRecord* find_record(const Facts& facts, std::string_view id);

}  // namespace files::app
