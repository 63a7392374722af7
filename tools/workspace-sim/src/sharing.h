#pragma once

#include <string_view>

#include "core.h"
#include "workspace_sim/share_messages.h"

/// Grants: the share service's requests answered against the items' records (which the share
/// projection then publishes), and the admission of shared-file links.
namespace workspace_sim::sharing {

ShareResponse handle(WorkspaceCore& core, const ShareRequest& request);
LinkAnswer admit(WorkspaceCore& core, std::string_view link);
std::string link_text(const Uuid& grant_id);

}  // namespace workspace_sim::sharing
