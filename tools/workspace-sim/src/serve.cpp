#include "serve.h"

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "workspace_sim/mount.h"
#include "workspace_sim/scenarios.h"
#include "workspace_sim/services.h"

extern char** environ;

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

struct Running {
  std::vector<std::unique_ptr<Service>> services;
  std::vector<std::pair<std::string, int>> handed_over;  ///< variable, Files' descriptor
  std::optional<std::filesystem::path> identity_file;
  ~Running() {
    for (auto& service : services)
      service->stop();
    for (auto& [name, fd] : handed_over)
      ::close(fd);
  }
};

std::expected<void, std::string> start_services(Workspace& workspace, const RuntimeFolder& runtime,
                                                Running& running) {
  for (const auto& entry : available_services()) {
    ServiceEndpoint endpoint{&workspace, {}, -1};
    if (entry.reach == Reach::SocketPath) {
      endpoint.socket_path = runtime.path / (entry.name + ".sock");
    } else {
      int pair[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return std::unexpected(entry.name + ": no socket pair");
      endpoint.descriptor = pair[0];
      running.handed_over.emplace_back(service_fd_variable(entry.name), pair[1]);
    }
    auto service = entry.make();
    if (auto started = service->start(endpoint); !started)
      return std::unexpected(entry.name + ": " + started.error());
    running.services.push_back(std::move(service));
  }
  if (auto written = write_identity_file(runtime.path)) {
    if (!*written) return std::unexpected(written->error());
    running.identity_file = **written;
  }
  return {};
}

std::optional<std::filesystem::path> share_socket(const RuntimeFolder& runtime) {
  for (const auto& entry : available_services()) {
    if (entry.is_share_service) return runtime.path / (entry.name + ".sock");
  }
  return std::nullopt;
}

std::vector<std::string> files_environment(const ServeConfig& config, const Running& running) {
  std::vector<std::string> env{"VASK_WORKSPACE_ROOTS=" + config.mount.string()};
  for (const auto& [variable, fd] : running.handed_over)
    env.push_back(variable + "=" + std::to_string(fd));
  if (running.identity_file)
    env.push_back("VASK_TRUSTED_IDENTITIES=" + running.identity_file->string());
  return env;
}

/// Starts the command with the handed-over descriptors inherited (and only those).
std::expected<pid_t, std::string> spawn(const ServeConfig& config, const Running& running) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    env_text.emplace_back(*e);
  for (auto& extra : files_environment(config, running))
    env_text.push_back(std::move(extra));
  std::vector<char*> envp, argv;
  for (auto& e : env_text)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  auto command = config.command;
  for (auto& a : command)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const auto& [variable, fd] : running.handed_over)
    posix_spawn_file_actions_adddup2(&actions, fd, fd);  // same number: clears close-on-exec
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::unexpected(config.command[0] + ": " + std::strerror(rc));
  return pid;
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
  options.share_socket = share_socket(runtime);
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
  if (runtime.path.empty())
    return failed("no runtime folder: " + std::string(std::strerror(errno)));
  auto workspace = prepare(config, runtime);
  if (!workspace) return failed(workspace.error());
  auto mount = Mount::start(**workspace, config.mount);
  if (!mount) return failed(mount.error());
  Running running;
  if (auto started = start_services(**workspace, runtime, running); !started)
    return failed(started.error());
  std::printf("workspace-sim: serving %s\n", config.mount.c_str());
  for (const auto& line : files_environment(config, running))
    std::printf("  %s\n", line.c_str());
  std::fflush(stdout);
  std::optional<pid_t> child;
  if (!config.command.empty()) {
    auto pid = spawn(config, running);
    if (!pid) return failed(pid.error());
    child = *pid;
  }
  return wait_for_end(child);
}

}  // namespace workspace_sim
