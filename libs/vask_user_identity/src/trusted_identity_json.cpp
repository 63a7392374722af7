// Reading the trusted identity projection strictly, straight from the text: records are objects
// only, unknown, missing and repeated keys refuse the document.

#include "collab_types/detail/record_reader.h"
#include "vask_user_identity/trusted_identity.h"

namespace vask_user_identity {
namespace {

using collab_types::detail::FieldNames;
using collab_types::detail::JsonCursor;
using collab_types::detail::RecordForms;
using collab_types::detail::required_fields;
using collab_types::detail::UnknownKeys;
namespace detail = collab_types::detail;

/// A record of named fields; the identity document has no array form of its records.
template <std::size_t N, class ReadField>
bool read_object(JsonCursor& c, const FieldNames<N>& names, std::uint32_t required,
                 ReadField&& read_field) {
  // Every record in this document goes through here, so unknown keys refuse it and only the object
  // form is read; `required` is the mask made by required_fields from field indices.
  return detail::read_record(c, names, required, std::forward<ReadField>(read_field),
                             UnknownKeys::Refuse, RecordForms::ObjectOnly);
}

/// 64 integers, or a string of exactly 64 bytes.
bool read_signature(JsonCursor& c, Signature& out) {
  // Anything other than a string is read as an array of integers, whose own reader enforces the
  // length.
  if (c.peek() != '"') return detail::read_byte_array(c, out);
  std::string_view text;
  // The length is counted in bytes, so a string of 64 characters that contains multi-byte
  // characters is longer than 64 and is refused.
  if (!c.read_string_view(text) || text.size() != out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>(text[i]);
  return true;
}

bool read_capabilities(JsonCursor& c, DeviceCapabilities& out) {
  static constexpr FieldNames<4> kFields{"can_own_workspaces", "can_admit_devices",
                                         "can_act_as_host", "can_read_all_workspaces"};
  // The flags follow the order of kFields, so the field index the reader passes selects the flag
  // directly.
  bool* const flags[] = {&out.can_own_workspaces, &out.can_admit_devices, &out.can_act_as_host,
                         &out.can_read_all_workspaces};
  return read_object(c, kFields, required_fields({0, 1, 2, 3}),
                     [&](std::size_t field) { return c.read_bool(*flags[field]); });
}

bool read_certificate(JsonCursor& c, DeviceCert& out) {
  static constexpr FieldNames<7> kFields{"user_public_key", "device_public_key", "device_label",
                                         "capabilities",    "issued_at_ns",      "expires_at_ns",
                                         "signature"};
  // Index 5, expires_at_ns, is left out of the required set, so it may be absent; read_optional
  // also accepts null, which leaves it none.
  return read_object(c, kFields, required_fields({0, 1, 2, 3, 4, 6}), [&](std::size_t field) {
    switch (field) {
      case 0:
        return detail::read_bytes32(c, out.user_public_key);
      case 1:
        return detail::read_bytes32(c, out.device_public_key);
      case 2:
        return c.read_string(out.device_label);
      case 3:
        return read_capabilities(c, out.capabilities);
      case 4:
        return c.read_u64(out.issued_at_ns);
      case 5:
        return detail::read_optional(c, out.expires_at_ns, detail::read_u64);
      // Only index 6, the signature, reaches this branch.
      default:
        return read_signature(c, out.signature);
    }
  });
}

bool read_device(JsonCursor& c, GovernedDeviceIdentityV2& out) {
  static constexpr FieldNames<1> kFields{"certificate"};
  return read_object(c, kFields, required_fields({0}),
                     [&](std::size_t) { return read_certificate(c, out.certificate); });
}

bool read_human_v2(JsonCursor& c, GovernedHumanIdentityV2& out) {
  static constexpr FieldNames<3> kFields{"root_public_key", "display_name", "devices"};
  return read_object(c, kFields, required_fields({0, 1, 2}), [&](std::size_t field) {
    if (field == 0) return detail::read_bytes32(c, out.root_public_key);
    if (field == 1) return c.read_string(out.display_name);
    // Index 2, "devices"; read_array reads each element as a device record.
    return detail::read_array(c, out.devices, read_device);
  });
}

bool read_human_v1(JsonCursor& c, GovernedHumanIdentityV1& out) {
  static constexpr FieldNames<2> kFields{"root_public_key", "display_name"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    if (field == 0) return detail::read_bytes32(c, out.root_public_key);
    return c.read_string(out.display_name);
  });
}

/// A version's top-level record: its version number and its persons.
template <class Projection, class ReadHuman>
bool read_projection(JsonCursor& c, Projection& out, ReadHuman read_human) {
  static constexpr FieldNames<2> kFields{"schema_version", "humans"};
  return read_object(c, kFields, required_fields({0, 1}), [&](std::size_t field) {
    // The version is read as any unsigned integer that fits, so 3 reads here and is refused only
    // by validate.
    if (field == 0) return detail::read_uint(c, out.schema_version);
    return detail::read_array(c, out.humans, read_human);
  });
}

}  // namespace

// Unknown keys are skipped, so only "schema_version" is checked; parse_document still applies the
// size bound, so a document one byte over it gives none.
std::optional<std::uint64_t> schema_version_of(std::string_view json) {
  static constexpr FieldNames<1> kFields{"schema_version"};
  return detail::parse_document<std::uint64_t>(
      json, kMaxProjectionBytes, [&](JsonCursor& c, std::uint64_t& out) {
        return detail::read_record(
            c, kFields, required_fields({0}), [&](std::size_t) { return c.read_u64(out); },
            UnknownKeys::Skip, RecordForms::ObjectOnly);
      });
}

// The reader for the version is chosen by the caller, usually after schema_version_of; the version
// number itself is not checked here.
std::optional<TrustedIdentityProjectionV1> parse_projection_v1(std::string_view json) {
  return detail::parse_document<TrustedIdentityProjectionV1>(
      json, kMaxProjectionBytes, [](JsonCursor& c, TrustedIdentityProjectionV1& out) {
        return read_projection(c, out, read_human_v1);
      });
}

std::optional<TrustedIdentityProjectionV2> parse_projection_v2(std::string_view json) {
  return detail::parse_document<TrustedIdentityProjectionV2>(
      json, kMaxProjectionBytes, [](JsonCursor& c, TrustedIdentityProjectionV2& out) {
        return read_projection(c, out, read_human_v2);
      });
}

}  // namespace vask_user_identity
