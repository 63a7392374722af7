#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab_messages/share_messages.h"
#include "workspace_sim/fault_mode.h"
#include "workspace_sim/launch.h"
#include "workspace_sim/nearby_runtime.h"
#include "workspace_sim/received_file_service.h"
#include "workspace_sim/share_service.h"
#include "workspace_sim/workspace.h"

/// The local services of a mounted workspace, answered by the workspace itself:
///   - the share service on a Unix socket in the runtime folder (its path is what the root
///     publishes as "user.vask.share-control"), whose grants are the workspace's records;
///   - the received-file service on a descriptor a started program inherits as "vask-fs",
///     admitting links of this workspace into folders of the mount;
///   - the nearby runtime on a descriptor inherited as "nearby": the user's other certified
///     devices, and (when asked) offers from her phone and her tablet to be saved into a folder
///     of the mount;
///   - the version-2 trusted identity file of the workspace's people, in the runtime folder.
namespace workspace_sim {

/// How each service misbehaves (all answer properly by default).
struct ServiceFaults {
  FaultMode share = FaultMode::None;
  FaultMode received = FaultMode::None;
  FaultMode nearby = FaultMode::None;
  /// The share service answers every request with this refusal.
  std::optional<collab_messages::ShareRefusalCode> share_refusal;
};

/// Whether the nearby runtime starts with offers waiting for the user: the phone's sketch and
/// the tablet's page of notes. Without them a program on the workspace meets no sheet it did
/// not ask for.
enum class NearbyOffers { None, Waiting };

/// Reads one "SERVICE=MODE" of the command line into `faults`: SERVICE is share, received or
/// nearby, MODE one of the fault modes, or for the share service also "refuse-" and a refusal
/// code ("refuse-Internal").
std::expected<void, std::string> parse_service_fault(std::string_view text, ServiceFaults& faults);
/// The lines --help shows for the fault option.
std::string service_fault_help();

class WorkspaceServices {
 public:
  /// Where the share service of a runtime folder listens; the workspace publishes it before
  /// the service starts.
  static std::filesystem::path share_socket_path(const std::filesystem::path& runtime_folder);

  /// Starts the services for `workspace`, mounted at `mount_point`, and writes the identity
  /// file. The services answer until this object is destroyed.
  static std::expected<std::unique_ptr<WorkspaceServices>, std::string> start(
      Workspace& workspace, const std::filesystem::path& runtime_folder,
      const std::filesystem::path& mount_point, NearbyOffers offers,
      const ServiceFaults& faults = {});
  ~WorkspaceServices();
  WorkspaceServices(const WorkspaceServices&) = delete;
  WorkspaceServices& operator=(const WorkspaceServices&) = delete;

  /// The descriptors a program started on the workspace inherits ("vask-fs", "nearby").
  std::vector<InheritedService> handed_over() const;
  /// Closes this process's copies of the handed-over ends once the program holds them, so the
  /// services see the program leave.
  void release_handed_over();
  /// The variables a program started on the workspace gets besides the descriptors:
  /// VASK_WORKSPACE_ROOTS, VASK_TRUSTED_IDENTITIES and VASK_USER_KEY (the user's root key).
  std::vector<std::pair<std::string, std::string>> environment() const;

  const std::filesystem::path& identity_file() const { return identity_file_; }
  ShareService& share() { return *share_; }
  ReceivedFileService& received() { return *received_; }
  NearbyRuntime& nearby() { return *nearby_runtime_; }

 private:
  WorkspaceServices() = default;
  std::expected<void, std::string> start_all(Workspace& workspace,
                                             const std::filesystem::path& runtime_folder,
                                             NearbyOffers offers, const ServiceFaults& faults);
  /// The offers the phone and the tablet make.
  void offer_waiting(Workspace& workspace);

  std::filesystem::path mount_point_;
  std::filesystem::path identity_file_;
  std::unique_ptr<ShareService> share_;
  std::unique_ptr<ReceivedFileService> received_;
  std::shared_ptr<NearbyRuntime> nearby_runtime_;
  std::unique_ptr<NearbyService> nearby_;
  sys::UniqueFd received_end_, nearby_end_;
};

/// The nearby runtime's devices: the user's certified devices other than this one, all online.
std::vector<runtime_collab::NearbyDevice> nearby_devices();

}  // namespace workspace_sim
