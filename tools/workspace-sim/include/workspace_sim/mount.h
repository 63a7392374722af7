#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace workspace_sim {

class Workspace;

/// A workspace served as a FUSE filesystem at a mount point, by a few worker threads of its
/// own. Destroying it stops the workers and unmounts (lazily, so a folder still open in some
/// process does not keep the mount alive).
class Mount {
 public:
  /// Mounts `workspace` (which must outlive the mount) at an existing empty folder. A stale
  /// mount of this simulator left at that folder by a crash is cleared first.
  static std::expected<std::unique_ptr<Mount>, std::string> start(
      Workspace& workspace, const std::filesystem::path& mount_point);
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  const std::filesystem::path& mount_point() const;

  struct Session;

 private:
  explicit Mount(std::unique_ptr<Session> session);
  std::unique_ptr<Session> session_;
};

/// The file-system type this simulator's mounts carry ("fuse." + subtype).
inline constexpr const char* kMountType = "fuse.workspace-sim";

/// Whether FUSE can be used here: /dev/fuse exists and can be opened.
bool fuse_available();

enum class StaleMount : std::uint8_t { None, Cleared, Live };
/// A mount of this simulator at `mount_point` whose server is gone (its folder answers
/// ENOTCONN) is detached; a live one is left alone and reported.
StaleMount clear_stale_mount(const std::filesystem::path& mount_point);

}  // namespace workspace_sim
