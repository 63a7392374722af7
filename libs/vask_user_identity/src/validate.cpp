// What a trusted identity document must satisfy beyond its form.

#include <sodium.h>

#include <set>

#include "vask_user_identity/trusted_identity.h"

namespace vask_user_identity {
namespace {

std::unexpected<ValidationError> invalid(std::string reason) {
  return std::unexpected(ValidationError{std::move(reason)});
}

/// Adds `key` to `seen`; false when it was there already.
bool first_time(std::set<PublicKey>& seen, const PublicKey& key) {
  // set::insert returns false as its second member when the key is already present.
  return seen.insert(key).second;
}

// Checks the issuer against the person's root key first, then that the device key is a point, then
// that the key is unique across the whole document, since `device_keys` is shared by all persons.
std::expected<void, ValidationError> validate_device(const GovernedHumanIdentityV2& human,
                                                     const DeviceCert& cert,
                                                     std::set<PublicKey>& device_keys) {
  if (cert.user_public_key != human.root_public_key) {
    return invalid("a certificate of " + human.display_name + " was issued by another key");
  }
  if (!is_valid_public_key(cert.device_public_key)) {
    return invalid("the device key of " + cert.device_label + " is not an Ed25519 key");
  }
  if (!first_time(device_keys, cert.device_public_key)) {
    return invalid("the device key of " + cert.device_label + " is listed twice");
  }
  return {};
}

}  // namespace

bool is_valid_public_key(const PublicKey& key) {
  // sodium_init is idempotent and thread-safe. Without it no key is trusted.
  static const bool ready = sodium_init() >= 0;
  // The library returns 1 only for a valid point that is not of small order.
  return ready && crypto_core_ed25519_is_valid_point(key.data()) == 1;
}

std::expected<void, ValidationError> TrustedIdentityProjectionV2::validate(
    [[maybe_unused]] std::uint64_t now_ns) const {
  if (schema_version != 2) return invalid("not a version 2 document");
  // `device_keys` lives outside the loop, so one device listed under two persons is refused as
  // well.
  std::set<PublicKey> root_keys;
  std::set<PublicKey> device_keys;
  for (const GovernedHumanIdentityV2& human : humans) {
    if (!is_valid_public_key(human.root_public_key)) {
      return invalid("the key of " + human.display_name + " is not an Ed25519 key");
    }
    if (!first_time(root_keys, human.root_public_key)) {
      return invalid("the key of " + human.display_name + " is listed twice");
    }
    for (const GovernedDeviceIdentityV2& device : human.devices) {
      // The first failing certificate decides the result; later entries are not checked.
      if (auto ok = validate_device(human, device.certificate, device_keys); !ok) return ok;
    }
  }
  return {};
}

std::expected<void, ValidationError> TrustedIdentityProjectionV1::validate() const {
  if (schema_version != 1) return invalid("not a version 1 document");
  return {};
}

}  // namespace vask_user_identity
