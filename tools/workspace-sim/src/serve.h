#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "workspace_sim/workspace.h"
#include "workspace_sim/workspace_services.h"

namespace workspace_sim {

struct ServeConfig {
  std::filesystem::path backing;
  std::filesystem::path mount;
  std::vector<std::string> scenarios;
  RecordIndexMode record_index = RecordIndexMode::V3;
  ServiceFaults faults;
  /// A program started on the mounted workspace (with the workspace roots, the service
  /// descriptors and the identity file in its environment); serving ends when it exits.
  std::vector<std::string> command;
};

/// Mounts the workspace, starts the services and serves until SIGINT or SIGTERM (or until the
/// command exits), then stops everything and unmounts. Returns the exit status.
int serve(const ServeConfig& config);

}  // namespace workspace_sim
