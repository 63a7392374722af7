/*
 * Applies a conflict-resolution control written to a file: the value is parsed strictly, checked
 * against the item and its open conflict, and turned into resolved content according to the chosen
 * strategy. Depending on the strategy the file is left alone, overwritten, merged, or joined by a
 * sibling copy holding the incoming version. Only after the content step succeeds is a
 * ConflictResolution version appended, with every conflicting version as a parent, and the
 * conflict marked resolved. Failures are returned as errno values, and 0 means the conflict was
 * resolved.
 */
#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "controls.h"
#include "history.h"
#include "ids.h"
#include "line_merge.h"
#include "sys/atomic_file.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

using collab_types::ConflictStrategy;

// Size cap checked before any parsing.
constexpr std::size_t kMaxControlBytes = 1024;

// The parsed control: which conflict, how to resolve it, and which of its versions is meant.
struct Resolution {
  Uuid conflict_id;
  ConflictStrategy strategy = ConflictStrategy::KeepCurrent;
  Uuid version_id;
};

// Maps a name to one of the four strategies by the JSON name collab_types gives each; any other
// name is rejected.
std::optional<ConflictStrategy> strategy_named(std::string_view name) {
  for (auto s : {ConflictStrategy::KeepCurrent, ConflictStrategy::UseOther,
                 ConflictStrategy::KeepBoth, ConflictStrategy::Merge}) {
    if (collab_types::to_json_name(s) == name) return s;
  }
  return std::nullopt;
}

// True only for an object whose key set is exactly `keys`: equal sizes plus every listed key
// present rules out extras.
bool has_exactly(const nlohmann::json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object() || object.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(), [&](const char* k) { return object.contains(k); });
}

/// The control document, read strictly: exact keys, a known strategy, UUID ids.
std::optional<Resolution> parse_resolution(std::string_view value) {
  if (value.size() > kMaxControlBytes) return std::nullopt;
  // Parsing with exceptions off yields a discarded value on malformed text instead of throwing.
  auto doc = nlohmann::json::parse(value, nullptr, false);
  if (doc.is_discarded() || !has_exactly(doc, {"schema_version", "operation"})) return std::nullopt;
  const auto& op = doc["operation"];
  // The key checks come first, so the operator[] lookups here only read keys known to exist.
  if (doc["schema_version"] != 1 ||
      !has_exactly(op, {"operation", "conflict_id", "strategy", "version_id"}) ||
      op["operation"] != "resolve_conflict" || !op["conflict_id"].is_string() ||
      !op["strategy"].is_string() || !op["version_id"].is_string())
    return std::nullopt;
  auto conflict = Uuid::parse(op["conflict_id"].get<std::string>());
  auto version = Uuid::parse(op["version_id"].get<std::string>());
  auto strategy = strategy_named(op["strategy"].get<std::string>());
  if (!conflict || !version || !strategy) return std::nullopt;
  return Resolution{*conflict, *strategy, *version};
}

/// A name beside the file for the incoming version kept as a copy: "notes (Grace's
/// desktop).txt", numbered when that name is taken.
std::string sibling_name(WorkspaceCore& core, std::string_view rel, std::string_view label) {
  // Example: rel "docs/notes.txt" with label "Laptop" tries "docs/notes (Laptop).txt", then
  // "docs/notes (Laptop 2).txt", and so on, checking each candidate on disk through core.path_of.
  std::filesystem::path path(rel);
  auto stem = path.stem().string(), extension = path.extension().string();
  auto folder = path.parent_path();
  for (int n = 1;; ++n) {
    auto name =
        stem + " (" + std::string(label) + (n > 1 ? " " + std::to_string(n) : "") + ")" + extension;
    auto candidate = (folder / name).string();
    std::error_code ec;
    if (!std::filesystem::exists(core.path_of(candidate), ec)) return candidate;
  }
}

// Uses the device's label from the people table; an unknown device gets the first 12 hex digits of
// its key's digest_hex.
std::string device_label(const collab_types::PublicKey& device) {
  for (const auto& person : people()) {
    for (const auto& d : person.devices) {
      if (d.key == device) return d.label;
    }
  }
  return digest_hex(device).substr(0, 12);
}

