#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workspace_data.h"

namespace workspace_sim {

/// The saved form of the simulator's data (a private JSON document, not a published one).
std::string encode_state(const WorkspaceData& data);
/// None when the document is not one that `encode_state` wrote.
std::optional<WorkspaceData> decode_state(std::string_view json);

}  // namespace workspace_sim
