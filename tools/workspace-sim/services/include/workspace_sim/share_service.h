#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "collab_messages/share_messages.h"
#include "workspace_sim/fault_mode.h"
#include "workspace_sim/socket_server.h"

namespace workspace_sim {

/// The share service on a Unix socket: one request frame and one response frame per
/// connection. What a request does is the handler's; the service frames, decodes and refuses
/// what cannot be read (a request over the frame limit: FrameTooLarge; one that does not
/// decode: InvalidRequest).
class ShareService {
 public:
  using Handler =
      std::function<collab_messages::ShareResponse(const collab_messages::ShareRequest&)>;

  static std::expected<std::unique_ptr<ShareService>, std::string> start(
      const std::filesystem::path& socket_path, Handler handler, FaultMode fault = FaultMode::None);
  ~ShareService();

  void set_fault(FaultMode fault) { fault_ = fault; }
  /// Answers every request that decodes with this refusal instead of asking the handler, until
  /// called with nullopt: how a client meets each refusal code.
  void refuse_every_request(std::optional<collab_messages::ShareRefusalCode> code);
  const std::filesystem::path& socket_path() const { return server_->path(); }
  /// The requests decoded so far, oldest first.
  std::vector<collab_messages::ShareRequest> requests() const;
  void stop() { server_->stop(); }

 private:
  explicit ShareService(Handler handler, FaultMode fault)
      : handler_(std::move(handler)), fault_(fault) {}
  std::optional<std::vector<std::uint8_t>> respond(
      const std::expected<std::vector<std::uint8_t>, wire_frame::FrameError>& request);

  Handler handler_;
  std::atomic<FaultMode> fault_;
  mutable std::mutex mutex_;
  std::vector<collab_messages::ShareRequest> requests_;
  std::optional<collab_messages::ShareRefusalCode> refusal_;
  std::unique_ptr<SocketServer> server_;
};

}  // namespace workspace_sim
