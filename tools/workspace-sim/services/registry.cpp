// The services `workspace-sim serve` starts and the identity file writer. Each service adds
// its entry here.

#include "workspace_sim/services.h"

namespace workspace_sim {

std::vector<ServiceEntry> available_services() {
  return {};
}

std::optional<std::expected<std::filesystem::path, std::string>> write_identity_file(
    const std::filesystem::path&) {
  return std::nullopt;
}

}  // namespace workspace_sim
