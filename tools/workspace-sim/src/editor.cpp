/*
 * Builds workspace state directly for scenarios and tests, working through WorkspaceCore under the
 * workspace's lock. Files and folders are written into the backing folder and then given records;
 * edits made elsewhere become versions; a conflict is assembled from a local edit plus a second
 * version that exists only in the history. Any failure to write or to find an item aborts the
 * process, so a script never continues on a state it did not set up.
 */
#include "editor.h"

#include <cstdio>
#include <cstdlib>

#include "ids.h"
#include "sys/atomic_file.h"
#include "workspace_sim/people.h"

namespace workspace_sim {

ItemState& Editor::folder(std::string_view rel) {
  std::error_code ec;
  // A failure to create the folder is ignored here; item() then aborts because no folder exists.
  std::filesystem::create_directories(core_.path_of(rel), ec);
  return item(rel);
}

ItemState& Editor::file(std::string_view rel, std::string_view content) {
  auto path = core_.path_of(rel);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // A file that already has a record is rewritten in place and gains an Edit version whose parent
  // is its current version, keeping the history linear.
  if (auto* known = core_.find(rel); known && !known->is_dir) {
    if (auto written = core_.replace_content(rel, *known, content); !written) std::abort();
    core_.append_version(
        *known, std::string(content), local_actor(), {collab_types::FileProvenance::Kind::Edit, {}},
        known->current_version ? std::vector{*known->current_version} : std::vector<Uuid>{});
    return *known;
  }
  // A new file is written whole and then recorded; ensure gives it its first version from the file
  // itself.
  if (auto written = sys::write_file_atomically(path, content, {.mode = 0644}); !written) {
    std::fprintf(stderr, "workspace-sim: %s\n", sys::describe(written.error()).c_str());
    std::abort();
  }
  return item(rel);
}

ItemState& Editor::item(std::string_view rel) {
  // Every ancestor gets a record too, walking from the nearest parent up to the root.
  for (auto parent = parent_of(rel); parent; parent = parent_of(*parent))
    core_.ensure(*parent);
  auto* item = core_.ensure(rel);
  if (!item) {
    std::fprintf(stderr, "workspace-sim: no item %.*s\n", static_cast<int>(rel.size()), rel.data());
    std::abort();
  }
  return *item;
}

Digest Editor::blob(std::string_view bytes) {
  auto digest = core_.store.put_blob(bytes);
  if (!digest) std::abort();
  return *digest;
}

Version& Editor::remote_edit(std::string_view rel, std::string_view content,
                             const HistoryActor& actor) {
  auto& state = item(rel);
  // The parent is taken before the write so the new version follows the one that was current.
  auto parents = state.current_version ? std::vector{*state.current_version} : std::vector<Uuid>{};
  if (!core_.replace_content(rel, state, content)) std::abort();
  return core_.append_version(state, std::string(content), actor,
                              {collab_types::FileProvenance::Kind::Edit, {}}, parents);
}

Uuid Editor::conflict(std::string_view rel, std::string_view base, std::string_view current,
                      std::string_view incoming, const HistoryActor& incoming_actor) {
  // The base is written first, then edited locally, so mine is a child of base and the file holds
  // current.
  auto& state = file(rel, base);
  auto base_id = *state.current_version;
  auto& mine = remote_edit(rel, current, local_actor());
  auto mine_id = mine.id;
  // The incoming version arrived from the other device: in the history, not in the file.
  Version theirs;
  theirs.id = random_uuid();
  theirs.parents = {base_id};
  theirs.actor = incoming_actor;
  theirs.timestamp_ms = core_.now();
  // The incoming content goes only into the blob store; the file on disk keeps the local edit.
  theirs.content = blob(incoming);
  theirs.metadata_hash = sha256("metadata " + theirs.id.to_string());
  theirs.provenance = {collab_types::FileProvenance::Kind::Edit, {}};
  state.versions.push_back(theirs);
  // Both edits become heads, while current_version stays at the local edit written to the file.
  state.heads = {mine_id, theirs.id};
  collab_types::FileConflictV1 conflict{random_uuid(),
                                        state.record_id,
                                        {mine_id, theirs.id},
                                        collab_types::ConflictStatus::Open,
                                        std::nullopt};
  state.conflicts.push_back(conflict);
  return conflict.id;
}

Grant& Editor::grant(std::string_view rel, std::optional<PublicKey> person,
                     collab_types::SharePermission permission,
                     std::optional<std::uint64_t> expires_at_ms) {
  auto& state = item(rel);
  // The grant gets a fresh id and a zero/false/empty tail; the returned reference lives inside
  // grants.
  state.grants.push_back(Grant{random_uuid(), person, permission, expires_at_ms, false, 0, {}});
  return state.grants.back();
}

}  // namespace workspace_sim