// Writes the incoming version's content to a sibling file and registers that file as an item,
// leaving the conflicted file untouched. Returns ENODATA when the content is not stored, EIO when
// the write or registration fails, and 0 on success.
int keep_both(WorkspaceCore& core, std::string_view rel, const Version& incoming) {
  auto content = core.version_content(incoming);
  if (!content) return ENODATA;
  auto copy = sibling_name(core, rel, device_label(incoming.actor.device));
  if (!sys::write_file_atomically(core.path_of(copy), *content, {.mode = 0644})) return EIO;
  auto* item = core.ensure(copy);
  if (!item) return EIO;
  item->replicas.reset();
  return 0;
}

/// The resolved content, or an error number. Writes the file for UseOther and Merge.
std::expected<std::optional<std::string>, int> resolved_content(WorkspaceCore& core,
                                                                std::string_view rel,
                                                                ItemState& item,
                                                                const Resolution& r) {
  // The named version must exist for every strategy, KeepCurrent included.
  const Version* incoming = core.find_version(item, r.version_id);
  if (!incoming) return std::unexpected(ENODATA);
  std::optional<std::string> content;
  switch (r.strategy) {
    case ConflictStrategy::KeepCurrent:
      break;
    case ConflictStrategy::KeepBoth:
      if (int refused = keep_both(core, rel, *incoming); refused != 0)
        return std::unexpected(refused);
      break;
    case ConflictStrategy::UseOther:
      content = core.version_content(*incoming);
      if (!content) return std::unexpected(ENODATA);
      break;
    case ConflictStrategy::Merge: {
      auto merged = history::merge_conflict(core, rel, item, r.version_id);
      // A merge that is unsafe, for example because edits overlap, refuses with EBUSY and writes
      // nothing.
      if (!merged.safe) return std::unexpected(EBUSY);
      content = merged.merged;
      break;
    }
  }
  // For UseOther and Merge the new content goes to disk; a failed write returns its error before
  // any version is appended.
  if (content) {
    if (auto written = core.replace_content(rel, item, *content); !written)
      return std::unexpected(written.error());
  } else {
    // KeepCurrent and KeepBoth record the file's present content, which may come back empty and is
    // passed on as it is.
    content = core.current_content(rel);
  }
  return content;
}

}  // namespace

// Checks run in order: file exists and is not a directory, value parses (EINVAL), the
// refuse_controls option, conflict exists (ENOENT), conflict still open (EALREADY), version
// belongs to the conflict (EINVAL). Because the option is checked after parsing, a malformed value
// reports EINVAL even while controls are refused.
int controls::history(WorkspaceCore& core, std::string_view rel, std::string_view value) {
  auto* item = core.ensure(rel);
  if (!item) return ENOENT;
  if (item->is_dir) return EISDIR;
  auto resolution = parse_resolution(value);
  if (!resolution) return EINVAL;
  if (core.options.refuse_controls != 0) return core.options.refuse_controls;
  auto* conflict = history::find_conflict(*item, resolution->conflict_id);
  if (!conflict) return ENOENT;
  if (conflict->status != collab_types::ConflictStatus::Open) return EALREADY;
  const auto& versions = conflict->versions;
  if (std::find(versions.begin(), versions.end(), resolution->version_id) == versions.end())
    return EINVAL;
  auto content = resolved_content(core, rel, *item, *resolution);
  if (!content) return content.error();
  // The new version's parents are all versions in the conflict, so it descends from every side.
  auto parents = conflict->versions;
  auto& made =
      core.append_version(*item, *content, local_actor(),
                          {collab_types::FileProvenance::Kind::ConflictResolution, {}}, parents);
  // Marked resolved only after content and version succeed; any earlier failure leaves the
  // conflict open and retryable.
  conflict->status = collab_types::ConflictStatus::Resolved;
  conflict->resolution =
      collab_types::ConflictResolution{resolution->strategy, made.id, local_actor(), core.now()};
  return 0;
}

}  // namespace workspace_sim
