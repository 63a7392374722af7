#pragma once

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "collab_messages/received_messages.h"
#include "sys/unique_fd.h"
#include "workspace_sim/fault_mode.h"
#include "workspace_sim/socket_server.h"

namespace workspace_sim {

/// The received-file service as a desktop runtime offers it: a connected socket whose other
/// end the program inherits (VASK_SERVICE_FD_VASK_FS). Requests arrive one frame at a time on
/// that one connection and each is answered with one frame, until the program's end is closed.
/// What an admission does is the handler's; a request that does not decode is refused with
/// InvalidRequest, one of another protocol version with UnsupportedVersion.
class ReceivedFileService {
 public:
  using Handler =
      std::function<collab_messages::ReceivedResponse(const collab_messages::ReceivedRequest&)>;

  static std::expected<std::unique_ptr<ReceivedFileService>, std::string> start(
      Handler handler, FaultMode fault = FaultMode::None);
  ~ReceivedFileService();

  /// The program's end of the connection (close-on-exec; a launcher clears that for the child).
  int client_fd() const { return client_.get(); }
  /// Hands the program's end over; the service no longer holds it.
  sys::UniqueFd take_client() { return std::move(client_); }
  void set_fault(FaultMode fault) { fault_ = fault; }
  /// The requests decoded so far, oldest first.
  std::vector<collab_messages::ReceivedRequest> requests() const;
  void stop() { server_->stop(); }

 private:
  ReceivedFileService(Handler handler, FaultMode fault)
      : handler_(std::move(handler)), fault_(fault) {}
  std::optional<std::vector<std::uint8_t>> respond(
      const std::expected<std::vector<std::uint8_t>, wire_frame::FrameError>& request);

  Handler handler_;
  std::atomic<FaultMode> fault_;
  mutable std::mutex mutex_;
  std::vector<collab_messages::ReceivedRequest> requests_;
  sys::UniqueFd client_;
  std::unique_ptr<SocketServer> server_;
};

}  // namespace workspace_sim
