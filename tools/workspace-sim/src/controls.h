#pragma once

#include <string_view>

#include "core.h"

/// The control attributes the program writes and the filesystem acts on inside the write.
/// Each returns 0 when the request was carried out or the error number that refuses it.
namespace workspace_sim::controls {

/// "user.vask.pin": "pinned" or "automatic".
int pin(WorkspaceCore& core, std::string_view rel, std::string_view value);
/// "user.vask.availability-control": "evict", "evict-destructive" or "retry".
int availability(WorkspaceCore& core, std::string_view rel, std::string_view value);
/// "user.vask.history-control": a conflict resolution document.
int history(WorkspaceCore& core, std::string_view rel, std::string_view value);

}  // namespace workspace_sim::controls
