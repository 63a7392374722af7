#pragma once

#include <sys/types.h>

#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace workspace_sim {

/// A service descriptor a started program inherits, named as runtime_portal reads it.
struct InheritedService {
  std::string name;  // "vask-fs", "nearby", …
  int fd = -1;
};

/// Starts `argv` (searched in PATH) with each service's descriptor inherited at its own number
/// and named in VASK_SERVICE_FD_<NAME>, and with `environment` added to this process's (an
/// entry replaces a variable of the same name). The program keeps this process's standard
/// input and starts with no signal blocked, whatever this process blocks. Returns the child's
/// process id.
std::expected<pid_t, std::string> spawn_with_services(
    const std::vector<std::string>& argv, const std::vector<InheritedService>& services,
    const std::vector<std::pair<std::string, std::string>>& environment);

}  // namespace workspace_sim
