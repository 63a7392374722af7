/*
 * Turns a service name into a variable name: a fixed prefix, letters upper-cased, digits kept, and
 * every other character an underscore.
 */
#include "workspace_sim/services.h"

namespace workspace_sim {

std::string service_fd_variable(std::string_view name) {
  std::string out = "VASK_SERVICE_FD_";
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    bool keep = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    out.push_back(keep ? c : '_');
  }
  return out;
}

}  // namespace workspace_sim
