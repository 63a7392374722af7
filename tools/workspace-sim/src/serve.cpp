#include "serve.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sys/system_error.h"
#include "workspace_sim/mount.h"
#include "workspace_sim/scenarios.h"

namespace workspace_sim {
namespace {

/// A private folder for the service sockets and the identity file, removed at the end.
struct RuntimeFolder {
  std::filesystem::path path;
  RuntimeFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "workspace-sim-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~RuntimeFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

/// The lines that tell a person how to start Files on the workspace by hand.
void print_environment(const ServeConfig& config, const WorkspaceServices& services) {
  std::printf("workspace-sim: serving %s\n", config.mount.c_str());
  for (const auto& [name, value] : services.environment())
    std::printf("  %s=%s\n", name.c_str(), value.c_str());
  for (const auto& service : services.handed_over())
    std::printf("  %s: descriptor %d\n", service.name.c_str(), service.fd);
  std::fflush(stdout);
}

/// Waits for SIGINT or SIGTERM, or for the child to end. Returns the exit status to report.
int wait_for_end(std::optional<pid_t> child) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGCHLD})
    sigaddset(&set, s);
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (signal == SIGCHLD && !child) continue;
    int status = 0;
    if (signal == SIGCHLD) {
      if (::waitpid(*child, &status, WNOHANG) != *child) continue;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    if (child) {
      ::kill(*child, SIGTERM);
      while (::waitpid(*child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    return 0;
  }
}

/// Opens the workspace with the scenarios' fault modes and content.
std::expected<std::unique_ptr<Workspace>, std::string> prepare(const ServeConfig& config,
                                                               const RuntimeFolder& runtime) {
  Options options;
  options.record_index = config.record_index;
  options.mount_point = config.mount;
  options.share_socket = WorkspaceServices::share_socket_path(runtime.path);
  for (const auto& name : config.scenarios) {
    if (auto ok = configure_scenario(name, options); !ok) return std::unexpected(ok.error());
  }
  auto workspace = Workspace::open(config.backing, std::move(options));
  if (!workspace) return std::unexpected(workspace.error());
  for (const auto& name : config.scenarios) {
    if (auto ok = populate_scenario(name, **workspace); !ok) return std::unexpected(ok.error());
  }
  return workspace;
}

int failed(const std::string& text) {
  std::fprintf(stderr, "workspace-sim: %s\n", text.c_str());
  return 1;
}

}  // namespace

int serve(const ServeConfig& config) {
  // The workers and services never take the stop signals: this thread waits for them.
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGCHLD})
    sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  RuntimeFolder runtime;
  if (runtime.path.empty()) return failed("no runtime folder: " + sys::system_error_text(errno));
  auto workspace = prepare(config, runtime);
  if (!workspace) return failed(workspace.error());
  auto mount = Mount::start(**workspace, config.mount);
  if (!mount) return failed(mount.error());
  auto services = WorkspaceServices::start(**workspace, runtime.path, config.mount, config.faults);
  if (!services) return failed(services.error());
  print_environment(config, **services);
  std::optional<pid_t> child;
  if (!config.command.empty()) {
    auto pid =
        spawn_with_services(config.command, (*services)->handed_over(), (*services)->environment());
    if (!pid) return failed(pid.error());
    child = *pid;
    (*services)->release_handed_over();
  }
  return wait_for_end(child);
}

}  // namespace workspace_sim
