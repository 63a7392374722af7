// workspace-sim-services: the workspace's local services without its filesystem, for tests
// and for trying the program's collaboration clients by hand.
//
//   workspace-sim-services [OPTIONS] [-- PROGRAM [ARGS...]]
//
// With a PROGRAM it starts it with the received-file service and the nearby runtime inherited
// as VASK_SERVICE_FD_VASK_FS and VASK_SERVICE_FD_NEARBY (and VASK_TRUSTED_IDENTITIES when the
// identity file is written), passes its standard input on, and exits with its status when it
// ends. Without one it serves until SIGINT or SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner_options.h"
#include "workspace_sim/identity_file.h"
#include "workspace_sim/launch.h"
#include "workspace_sim/nearby_runtime.h"
#include "workspace_sim/received_file_service.h"
#include "workspace_sim/received_shelf.h"
#include "workspace_sim/share_book.h"
#include "workspace_sim/share_service.h"

namespace workspace_sim {
namespace {

struct Running {
  std::optional<std::filesystem::path> identities;
  std::vector<WrittenPerson> people;
  std::unique_ptr<ShareBook> book;
  std::unique_ptr<ShareService> share;
  std::shared_ptr<ReceivedShelf> shelf;
  std::unique_ptr<ReceivedFileService> received;
  std::shared_ptr<NearbyRuntime> nearby;
  std::unique_ptr<NearbyService> nearby_listener;
  std::unique_ptr<NearbyService> nearby_pair;
};

// The program started with the services; SIGINT and SIGTERM are passed on to it, so stopping the
// runner stops the program and the runner ends with it.
volatile sig_atomic_t program_pid = 0;

void forward_signal(int signal) {
  if (program_pid > 0) ::kill(static_cast<pid_t>(program_pid), signal);
}

void forward_stop_signals() {
  struct sigaction action {};
  action.sa_handler = forward_signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

std::uint64_t now_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

std::expected<void, std::string> start_share(const RunnerOptions& o, Running& r) {
  if (!o.share_socket) return {};
  collab_types::PublicKey service_key{};
  if (!r.people.empty() && !r.people.front().devices.empty()) {
    service_key = r.people.front().devices.front().public_key;
  }
  r.book = std::make_unique<ShareBook>(service_key);
  auto service = ShareService::start(
      *o.share_socket, [book = r.book.get()](const auto& request) { return book->handle(request); },
      o.share_fault);
  if (!service) return std::unexpected(service.error());
  r.share = std::move(*service);
  std::cout << "share-socket " << o.share_socket->string() << "\n";
  return {};
}

std::expected<void, std::string> start_received(const RunnerOptions& o, Running& r) {
  r.shelf = std::make_shared<ReceivedShelf>(o.inbox);
  for (const auto& [link, source] : o.links)
    r.shelf->add_link(link, source);
  r.shelf->set_mount_starting(o.mount_starting);
  auto service = ReceivedFileService::start(
      [shelf = r.shelf](const auto& request) { return shelf->handle(request); }, o.received_fault);
  if (!service) return std::unexpected(service.error());
  r.received = std::move(*service);
  std::cout << "inbox " << o.inbox.string() << "\n";
  return {};
}

std::expected<void, std::string> start_nearby(const RunnerOptions& o, Running& r) {
  r.nearby = std::make_shared<NearbyRuntime>(sample_nearby_devices());
  r.nearby->fail_next_send_to(sample_nearby_devices()[1].id);
  const auto& phone = sample_nearby_devices()[0];
  r.nearby->offer_incoming(phone.id, "Sketch.txt", "A sketch sent from the phone.\n",
                           o.nearby_destinations);
  if (o.nearby_socket) {
    auto listener = NearbyService::listen(*o.nearby_socket, r.nearby, o.nearby_fault);
    if (!listener) return std::unexpected(listener.error());
    r.nearby_listener = std::move(*listener);
    std::cout << "nearby-socket " << o.nearby_socket->string() << "\n";
  }
  auto pair = NearbyService::on_socket_pair(r.nearby, o.nearby_fault);
  if (!pair) return std::unexpected(pair.error());
  r.nearby_pair = std::move(*pair);
  return {};
}

std::expected<void, std::string> start_all(const RunnerOptions& o, Running& r) {
  if (o.identities) {
    auto people = write_trusted_identities(*o.identities, sample_people(), now_ns());
    if (!people) return std::unexpected(people.error());
    r.identities = o.identities;
    r.people = std::move(*people);
    std::cout << "identities " << o.identities->string() << "\n";
  }
  if (auto ok = start_share(o, r); !ok) return ok;
  if (auto ok = start_received(o, r); !ok) return ok;
  return start_nearby(o, r);
}

int run_program(const RunnerOptions& o, Running& r) {
  sys::UniqueFd received_end = r.received->take_client();
  sys::UniqueFd nearby_end = r.nearby_pair->take_client();
  std::vector<std::pair<std::string, std::string>> env;
  if (r.identities) env.emplace_back("VASK_TRUSTED_IDENTITIES", r.identities->string());
  auto pid = spawn_with_services(
      o.program, {{"vask-fs", received_end.get()}, {"nearby", nearby_end.get()}}, env);
  if (!pid) {
    std::cerr << "workspace-sim-services: " << pid.error() << "\n";
    return 1;
  }
  program_pid = *pid;
  forward_stop_signals();
  // Only the program holds the service ends now, so the services see it leave.
  received_end.reset();
  nearby_end.reset();
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int serve_until_signalled() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}

}  // namespace
}  // namespace workspace_sim

int main(int argc, char** argv) {
  using namespace workspace_sim;
  auto options = parse_runner_options(argc, argv);
  if (!options) {
    std::cerr << "workspace-sim-services: " << options.error() << "\n" << runner_usage();
    return 2;
  }
  if (options->help) {
    std::cout << runner_usage();
    return 0;
  }
  // The signals are taken by sigwait (and the services' threads inherit the mask).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  if (options->program.empty()) pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  Running running;
  if (auto ok = start_all(*options, running); !ok) {
    std::cerr << "workspace-sim-services: " << ok.error() << "\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  return options->program.empty() ? serve_until_signalled() : run_program(*options, running);
}
