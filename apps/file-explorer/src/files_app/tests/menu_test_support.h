/*
 * Helpers shared by the menu tests: they build file entries, availability and history projections,
 * keys and known persons from a few arguments, and turn a built menu into rows of label and
 * command text that compare with `==` and print readably on failure. `describe` renders one
 * explorer command as its name plus at most one payload, picked by which fields the command type
 * has; `rows` applies it to each top-level entry, while `leaves` flattens submenus for tests that
 * need every choosable entry. `ScratchFolder` gives the window tests real files to list.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "collab_types/history_projection.h"
#include "command/explorer_command.h"
#include "files_app/menus.h"
#include "identity/identity_directory.h"
#include "model/file_entry.h"
#include "temp_folder.h"

/// Entries and menus written the way the tests compare them, and a scratch folder.
namespace files::app::test_support {

/// A temporary folder whose files hold their own names.
class ScratchFolder : public files::testing::TempFolder {
 public:
  // Passes the name as both file name and contents, so each file holds its own name.
  void file(const std::string& name) const { TempFolder::file(name, name); }
};

// Gives the payload text for a sort key; `Modified` is written "date", which is what expectations
// such as "SetSortKey(date)" rely on.
inline std::string sort_key_text(model::SortKey key) {
  switch (key) {
    case model::SortKey::Name:
      return "name";
    case model::SortKey::Size:
      return "size";
    case model::SortKey::Modified:
      return "date";
    case model::SortKey::Type:
      return "type";
  }
  // Reached only for a value outside the four enumerators the switch handles.
  return "?";
}

/// A command as "Name(payload)", e.g. "OpenEntry(/a/b)" or "SetSortKey(date)".
inline std::string describe(const command::ExplorerCommand& c) {
  // Starts from the command's name; the visitor below appends at most one parenthesised payload,
  // and commands matching no branch stay bare, e.g. "NewFolder".
  std::string out(command::command_name(c));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The branches are tried in order at compile time, so a command type with a `path` member
        // is described by that path even if it has other fields; routing it through
        // `std::filesystem::path` gives its string form whether it is stored as a path or as text.
        if constexpr (requires { v.path; }) {
          out += "(" + std::filesystem::path(v.path).string() + ")";
        } else if constexpr (requires { v.archive; }) {
          out += "(" + v.archive.string() + ")";
        } else if constexpr (requires { v.template_path; }) {
          out += "(" + v.template_path.string() + ")";
        } else if constexpr (std::is_same_v<T, command::SetSortKey>) {
          // Goes through `sort_key_text`, so `SetSortKey{Modified}` becomes "SetSortKey(date)".
          out += "(" + sort_key_text(v.key) + ")";
        } else if constexpr (std::is_same_v<T, command::SetSortDirection>) {
          out += v.order == model::SortOrder::Ascending ? "(ascending)" : "(descending)";
        } else if constexpr (std::is_same_v<T, command::SetViewMode>) {
          out += v.mode == model::ViewMode::List ? "(list)" : "(grid)";
        } else if constexpr (requires { v.paths; }) {
          out += "(";
          for (std::size_t i = 0; i < v.paths.size(); ++i)
            out += (i ? ", " : "") + v.paths[i].string();
          out += ")";
        }
      },
      c);
  return out;
}

/// One menu entry: its label and its command ("" for none).
struct Row {
  std::string label;
  // Empty means the entry has no command; with an empty label too, the row stands for a separator.
  std::string command;
  // The defaulted equality lets `EXPECT_EQ` compare whole vectors of rows.
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    // Separators print as "---", so a failure message shows where the menu's sections break.
    if (r.label.empty() && r.command.empty()) return os << "---";
    return os << "\"" << r.label << "\" → " << (r.command.empty() ? "(inactive)" : r.command);
  }
};

// Only the top-level entries become rows; a submenu's own entries are not expanded.
inline std::vector<Row> rows(const Menu& menu) {
  std::vector<Row> out;
  for (const MenuEntry& e : menu)
    out.push_back({e.label, e.command ? describe(*e.command) : ""});
  return out;
}

/// Every entry that is no submenu, submenus' entries in their place, depth first.
inline std::vector<const MenuEntry*> leaves(const Menu& menu) {
  std::vector<const MenuEntry*> out;
  for (const MenuEntry& e : menu) {
    // An entry with children is replaced by its leaves in place, recursively, so the submenu entry
    // itself never appears in the result.
    if (e.children.empty()) {
      out.push_back(&e);
      continue;
    }
    for (const MenuEntry* inner : leaves(e.children))
      out.push_back(inner);
  }
  return out;
}
/// The entries point into the menu: a temporary one would be gone before they are read.
std::vector<const MenuEntry*> leaves(Menu&&) = delete;

/// The submenu entry with this label; nullptr when the menu has none.
inline const MenuEntry* submenu(const Menu& menu, std::string_view label) {
  for (const MenuEntry& e : menu) {
    // Only entries with children match, so a plain entry with the same label is skipped; the first
    // match wins.
    if (!e.children.empty() && e.label == label) return &e;
  }
  return nullptr;
}

inline model::FileEntry file_entry(const std::filesystem::path& path) {
  model::FileEntry e;
  e.path = path;
  // The name is the last path component, e.g. "Photos" for "/home/u/Photos".
  e.name = path.filename().string();
  return e;
}

inline model::FileEntry folder_entry(const std::filesystem::path& path) {
  model::FileEntry e = file_entry(path);
  e.is_dir = true;
  return e;
}

inline model::FileEntry with_availability(
    model::FileEntry entry, collab_types::OfflinePolicy policy, bool inherited = false,
    collab_types::Residency residency = collab_types::ResidencyResident{10},
    collab_types::TransferPhase phase = collab_types::TransferPhase::Idle) {
  collab_types::AvailabilityProjection a;
  a.schema_version = 1;
  // The record id is derived from the name, e.g. "r-a.txt", so entries with different names get
  // different ids.
  a.record_id = "r-" + entry.name;
  a.residency = residency;
  a.transfer.phase = phase;
  a.policy = policy;
  a.policy_inherited = inherited;
  a.replicas = collab_types::ReplicasUnknown{};
  entry.availability = a;
  return entry;
}

inline collab_types::PublicKey key(std::uint8_t first) {
  collab_types::PublicKey k{};
  for (std::size_t i = 0; i < k.size(); ++i)
    k[i] = static_cast<std::uint8_t>(first + i);
  return k;
}

/// A person whose devices carry these labels.
inline identity::KnownPerson person(std::string name, std::uint8_t seed,
                                    std::vector<std::string> devices) {
  identity::KnownPerson p{std::move(name), {}, key(seed)};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    identity::CertifiedDevice d;
    d.label = devices[i];
    // Device keys start from `seed + 100`, so with a seed of 1 the person's key begins at 1 and
    // its first device's key at 101, keeping them apart.
    d.key = key(static_cast<std::uint8_t>(seed + 100 + i));
    d.issued_at_ns = 1'700'000'000'000'000'000;
    p.devices.push_back(std::move(d));
  }
  return p;
}

/// Two versions of `record`, ours with content 1 and theirs with content 2, in one open
/// `conflict`.
inline collab_types::HistoryProjection conflict_history(const collab_types::Uuid& record,
                                                        const collab_types::Uuid& conflict) {
  // Both version ids are fixed, so every history built here shares them; only the record and
  // conflict ids vary.
  const auto ours = *collab_types::Uuid::parse("aaaaaaaa-0000-4000-8000-000000000001");
  const auto theirs = *collab_types::Uuid::parse("bbbbbbbb-0000-4000-8000-000000000002");
  collab_types::HistoryProjection history;
  history.schema_version = 1;
  history.record_id = record.to_string();
  history.total_versions = 2;
  history.heads = {ours.to_string(), theirs.to_string()};
  for (const auto& [id, content] : {std::pair{ours, 1}, std::pair{theirs, 2}}) {
    collab_types::HistoryVersion version;
    version.id = id.to_string();
    version.record_id = history.record_id;
    // The second actor key is `key(41)` for ours and `key(42)` for theirs, so the two versions
    // have different actors.
    version.actor = {key(3), key(static_cast<std::uint8_t>(40 + content))};
    // Every byte of the hash is the version's content number: all 1s for ours, all 2s for theirs.
    version.content_hash.emplace().fill(static_cast<std::uint8_t>(content));
    history.versions.push_back(version);
  }
  // One conflict on `record` naming both versions, so callers see a single open conflict.
  history.conflicts.push_back({conflict, record, {ours, theirs}});
  return history;
}

}  // namespace files::app::test_support
