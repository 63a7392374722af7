/*
 * Declares the parsed runner configuration that parse_runner_options fills from argv, and the
 * usage text that describes the same flags.
 */
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workspace_sim/fault_mode.h"

namespace workspace_sim {

struct RunnerOptions {
  bool help = false;
  // Unset when --share-socket is not given.
  std::optional<std::filesystem::path> share_socket;
  FaultMode share_fault = FaultMode::None;
  // After parse_runner_options succeeds, this is always a non-empty absolute path.
  std::filesystem::path inbox;
  // Pairs of (link, absolute file path) in command-line order; duplicate links are kept.
  std::vector<std::pair<std::string, std::filesystem::path>> links;
  // Set by --received-pending.
  bool mount_starting = false;
  FaultMode received_fault = FaultMode::None;
  std::optional<std::filesystem::path> nearby_socket;
  std::vector<std::string> nearby_destinations;
  FaultMode nearby_fault = FaultMode::None;
  std::optional<std::filesystem::path> identities;
  // The arguments after "--"; empty when no program was given.
  std::vector<std::string> program;
};

std::expected<RunnerOptions, std::string> parse_runner_options(int argc, char** argv);
std::string runner_usage();

}  // namespace workspace_sim
