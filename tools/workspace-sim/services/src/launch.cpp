/*
 * Starts a program with posix_spawnp so that chosen service descriptors stay open in the child.
 * Each descriptor number is advertised through an environment variable named by
 * runtime_portal::service_fd_variable. The child's environment is this process's environment, with
 * the service variables and the caller's extra pairs layered on top. The spawn actions and
 * attributes live in SpawnSetup, which frees them whether the spawn succeeds or fails.
 */
#include "workspace_sim/launch.h"

#include <signal.h>
#include <spawn.h>

#include <map>

#include "runtime_portal/runtime_portal.h"
#include "sys/system_error.h"

extern char** environ;

namespace workspace_sim {
namespace {

// Later layers win: a service variable replaces an inherited one of the same name, and an extra
// pair replaces both. Inherited entries without '=' are dropped. The result is sorted by name
// because it comes from a std::map.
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

// The pointers point into texts, so texts must outlive their use and must not be resized. The
// trailing nullptr ends the list as the exec family expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts)
    out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

/// The spawn attributes and descriptor actions, released however the spawn ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::expected<pid_t, std::string> spawn_with_services(
    const std::vector<std::string>& argv, const std::vector<InheritedService>& services,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  if (argv.empty()) return std::unexpected(std::string("no program to start"));
  // Copied because pointers needs mutable strings.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = child_environment(services, environment);
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<char*> env_ptrs = pointers(env);
  SpawnSetup setup;
  // A descriptor duplicated onto its own number loses close-on-exec: the child inherits it there.
  for (const auto& s : services)
    posix_spawn_file_actions_adddup2(&setup.actions, s.fd, s.fd);
  // This process may block the stop signals for its own waiting; the program must not.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // posix_spawnp searches PATH when argv[0] contains no slash. rc is an error number, not a value
  // read from errno.
  const int rc = posix_spawnp(&pid, arg_ptrs[0], &setup.actions, &setup.attributes, arg_ptrs.data(),
                              env_ptrs.data());
  if (rc != 0) return std::unexpected(argv[0] + ": " + sys::system_error_text(rc));
  return pid;
}

}  // namespace workspace_sim
