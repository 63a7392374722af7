#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "workspace_sim/workspace.h"
#include "workspace_sim/workspace_services.h"

namespace workspace_sim {

struct ScenarioInfo {
  std::string name;
  std::string description;
};

/// Every scenario, in the order `--help` lists them.
const std::vector<ScenarioInfo>& scenarios();

/// Applies a scenario's fault modes to the options (before the workspace opens). Unknown
/// names are refused.
std::expected<void, std::string> configure_scenario(std::string_view name, Options& options);
/// Whether one of the scenarios has the nearby runtime start with offers waiting.
NearbyOffers nearby_offers_of(const std::vector<std::string>& names);
/// Writes a scenario's content into the workspace, unless it is there from an earlier run.
std::expected<void, std::string> populate_scenario(std::string_view name, Workspace& workspace);

/// The items scenarios make, for tests and the demo to name.
namespace scenario_items {
inline constexpr const char* kConflictNotes = "Notes/meeting-notes.txt";
inline constexpr const char* kOverlapNotes = "Notes/overlapping-notes.txt";
inline constexpr const char* kOnlineImage = "Photos/harbour.png";
inline constexpr const char* kSlowVideo = "Videos/launch-film.mp4";
}  // namespace scenario_items

}  // namespace workspace_sim
