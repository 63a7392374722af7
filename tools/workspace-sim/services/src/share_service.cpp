/*
 * Serves share requests on a Unix socket. start builds the service and then a SocketServer, and
 * for each connection it runs one framed exchange with a time limit and the current fault mode.
 * Every read result goes to respond. respond turns oversize frames and undecodable payloads into
 * refusals and logs each decoded request. It then answers with either the forced refusal or the
 * handler's response. The mutex guards the request log and the forced refusal.
 */
#include "workspace_sim/share_service.h"

#include <chrono>

namespace workspace_sim {
namespace {

using collab_messages::ShareRefusalCode;
using collab_messages::ShareRefused;

// A client that connects and sends nothing is given this long before the service hangs up.
constexpr std::chrono::seconds kRequestTimeLimit{10};

}  // namespace

std::expected<std::unique_ptr<ShareService>, std::string> ShareService::start(
    const std::filesystem::path& socket_path, Handler handler, FaultMode fault) {
  // The service exists before the server so the connection callback can hold its raw pointer. The
  // destructor stops the server, which joins the connection threads before the service goes away.
  std::unique_ptr<ShareService> service(new ShareService(std::move(handler), fault));
  auto server = SocketServer::listen(socket_path, [s = service.get()](int fd) {
    // fault_ is read each time a connection starts, so a changed fault mode applies from the next
    // connection on.
    serve_exchange(fd, wire_frame::deadline_after(kRequestTimeLimit), s->fault_,
                   [s](const auto& request) { return s->respond(request); });
  });
  // If listening fails, the half-built service is dropped and only the error text is returned.
  if (!server) return std::unexpected(server.error());
  service->server_ = std::move(*server);
  return service;
}

ShareService::~ShareService() {
  if (server_) server_->stop();
}

std::vector<collab_messages::ShareRequest> ShareService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ShareService::refuse_every_request(std::optional<ShareRefusalCode> code) {
  std::lock_guard lock(mutex_);
  refusal_ = code;
}

std::optional<std::vector<std::uint8_t>> ShareService::respond(
    const std::expected<std::vector<std::uint8_t>, wire_frame::FrameError>& request) {
  using collab_messages::encode_share_response;
  if (!request) {
    // Frame errors other than TooLarge produce nothing to send.
    if (request.error().kind != wire_frame::FrameErrorKind::TooLarge) return std::nullopt;
    return encode_share_response(ShareRefused{ShareRefusalCode::FrameTooLarge});
  }
  auto decoded = collab_messages::decode_share_request(*request);
  if (!decoded) return encode_share_response(ShareRefused{ShareRefusalCode::InvalidRequest});
  std::optional<ShareRefusalCode> refusal;
  {
    std::lock_guard lock(mutex_);
    // A request is logged before the forced refusal is checked, so refused requests still appear
    // in requests(). Undecodable ones never do.
    requests_.push_back(*decoded);
    refusal = refusal_;
  }
  if (refusal) return encode_share_response(ShareRefused{*refusal});
  // The handler runs outside the lock.
  return encode_share_response(handler_(*decoded));
}

}  // namespace workspace_sim
