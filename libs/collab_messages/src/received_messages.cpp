/*
 * Encodes and decodes the received-file service's messages with wire_frame's Encoder and Decoder:
 * the version, then the body's variant index, then that alternative's fields, with identifiers
 * going through put_uuid and get_uuid. Reads are not checked one by one; the Decoder keeps the
 * first error, and finish returns either it or the value, also refusing leftover bytes.
 */
#include "collab_messages/received_messages.h"

#include "collab_messages/share_messages.h"
#include "sys/overloaded.h"

namespace collab_messages {
namespace {

using wire_frame::Decoder;
using wire_frame::Encoder;

std::variant<ShareAdmitted, RetryQueued, ReceivedRefused> get_response_body(Decoder& in) {
  // variant(2) accepts indices 0 to 2, one per response alternative; a larger index fails the
  // decode with an unknown-variant error.
  switch (in.variant(2)) {
    case 0: {
      ShareAdmitted a;
      a.present = in.flag();
      a.record.admission_id = get_uuid(in);
      a.record.item_name = in.string();
      // The path is read with byte_text, matching the encoder's bytes call, so it need not be
      // valid text.
      a.record.local_path = in.optional([](Decoder& d) { return d.byte_text(); });
      return a;
    }
    case 1:
      return RetryQueued{get_uuid(in)};
    default:
      // variant(5) bounds the refusal code to the six enumerators, so the cast yields a named
      // value.
      return ReceivedRefused{static_cast<ReceivedRefusalCode>(in.variant(5))};
  }
}

}  // namespace

std::string_view refusal_code_text(ReceivedRefusalCode code) {
  switch (code) {
    case ReceivedRefusalCode::InvalidRequest:
      return "InvalidRequest";
    case ReceivedRefusalCode::UnknownLink:
      return "UnknownLink";
    case ReceivedRefusalCode::LinkExpired:
      return "LinkExpired";
    case ReceivedRefusalCode::LinkRevoked:
      return "LinkRevoked";
    case ReceivedRefusalCode::UnsupportedVersion:
      return "UnsupportedVersion";
    case ReceivedRefusalCode::Internal:
      return "Internal";
  }
  // Reached only for a value outside the enumerators, which an enum class can hold after a cast.
  return "Internal";
}

std::vector<std::uint8_t> encode_received_request(const ReceivedRequest& request) {
  Encoder out;
  // The version goes out as a varint that u16 reads back; the body index is the std::variant
  // index, so the type's order of alternatives is the wire order.
  out.varint(request.version).varint(request.body.index());
  std::visit(sys::Overloaded{
                 [&](const AdmitLinkRequest& r) { out.string(r.link); },
                 [&](const RetryAdmissionRequest& r) { put_uuid(out, r.admission_id); },
             },
             request.body);
  return out.take();
}

std::expected<ReceivedRequest, wire_frame::DecodeError> decode_received_request(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  ReceivedRequest request;
  request.version = in.u16();
  if (in.variant(1) == 0) {
    request.body = AdmitLinkRequest{in.string()};
  } else {
    request.body = RetryAdmissionRequest{get_uuid(in)};
  }
  return in.finish(std::move(request));
}

std::vector<std::uint8_t> encode_received_response(const ReceivedResponse& response) {
  Encoder out;
  out.varint(response.version).varint(response.body.index());
  std::visit(sys::Overloaded{
                 [&](const ShareAdmitted& a) {
                   out.flag(a.present);
                   put_uuid(out, a.record.admission_id);
                   out.string(a.record.item_name);
                   out.optional(a.record.local_path,
                                [](Encoder& o, const std::string& p) { o.bytes(p); });
                 },
                 [&](const RetryQueued& r) { put_uuid(out, r.admission_id); },
                 [&](const ReceivedRefused& r) { out.varint(static_cast<std::uint64_t>(r.code)); },
             },
             response.body);
  return out.take();
}

std::expected<ReceivedResponse, wire_frame::DecodeError> decode_received_response(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  ReceivedResponse response;
  response.version = in.u16();
  response.body = get_response_body(in);
  return in.finish(std::move(response));
}

}  // namespace collab_messages
