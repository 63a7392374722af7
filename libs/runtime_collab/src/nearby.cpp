/*
 * Encodes and decodes nearby requests and responses in the compact encoding, field by field. Each
 * put_ helper is mirrored by a get_ helper that reads the same fields in the same order. A body is
 * written as its std::variant index followed by that alternative's fields, so the order of
 * alternatives in NearbyRequest::body and NearbyResponse::body is the wire's variant numbering.
 * Decoding builds the value straight from the Decoder and leaves failure reporting to finish.
 */
#include "runtime_collab/nearby.h"

#include "collab_messages/share_messages.h"
#include "sys/overloaded.h"

namespace runtime_collab {
namespace {

using collab_messages::get_uuid;
using collab_messages::put_uuid;
using wire_frame::Decoder;
using wire_frame::Encoder;

void put_device(Encoder& out, const NearbyDevice& d) {
  put_uuid(out, d.id);
  out.string(d.name).flag(d.online);
}

NearbyDevice get_device(Decoder& in) {
  NearbyDevice d;
  d.id = get_uuid(in);
  d.name = in.string();
  d.online = in.flag();
  return d;
}

void put_transfer(Encoder& out, const NearbyTransferStatus& t) {
  put_uuid(out, t.transfer_id);
  put_uuid(out, t.peer_device);
  // Enums go out as their underlying values. get_transfer reads them back with variant(1) and
  // variant(7), bounds equal to the highest enumerator of NearbyDirection and NearbyTransferState,
  // so adding an enumerator means raising that bound too.
  out.varint(static_cast<std::uint64_t>(t.direction)).varint(static_cast<std::uint64_t>(t.state));
  out.string(t.item_name).varint(t.size_bytes).varint(t.transferred_bytes);
  out.sequence(t.approved_destinations, [](Encoder& o, const NearbyDestination& d) {
    put_uuid(o, d.id);
    // folder is written with bytes() and read back with byte_text(), the byte-string field of the
    // layout, while label is a plain string.
    o.string(d.label).bytes(d.folder);
  });
  out.flag(t.retryable);
  out.optional(t.error, [](Encoder& o, const std::string& e) { o.string(e); });
}

NearbyTransferStatus get_transfer(Decoder& in) {
  NearbyTransferStatus t;
  t.transfer_id = get_uuid(in);
  t.peer_device = get_uuid(in);
  t.direction = static_cast<NearbyDirection>(in.variant(1));
  t.state = static_cast<NearbyTransferState>(in.variant(7));
  t.item_name = in.string();
  t.size_bytes = in.u64();
  t.transferred_bytes = in.u64();
  t.approved_destinations = in.sequence([](Decoder& d) {
    NearbyDestination destination;
    destination.id = get_uuid(d);
    destination.label = d.string();
    destination.folder = d.byte_text();
    return destination;
  });
  t.retryable = in.flag();
  t.error = in.optional([](Decoder& d) { return d.string(); });
  return t;
}

decltype(NearbyRequest::body) get_request_body(Decoder& in) {
  // variant(4) refuses an index above 4, as the tests' "unknown variant 5" shows, so the default
  // branch stands for index 4, the cancel request.
  switch (in.variant(4)) {
    case 0:
      return StatusRequest{};
    case 1: {
      SendRequest s;
      s.target_device = get_uuid(in);
      s.item_path = in.byte_text();
      return s;
    }
    case 2: {
      DecideRequest d;
      d.transfer_id = get_uuid(in);
      d.decision = static_cast<NearbyDecision>(in.variant(1));
      d.destination = in.byte_text();
      d.remember_destination = in.flag();
      return d;
    }
    case 3:
      return RetryRequest{get_uuid(in)};
    default:
      return CancelRequest{get_uuid(in)};
  }
}

decltype(NearbyResponse::body) get_response_body(Decoder& in) {
  // Same scheme as requests: default stands for index 3, the refusal, once variant(3) has bounded
  // the index.
  switch (in.variant(3)) {
    case 0: {
      NearbyStatus s;
      s.devices = in.sequence(get_device);
      s.transfers = in.sequence(get_transfer);
      return s;
    }
    case 1:
      return TransferQueued{get_uuid(in)};
    case 2:
      return TransferDone{get_uuid(in)};
    default:
      return NearbyRefused{in.string()};
  }
}

}  // namespace

std::vector<std::uint8_t> encode_nearby_request(const NearbyRequest& request) {
  Encoder out;
  // The header order is sender id, request id, body index, and decode_nearby_request reads it back
  // in that order, so the two must change together.
  out.string(request.sender_app_id).varint(request.request_id).varint(request.body.index());
  std::visit(sys::Overloaded{
                 [](const StatusRequest&) {},
                 [&](const SendRequest& s) {
                   put_uuid(out, s.target_device);
                   out.bytes(s.item_path);
                 },
                 [&](const DecideRequest& d) {
                   put_uuid(out, d.transfer_id);
                   out.varint(static_cast<std::uint64_t>(d.decision));
                   out.bytes(d.destination).flag(d.remember_destination);
                 },
                 [&](const RetryRequest& r) { put_uuid(out, r.transfer_id); },
                 [&](const CancelRequest& c) { put_uuid(out, c.transfer_id); },
             },
             request.body);
  return out.take();
}

std::expected<NearbyRequest, wire_frame::DecodeError> decode_nearby_request(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  NearbyRequest request;
  request.sender_app_id = in.string();
  request.request_id = in.u64();
  request.body = get_request_body(in);
  // finish yields a DecodeError instead of the request when decoding failed or bytes remain after
  // the value, as "1 trailing bytes after value" in the tests shows.
  return in.finish(std::move(request));
}

std::vector<std::uint8_t> encode_nearby_response(const NearbyResponse& response) {
  Encoder out;
  out.varint(response.request_id).varint(response.body.index());
  std::visit(sys::Overloaded{
                 [&](const NearbyStatus& s) {
                   out.sequence(s.devices, put_device);
                   out.sequence(s.transfers, put_transfer);
                 },
                 [&](const TransferQueued& q) { put_uuid(out, q.transfer_id); },
                 [&](const TransferDone& d) { put_uuid(out, d.transfer_id); },
                 [&](const NearbyRefused& r) { out.string(r.error); },
             },
             response.body);
  return out.take();
}

std::expected<NearbyResponse, wire_frame::DecodeError> decode_nearby_response(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  NearbyResponse response;
  response.request_id = in.u64();
  response.body = get_response_body(in);
  return in.finish(std::move(response));
}

}  // namespace runtime_collab
