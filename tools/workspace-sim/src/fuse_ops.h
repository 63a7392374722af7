#pragma once

#define FUSE_USE_VERSION 31
#include <fuse.h>

namespace workspace_sim {

class Workspace;

/// The FUSE operations: ordinary operations pass through to the backing folder (the
/// simulator's own folder in it stays invisible), the workspace's attributes are answered by
/// the workspace, and the workspace hears of every change. `fuse_new` gets the workspace as
/// private data.
const fuse_operations& fuse_ops();

}  // namespace workspace_sim
