#pragma once

/// The trusted identity projection: the signed JSON document in which the system publishes the
/// people of the workspace and the devices each of them certified. This library reads the
/// document's two versions strictly (every record refuses keys it does not define and misses
/// none it needs, and a key given twice refuses the document) and validates what it read.
///
///   version 1: {"schema_version": 1, "humans": [{"root_public_key": KEY, "display_name": TEXT}]}
///   version 2: {"schema_version": 2, "humans": [{"root_public_key": KEY, "display_name": TEXT,
///                "devices": [{"certificate": {"user_public_key": KEY, "device_public_key": KEY,
///                "device_label": TEXT, "capabilities": {"can_own_workspaces": BOOL,
///                "can_admit_devices": BOOL, "can_act_as_host": BOOL,
///                "can_read_all_workspaces": BOOL}, "issued_at_ns": INT,
///                "expires_at_ns": INT or null (optional), "signature": 64 BYTES}}]}]}
///
/// KEY is a 32-byte Ed25519 public key written as 32 integers from 0 to 255; the signature is
/// 64 such integers, or a string whose UTF-8 bytes are the 64 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab_types/keys.h"

namespace vask_user_identity {

using collab_types::PublicKey;
using Signature = std::array<std::uint8_t, 64>;

/// A document larger than this is refused before any of it is read.
inline constexpr std::size_t kMaxProjectionBytes = 131'072;

struct DeviceCapabilities {
  bool can_own_workspaces = false;
  bool can_admit_devices = false;
  bool can_act_as_host = false;
  bool can_read_all_workspaces = false;
  friend bool operator==(const DeviceCapabilities&, const DeviceCapabilities&) = default;
};

/// A device's certificate, issued by the person whose key is `user_public_key`.
struct DeviceCert {
  PublicKey user_public_key{};
  /// The device's own key: where deliveries for the person go.
  PublicKey device_public_key{};
  std::string device_label;
  DeviceCapabilities capabilities;
  std::uint64_t issued_at_ns = 0;
  /// None: the certificate never expires.
  std::optional<std::uint64_t> expires_at_ns;
  Signature signature{};
  friend bool operator==(const DeviceCert&, const DeviceCert&) = default;
};

struct GovernedDeviceIdentityV2 {
  DeviceCert certificate;
  friend bool operator==(const GovernedDeviceIdentityV2&,
                         const GovernedDeviceIdentityV2&) = default;
};

struct GovernedHumanIdentityV2 {
  /// Identifies the person.
  PublicKey root_public_key{};
  std::string display_name;
  std::vector<GovernedDeviceIdentityV2> devices;
  friend bool operator==(const GovernedHumanIdentityV2&, const GovernedHumanIdentityV2&) = default;
};

/// Why a document that was read is not to be trusted.
struct ValidationError {
  std::string reason;
};

struct TrustedIdentityProjectionV2 {
  std::uint16_t schema_version = 2;
  std::vector<GovernedHumanIdentityV2> humans;

  /// Checks what the format alone cannot: the version is 2, every key is a valid Ed25519
  /// point, each certificate was issued by the person it is listed under, and no person (root
  /// key) or device (device key) appears twice. `now_ns` is the time certificates are judged
  /// at; certificate signatures are the issuing service's business and are not judged here, so
  /// no rule depends on it yet. Expired certificates are not an error: the reader drops them.
  std::expected<void, ValidationError> validate(std::uint64_t now_ns) const;
};

struct GovernedHumanIdentityV1 {
  PublicKey root_public_key{};
  std::string display_name;
  friend bool operator==(const GovernedHumanIdentityV1&, const GovernedHumanIdentityV1&) = default;
};

struct TrustedIdentityProjectionV1 {
  std::uint16_t schema_version = 1;
  std::vector<GovernedHumanIdentityV1> humans;

  /// Checks that the version is 1. Version-1 documents carry no certificates; what their
  /// persons must satisfy is the reader's rule (see the directory's loader).
  std::expected<void, ValidationError> validate() const;
};

/// The top level's "schema_version" when the document is a JSON object that has one holding an
/// unsigned integer (other keys are not looked at); none for anything else: no object, no such
/// key, a negative, fractional or textual value, malformed JSON, or a document above
/// kMaxProjectionBytes.
std::optional<std::uint64_t> schema_version_of(std::string_view json);

/// The document read strictly as one version's record; none when it is not exactly that record
/// (or above kMaxProjectionBytes). The version number itself is checked by `validate`.
std::optional<TrustedIdentityProjectionV1> parse_projection_v1(std::string_view json);
std::optional<TrustedIdentityProjectionV2> parse_projection_v2(std::string_view json);

/// Whether `key` decompresses to a point of Ed25519 (a public key something could have signed
/// with). The all-zero key and other small-order points are refused too.
bool is_valid_public_key(const PublicKey& key);

}  // namespace vask_user_identity
