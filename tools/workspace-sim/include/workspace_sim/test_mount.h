#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "workspace_sim/mount.h"
#include "workspace_sim/workspace.h"
#include "workspace_sim/workspace_services.h"

/// A workspace mounted in a scratch folder for one test: the backing folder, the mount point
/// and a clock the test moves. Unmounts and removes everything when destroyed, also when the
/// test failed half-way.
namespace workspace_sim {

/// Whether a test mount starts the workspace's services beside it.
enum class WithServices : bool { No, Yes };

class TestMount {
 public:
  /// Mounts with the given options (the clock is replaced by the test clock) and scenarios,
  /// and with the services when asked (their sockets and identity file in the scratch folder).
  /// Check `ok()` before use; a test without /dev/fuse skips before it gets here.
  explicit TestMount(Options options = {}, const std::vector<std::string>& scenarios = {},
                     WithServices with_services = WithServices::No);
  ~TestMount();
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

  /// Empty when mounted, else why not.
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  const std::filesystem::path& root() const { return mount_point_; }
  std::filesystem::path path(std::string_view rel) const { return mount_point_ / rel; }
  const std::filesystem::path& backing() const { return backing_; }
  Workspace& workspace() { return *workspace_; }
  /// The services; only with WithServices::Yes.
  WorkspaceServices& services() { return *services_; }

  /// The test clock, in milliseconds since the Unix epoch (starts at a fixed time).
  std::uint64_t now() const { return clock_->load(); }
  void advance(std::uint64_t ms) { *clock_ += ms; }
  /// Sets the test clock (a test that meets times taken from the real clock sets it to now).
  void set_now(std::uint64_t ms) { clock_->store(ms); }

  /// Unmounts and mounts again over the same backing folder (a restart of the simulator).
  std::expected<void, std::string> remount();

 private:
  std::expected<void, std::string> mount();
  std::expected<void, std::string> start_services();

  // First, so that it goes last: the mount and the services live inside it.
  files::testing::TempFolder scratch_;
  std::filesystem::path backing_, mount_point_;
  Options options_;
  std::shared_ptr<std::atomic<std::uint64_t>> clock_;
  std::unique_ptr<Workspace> workspace_;
  std::unique_ptr<Mount> mount_;
  bool with_services_ = false;
  NearbyOffers nearby_offers_ = NearbyOffers::None;
  std::unique_ptr<WorkspaceServices> services_;
  std::string error_;
};

/// Writes a file through the mount (as any program would).
bool write_through(const std::filesystem::path& path, std::string_view content);

}  // namespace workspace_sim

/// Skips the current test when FUSE cannot be used on this machine (reported as skipped).
#define WORKSPACE_SIM_REQUIRE_FUSE()                                \
  do {                                                              \
    if (!::workspace_sim::fuse_available())                         \
      GTEST_SKIP() << "/dev/fuse is not available on this machine"; \
  } while (false)
