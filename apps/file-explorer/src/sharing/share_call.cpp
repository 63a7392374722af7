/*
 * Makes one call to the share service and turns every outcome into a ShareResponse or user-facing
 * text. The private call runs the service_channel steps in order (runtime, connect, exchange,
 * decode) under one deadline that share_call computes once. It maps a decode failure to
 * ResponseInvalid. share_call then words channel failures through share_message_id and turns a
 * ShareRefused answer into the refusal message. expect_answer_to is a separate check that matches
 * the answer's kind to the request's.
 */
#include "sharing/share_call.h"

#include "i18n/i18n.h"
#include "service_channel/service_channel.h"

namespace files::sharing {
namespace {

using collab_messages::ShareRefused;
using service_channel::ChannelStep;

// Steps this path never reaches (NoDescriptor, Clone, Register) still map to the unavailable
// message, as does any out-of-range value through the final return.
std::string_view share_message_id(ChannelStep step) {
  switch (step) {
    case ChannelStep::Runtime:
      return "files-share-runtime-failed";
    case ChannelStep::Connect:
    case ChannelStep::NoDescriptor:
    case ChannelStep::Clone:
    case ChannelStep::Register:
      return "files-share-unavailable-error";
    case ChannelStep::Encode:
      return "files-share-encode-failed";
    case ChannelStep::RequestTooLarge:
      return "files-share-request-too-large";
    case ChannelStep::Write:
      return "files-share-request-failed";
    case ChannelStep::NoResponse:
      return "files-share-no-response";
    case ChannelStep::ResponseTooLarge:
      return "files-share-response-too-large";
    case ChannelStep::ResponseTruncated:
      return "files-share-response-truncated";
    case ChannelStep::ResponseInvalid:
      return "files-share-response-invalid";
  }
  return "files-share-unavailable-error";
}

std::expected<collab_messages::ShareResponse, service_channel::ChannelError> call(
    const std::filesystem::path& socket_path, const collab_messages::ShareRequest& request,
    wire_frame::Deadline deadline) {
  auto runtime = service_channel::CallRuntime::create();
  if (!runtime) return std::unexpected(runtime.error());
  auto connection = service_channel::connect_unix(*runtime, socket_path, deadline);
  if (!connection) return std::unexpected(connection.error());
  // The encoded request is passed on as it is, so this path reports no Encode step.
  const auto payload = collab_messages::encode_share_request(request);
  auto answer = service_channel::exchange(*runtime, connection->get(), payload, deadline);
  if (!answer) return std::unexpected(answer.error());
  auto response = collab_messages::decode_share_response(*answer);
  // The decoder's text becomes a detail with no errno, so channel_message quotes it word for word.
  if (!response) {
    return std::unexpected(service_channel::ChannelError{
        ChannelStep::ResponseInvalid,
        sys::Error{.code = sys::ErrorCode::InvalidData, .detail = response.error().text}});
  }
  return std::move(*response);
}

}  // namespace

std::expected<collab_messages::ShareResponse, std::string> share_call(
    const std::filesystem::path& socket_path, const collab_messages::ShareRequest& request,
    std::chrono::milliseconds time_limit) {
  auto response = call(socket_path, request, wire_frame::deadline_after(time_limit));
  if (!response) return std::unexpected(channel_message(response.error(), share_message_id));
  // A refusal arrives as a well-formed answer, so it becomes an error only here, after the channel
  // succeeded.
  if (const auto* refused = std::get_if<ShareRefused>(&*response)) {
    return std::unexpected(i18n::t_args("files-share-refused",
                                        {{"code", std::string(refusal_code_text(refused->code))}}));
  }
  return std::move(*response);
}

std::expected<collab_messages::ShareResponse, std::string> expect_answer_to(
    const collab_messages::ShareRequest& request, collab_messages::ShareResponse response) {
  // A revoke accepts any response kind; any other pairing, such as a link request answered with
  // ShareCreated, yields the wrong-response message.
  const bool answers = (std::holds_alternative<collab_messages::SharePersonRequest>(request) &&
                        std::holds_alternative<collab_messages::ShareCreated>(response)) ||
                       (std::holds_alternative<collab_messages::ShareLinkRequest>(request) &&
                        std::holds_alternative<collab_messages::ShareLink>(response)) ||
                       std::holds_alternative<collab_messages::RevokeGrantRequest>(request);
  if (!answers) return std::unexpected(i18n::t("files-share-wrong-response"));
  return response;
}

}  // namespace files::sharing
