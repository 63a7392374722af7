/*
 * Serves the received-file protocol on one end of a socket pair. Each framed request is decoded,
 * checked for version, recorded and passed to the handler, and the handler's response is encoded
 * back. The configured fault applies to every answer. requests() returns a copy, taken under
 * mutex_, of every request recorded so far.
 */
#include "workspace_sim/received_file_service.h"

namespace workspace_sim {
namespace {

using collab_messages::ReceivedRefusalCode;
using collab_messages::ReceivedRefused;
using collab_messages::ReceivedResponse;

std::vector<std::uint8_t> refusal(ReceivedRefusalCode code) {
  return collab_messages::encode_received_response(ReceivedResponse{.body = ReceivedRefused{code}});
}

}  // namespace

std::expected<std::unique_ptr<ReceivedFileService>, std::string> ReceivedFileService::start(
    Handler handler, FaultMode fault) {
  auto pair = socket_pair();
  if (!pair) return std::unexpected(pair.error());
  std::unique_ptr<ReceivedFileService> service(new ReceivedFileService(std::move(handler), fault));
  service->client_ = std::move(pair->second);
  // The callback holds a raw pointer to the service; the destructor stops the server before the
  // members go.
  service->server_ = SocketServer::without_listener([s = service.get()](int fd) {
    // The connection lives as long as the program holds its end: one exchange after another.
    while (serve_exchange(fd, std::nullopt, s->fault_,
                          [s](const auto& request) { return s->respond(request); })) {
    }
  });
  service->server_->adopt(std::move(pair->first));
  return service;
}

ReceivedFileService::~ReceivedFileService() {
  if (server_) server_->stop();
}

std::vector<collab_messages::ReceivedRequest> ReceivedFileService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<std::vector<std::uint8_t>> ReceivedFileService::respond(
    const std::expected<std::vector<std::uint8_t>, wire_frame::FrameError>& request) {
  if (!request) {
    // An oversized frame is answered with InvalidRequest, and the connection then ends because the
    // read failed. Any other read error, such as end of stream, closes the connection without a
    // reply.
    if (request.error().kind != wire_frame::FrameErrorKind::TooLarge) return std::nullopt;
    return refusal(ReceivedRefusalCode::InvalidRequest);
  }
  auto decoded = collab_messages::decode_received_request(*request);
  if (!decoded) return refusal(ReceivedRefusalCode::InvalidRequest);
  // A request with the wrong version is refused before it is recorded, so requests() lists only
  // requests that reached the handler.
  if (decoded->version != collab_messages::kReceivedProtocolVersion) {
    return refusal(ReceivedRefusalCode::UnsupportedVersion);
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(*decoded);
  }
  // handler_ runs after the lock is released, so requests() can be read while the handler runs.
  return collab_messages::encode_received_response(handler_(*decoded));
}

}  // namespace workspace_sim
