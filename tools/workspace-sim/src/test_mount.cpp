/*
 * Builds a throwaway mount for tests. It creates backing and mount folders in scratch space,
 * installs a clock shared through an atomic counter, configures the named scenarios, opens and
 * mounts the workspace, populates the scenarios, and can start the services. Failures are kept in
 * `error_` instead of being thrown. Teardown always stops the services, then the mount, then the
 * workspace.
 */
#include "workspace_sim/test_mount.h"

#include <fstream>

#include "workspace_sim/scenarios.h"

namespace workspace_sim {

TestMount::TestMount(Options options, const std::vector<std::string>& scenarios,
                     WithServices with_services)
    : options_(std::move(options)),
      clock_(std::make_shared<std::atomic<std::uint64_t>>(1'800'000'000'000ULL)),
      with_services_(with_services == WithServices::Yes) {
  backing_ = scratch_ / "backing";
  mount_point_ = scratch_ / "mount";
  std::filesystem::create_directories(backing_);
  std::filesystem::create_directories(mount_point_);
  options_.mount_point = mount_point_;
  // The lambda holds its own shared_ptr, so the clock lives as long as any copy of the options.
  options_.clock = [clock = clock_] { return clock->load(); };
  if (with_services_) {
    options_.share_socket = WorkspaceServices::share_socket_path(scratch_.folder("runtime"));
  }
  for (const auto& name : scenarios) {
    // A later failure overwrites an earlier error text.
    if (auto configured = configure_scenario(name, options_); !configured)
      error_ = configured.error();
  }
  // Configuration errors stop construction before anything is mounted.
  if (!error_.empty()) return;
  if (auto mounted = mount(); !mounted) {
    error_ = mounted.error();
    return;
  }
  for (const auto& name : scenarios) {
    if (auto populated = populate_scenario(name, *workspace_); !populated)
      error_ = populated.error();
  }
  // Services are started even when populating failed, but a start error is recorded only if
  // nothing failed before it.
  if (auto started = start_services(); error_.empty() && !started) error_ = started.error();
}

std::expected<void, std::string> TestMount::start_services() {
  if (!with_services_) return {};
  auto services = WorkspaceServices::start(*workspace_, scratch_ / "runtime", mount_point_);
  if (!services) return std::unexpected(services.error());
  services_ = std::move(*services);
  return {};
}

std::expected<void, std::string> TestMount::mount() {
  auto workspace = Workspace::open(backing_, options_);
  if (!workspace) return std::unexpected(workspace.error());
  workspace_ = std::move(*workspace);
  auto mount = Mount::start(*workspace_, mount_point_);
  if (!mount) return std::unexpected(mount.error());
  mount_ = std::move(*mount);
  return {};
}

std::expected<void, std::string> TestMount::remount() {
  // Services and the mount were started on `*workspace_`, so they are released before it.
  services_.reset();
  mount_.reset();
  workspace_.reset();
  if (auto mounted = mount(); !mounted) return mounted;
  return start_services();
}

TestMount::~TestMount() {
  services_.reset();
  mount_.reset();
  workspace_.reset();
}

bool write_through(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // Checking after `close` catches a failure in the write or in the final flush.
  return !out.fail();
}

}  // namespace workspace_sim
