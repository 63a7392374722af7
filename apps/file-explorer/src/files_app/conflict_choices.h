#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "collab_types/history_control.h"
#include "files_app/action_table.h"

/// What a file's open conflicts let the user do, as the provider of the ResolveConflict row,
/// which the context menu, the semantic catalog and the dispatcher all read: keep the current
/// version, then for each other version use it, review a merge with it (plain text only) and
/// keep both. Each choice is named by the short conflict id and the other version's author: the
/// person and their device when the identity directory knows the person, else the device's
/// label or fingerprint. The catalog lists every choice but the merge review, which needs the
/// person to read it: "files.resolve-conflict" with [entry id, conflict id, strategy, version
/// id], finished later by the resolution's worker.
namespace files::app {

/// The choices of the entry's open conflicts, in menu order; none without a history and a
/// content hash.
std::vector<ThingAction> conflict_actions(const Facts& facts, const model::FileEntry* entry);

/// The strategy a resolving action writes; none for the merge review, which resolves nothing
/// by itself.
std::optional<collab_types::ConflictStrategy> strategy_of(UserAction action);

/// The choice of the entry that resolves `conflict` with `strategy` and `version`, or none when
/// the entry does not offer it (any more).
std::optional<ThingAction> find_resolution(const Facts& facts, const model::FileEntry& entry,
                                           std::string_view conflict, std::string_view strategy,
                                           std::string_view version);

}  // namespace files::app
