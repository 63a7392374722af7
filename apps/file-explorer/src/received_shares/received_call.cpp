/*
 * Sends one `ReceivedRequest` to the received-file service over a descriptor the runtime provides,
 * and returns the decoded response. On failure it returns a `ChannelError` naming the step that
 * failed. The order is fixed: create the call runtime, duplicate the service descriptor, prepare
 * it, encode, exchange under the deadline, then decode. `received_call` turns a failed step into
 * localised text through `received_message_id`, and turns a refusal body into an error.
 */
#include "received_shares/received_call.h"

#include <fcntl.h>

#include "i18n/i18n.h"
#include "runtime_portal/runtime_portal.h"
#include "service_channel/service_channel.h"
#include "sys/error.h"
#include "sys/unique_fd.h"

namespace files::received_shares {
namespace {

using service_channel::ChannelError;
using service_channel::ChannelStep;

// Several steps share one message: a failed connect and a missing descriptor both read as not
// available. The return after the switch covers values outside the enumerators.
std::string_view received_message_id(ChannelStep step) {
  switch (step) {
    case ChannelStep::Runtime:
      return "files-received-runtime-failed";
    case ChannelStep::Connect:
    case ChannelStep::NoDescriptor:
      return "files-received-not-available";
    case ChannelStep::Clone:
      return "files-received-fd-clone-failed";
    case ChannelStep::Register:
      return "files-received-fd-invalid";
    case ChannelStep::Encode:
      return "files-received-encode-failed";
    case ChannelStep::RequestTooLarge:
      return "files-received-request-too-large";
    case ChannelStep::Write:
      return "files-received-unavailable";
    case ChannelStep::NoResponse:
      return "files-received-no-response";
    case ChannelStep::ResponseTooLarge:
      return "files-received-response-too-large";
    case ChannelStep::ResponseTruncated:
      return "files-received-response-truncated";
    case ChannelStep::ResponseInvalid:
      return "files-received-response-invalid";
  }
  return "files-received-not-available";
}

// The runtime's descriptor for the service, duplicated: the duplicate is ours to close.
std::expected<sys::UniqueFd, ChannelError> service_connection() {
  // "vask-fs" is tried before "fs". When both are missing, the error names "vask-fs".
  std::optional<int> fd = runtime_portal::service_fd("vask-fs");
  if (!fd) fd = runtime_portal::service_fd("fs");
  if (!fd) {
    return std::unexpected(
        ChannelError{ChannelStep::NoDescriptor,
                     sys::Error{.code = sys::ErrorCode::NotFound, .subject = "vask-fs"}});
  }
  // The duplicate is close-on-exec and takes the lowest free number. The runtime's own descriptor
  // is left as it was.
  sys::UniqueFd duplicate(::fcntl(*fd, F_DUPFD_CLOEXEC, 0));
  if (!duplicate) {
    return std::unexpected(ChannelError{ChannelStep::Clone, sys::Error::from_errno(errno)});
  }
  return duplicate;
}

std::expected<collab_messages::ReceivedResponse, ChannelError> call(
    const collab_messages::ReceivedRequest& request, wire_frame::Deadline deadline) {
  // Each call makes its own runtime and connection; nothing is reused between calls.
  auto runtime = service_channel::CallRuntime::create();
  if (!runtime) return std::unexpected(runtime.error());
  auto connection = service_connection();
  if (!connection) return std::unexpected(connection.error());
  if (auto ready = service_channel::prepare_descriptor(*runtime, connection->get()); !ready) {
    return std::unexpected(ready.error());
  }
  const auto payload = collab_messages::encode_received_request(request);
  auto answer = service_channel::exchange(*runtime, connection->get(), payload, deadline);
  if (!answer) return std::unexpected(answer.error());
  // A response that fails to decode is reported as `ResponseInvalid`, with the decoder's text as
  // detail.
  auto response = collab_messages::decode_received_response(*answer);
  if (!response) {
    return std::unexpected(ChannelError{
        ChannelStep::ResponseInvalid,
        sys::Error{.code = sys::ErrorCode::InvalidData, .detail = response.error().text}});
  }
  return std::move(*response);
}

}  // namespace

std::expected<collab_messages::ReceivedResponse, std::string> received_call(
    const collab_messages::ReceivedRequest& request, wire_frame::Deadline deadline) {
  auto response = call(request, deadline);
  if (!response) {
    return std::unexpected(channel_message(response.error(), received_message_id));
  }
  // A refusal becomes an error carrying its code text. Any other body is returned as success, and
  // the caller checks which kind it got.
  if (const auto* refused = std::get_if<collab_messages::ReceivedRefused>(&response->body)) {
    return std::unexpected(i18n::t_args("files-received-refused",
                                        {{"code", std::string(refusal_code_text(refused->code))}}));
  }
  return std::move(*response);
}

}  // namespace files::received_shares
