#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core.h"
#include "line_merge.h"

/// Conflicts and merges over an item's version graph.
namespace workspace_sim::history {

collab_types::FileConflictV1* find_conflict(ItemState& item, const Uuid& conflict_id);

/// The nearest version that both versions descend from (each counts as its own ancestor).
std::optional<Uuid> common_ancestor(const ItemState& item, const Uuid& a, const Uuid& b);

/// The three-way merge of the item's current version with `incoming` over their common
/// ancestor. Unsafe, with the reason, when a content is missing or the edits overlap.
line_merge::MergeResult merge_conflict(WorkspaceCore& core, std::string_view rel,
                                       const ItemState& item, const Uuid& incoming);

/// "user.vask.merge-preflight.<conflict id>": the preflight document of an open conflict.
AttributeValue merge_preflight(WorkspaceCore& core, std::string_view rel, const Uuid& conflict_id);

}  // namespace workspace_sim::history
