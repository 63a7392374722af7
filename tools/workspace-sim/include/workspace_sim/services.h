#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace workspace_sim {

class Workspace;

/// How Files reaches a service.
enum class Reach : std::uint8_t {
  /// A Unix socket at a path; the share service's path is published on the workspace root as
  /// "user.vask.share-control".
  SocketPath,
  /// A connected descriptor the desktop runtime hands over: the simulator makes a socket
  /// pair, keeps one end for the service and starts Files with the other end inherited and
  /// VASK_SERVICE_FD_<NAME> set to its number.
  InheritedDescriptor,
};

/// Where a started service meets its clients.
struct ServiceEndpoint {
  Workspace* workspace = nullptr;
  /// SocketPath: the path to listen on (in the simulator's private runtime folder).
  std::filesystem::path socket_path;
  /// InheritedDescriptor: the service's end of the pair (the service owns it from now on).
  int descriptor = -1;
};

/// A local service run beside the filesystem: the share service, the received-file service,
/// the nearby runtime.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::expected<void, std::string> start(const ServiceEndpoint& endpoint) = 0;
  /// Stops serving and releases its socket; called before the workspace is unmounted.
  virtual void stop() = 0;
};

struct ServiceEntry {
  /// The name Files asks the runtime portal for ("vask-fs", "nearby") or, for a socket
  /// service, the name of its socket file ("share").
  std::string name;
  Reach reach = Reach::SocketPath;
  /// Whether this is the share service (its socket is published as the share control).
  bool is_share_service = false;
  std::function<std::unique_ptr<Service>()> make;
};

/// The services the simulator starts with `serve`.
std::vector<ServiceEntry> available_services();

/// Writes the trusted identity file for the workspace's people into `folder` and returns its
/// path; none when no writer is built in.
std::optional<std::expected<std::filesystem::path, std::string>> write_identity_file(
    const std::filesystem::path& folder);

/// The environment variable naming an inherited service descriptor: "VASK_SERVICE_FD_" and
/// the service name upper-cased with every character other than A-Z and 0-9 turned into '_'
/// ("vask-fs" → VASK_SERVICE_FD_VASK_FS).
std::string service_fd_variable(std::string_view name);

}  // namespace workspace_sim
