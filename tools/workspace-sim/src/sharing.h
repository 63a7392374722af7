#pragma once

#include <string_view>

#include "collab_messages/received_messages.h"
#include "collab_messages/share_messages.h"
#include "core.h"

/// Grants: the share service's requests answered against the items' records (which the share
/// projection then publishes), and the admission of shared-file links.
namespace workspace_sim::sharing {

collab_messages::ShareResponse handle(WorkspaceCore& core,
                                      const collab_messages::ShareRequest& request);
collab_messages::ReceivedResponse admit(WorkspaceCore& core, std::string_view link);

}  // namespace workspace_sim::sharing
