#include "workspace_sim/launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "runtime_portal/runtime_portal.h"
#include "sys/system_error.h"

extern char** environ;

namespace workspace_sim {
namespace {

std::vector<std::string> child_environment(
    const std::vector<InheritedService>& services,
    const std::vector<std::pair<std::string, std::string>>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& s : services) {
    env[runtime_portal::service_fd_variable(s.name)] = std::to_string(s.fd);
  }
  for (const auto& [name, value] : extra)
    env[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : env)
    out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts)
    out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::expected<pid_t, std::string> spawn_with_services(
    const std::vector<std::string>& argv, const std::vector<InheritedService>& services,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  if (argv.empty()) return std::unexpected(std::string("no program to start"));
  std::vector<std::string> args = argv;
  std::vector<std::string> env = child_environment(services, environment);
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<char*> env_ptrs = pointers(env);
  const pid_t pid = ::fork();
  if (pid < 0) return std::unexpected("fork: " + sys::system_error_text(errno));
  if (pid == 0) {
    for (const auto& s : services)
      ::fcntl(s.fd, F_SETFD, 0);
    ::execvpe(arg_ptrs[0], arg_ptrs.data(), env_ptrs.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace workspace_sim
