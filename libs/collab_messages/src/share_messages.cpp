/*
 * Encodes and decodes the share service's single request and response, which carry no version: the
 * variant index comes first, then the alternative's fields in a fixed order that the encoder and
 * decoder must keep alike. Ids go out as 16-byte length-prefixed strings through put_uuid and
 * get_uuid, which the received-file messages also use; keys go out as 32 raw bytes. The Decoder
 * keeps the first failure, so reads run on without checks, and finish reports the error or refuses
 * leftover bytes.
 */
#include "collab_messages/share_messages.h"

#include <algorithm>

#include "sys/overloaded.h"

namespace collab_messages {
namespace {

using wire_frame::Decoder;
using wire_frame::Encoder;

void put_key(Encoder& out, const PublicKey& key) {
  // No length is written, so the reader must know the width, which get_key fixes at 32.
  out.fixed(key);
}
PublicKey get_key(Decoder& in) {
  return in.fixed<32>();
}
void put_expiry(Encoder& out, const std::optional<std::uint64_t>& expiry) {
  // Each number written with varint in this file is read back with u64 or u32 in the matching
  // decoder, as get_expiry does here.
  out.optional(expiry, [](Encoder& o, std::uint64_t v) { o.varint(v); });
}
std::optional<std::uint64_t> get_expiry(Decoder& in) {
  return in.optional([](Decoder& d) { return d.u64(); });
}

// In a request the permission is declared as one byte; in a response it is an enum and so a
// variant index. For 0 and 1 the bytes are the same, the readers are not.
SharePermission get_permission_byte(Decoder& in) {
  const std::uint8_t b = in.u8();
  // fail records the error; the View returned for a bad byte is dropped when finish reports that
  // error.
  if (b > 1) in.fail("invalid permission " + std::to_string(b));
  return b == 1 ? SharePermission::Edit : SharePermission::View;
}

ShareRequest get_request_body(Decoder& in) {
  // Three request alternatives, indices 0 to 2, in the order of ShareRequest's alternatives, which
  // is what encode_share_request writes through index().
  switch (in.variant(2)) {
    case 0: {
      SharePersonRequest r;
      r.record_id = get_uuid(in);
      r.recipient = get_key(in);
      r.devices = in.sequence(get_key);
      r.permission = get_permission_byte(in);
      r.expiry_ms = get_expiry(in);
      return r;
    }
    case 1: {
      ShareLinkRequest r;
      r.record_id = get_uuid(in);
      r.permission = get_permission_byte(in);
      // A link's expiry is required, so it is read directly rather than through optional.
      r.expiry_ms = in.u64();
      r.max_redemptions = in.optional([](Decoder& d) { return d.u32(); });
      return r;
    }
    default:
      return RevokeGrantRequest{get_uuid(in)};
  }
}

ShareCreated get_created(Decoder& in) {
  ShareCreated c;
  c.grant_id = get_uuid(in);
  c.record_id = get_uuid(in);
  c.delivery_id = get_uuid(in);
  c.recipient = get_key(in);
  // In a response, the permission and the delivery state are variant indices bounded to 0 and 1,
  // unlike the request's permission byte.
  c.permission = static_cast<SharePermission>(in.variant(1));
  c.expiry_ms = get_expiry(in);
  c.granted_by = get_key(in);
  c.delivery = static_cast<DeliveryState>(in.variant(1));
  return c;
}

ShareResponse get_response_body(Decoder& in) {
  // Four response alternatives; a refused response's code is bounded to the six refusal codes by
  // variant(5).
  switch (in.variant(3)) {
    case 0:
      return get_created(in);
    case 1:
      return ShareLink{in.string()};
    case 2: {
      GrantRevoked r;
      r.grant_id = get_uuid(in);
      r.was_active = in.flag();
      return r;
    }
    default:
      return ShareRefused{static_cast<ShareRefusalCode>(in.variant(5))};
  }
}

}  // namespace

void put_uuid(Encoder& out, const Uuid& id) {
  out.bytes(std::span(id.bytes));
}

Uuid get_uuid(Decoder& in) {
  // Reads one length-prefixed byte string. After an earlier failure the contents are not looked at
  // and a default Uuid goes back; a wrong length, such as 15 bytes, fails with "identifier of 15
  // bytes, not 16".
  const std::vector<std::uint8_t> raw = in.bytes();
  Uuid id;
  if (!in.ok()) return id;
  if (raw.size() != id.bytes.size()) {
    in.fail("identifier of " + std::to_string(raw.size()) + " bytes, not 16");
    return id;
  }
  std::copy(raw.begin(), raw.end(), id.bytes.begin());
  return id;
}

std::string_view refusal_code_text(ShareRefusalCode code) {
  switch (code) {
    case ShareRefusalCode::UnsupportedVersion:
      return "UnsupportedVersion";
    case ShareRefusalCode::InvalidRequest:
      return "InvalidRequest";
    case ShareRefusalCode::RecordNotFound:
      return "RecordNotFound";
    case ShareRefusalCode::LimitReached:
      return "LimitReached";
    case ShareRefusalCode::FrameTooLarge:
      return "FrameTooLarge";
    case ShareRefusalCode::Internal:
      return "Internal";
  }
  return "Internal";
}

std::vector<std::uint8_t> encode_share_request(const ShareRequest& request) {
  Encoder out;
  out.varint(request.index());
  std::visit(sys::Overloaded{
                 [&](const SharePersonRequest& r) {
                   put_uuid(out, r.record_id);
                   put_key(out, r.recipient);
                   out.sequence(r.devices, put_key);
                   // The request writes the permission's raw byte, which get_permission_byte
                   // checks is 0 or 1.
                   out.u8(static_cast<std::uint8_t>(r.permission));
                   put_expiry(out, r.expiry_ms);
                 },
                 [&](const ShareLinkRequest& r) {
                   put_uuid(out, r.record_id);
                   out.u8(static_cast<std::uint8_t>(r.permission));
                   out.varint(r.expiry_ms);
                   out.optional(r.max_redemptions,
                                [](Encoder& o, std::uint32_t v) { o.varint(v); });
                 },
                 [&](const RevokeGrantRequest& r) { put_uuid(out, r.grant_id); },
             },
             request);
  return out.take();
}

std::expected<ShareRequest, wire_frame::DecodeError> decode_share_request(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  ShareRequest request = get_request_body(in);
  return in.finish(std::move(request));
}

std::vector<std::uint8_t> encode_share_response(const ShareResponse& response) {
  Encoder out;
  out.varint(response.index());
  std::visit(sys::Overloaded{
                 [&](const ShareCreated& c) {
                   put_uuid(out, c.grant_id);
                   put_uuid(out, c.record_id);
                   put_uuid(out, c.delivery_id);
                   put_key(out, c.recipient);
                   // Here the same enum goes out as a varint, which get_created reads back with
                   // variant(1).
                   out.varint(static_cast<std::uint64_t>(c.permission));
                   put_expiry(out, c.expiry_ms);
                   put_key(out, c.granted_by);
                   out.varint(static_cast<std::uint64_t>(c.delivery));
                 },
                 [&](const ShareLink& l) { out.string(l.link); },
                 [&](const GrantRevoked& r) {
                   put_uuid(out, r.grant_id);
                   out.flag(r.was_active);
                 },
                 [&](const ShareRefused& r) { out.varint(static_cast<std::uint64_t>(r.code)); },
             },
             response);
  return out.take();
}

std::expected<ShareResponse, wire_frame::DecodeError> decode_share_response(
    std::span<const std::uint8_t> payload) {
  Decoder in(payload);
  ShareResponse response = get_response_body(in);
  return in.finish(std::move(response));
}

}  // namespace collab_messages
