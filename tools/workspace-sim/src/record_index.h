#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core.h"

/// The record index on the workspace root: every record below the root with its path, as
/// the v3 manifest and pages, the v2 manifest and pages, or the single v1 document.
namespace workspace_sim::record_index {

/// The index attribute `name` of the root; none when it is not an index name.
std::optional<AttributeValue> read(WorkspaceCore& core, std::string_view name);
/// The manifest or document names the root lists.
std::vector<std::string> names(WorkspaceCore& core);

}  // namespace workspace_sim::record_index
