/*
 * Writes the trusted identities file: for each simulated person it derives a signing key from the
 * person's seed, signs a certificate for each of their devices and writes the collected JSON
 * atomically. device_certificate_message fixes the byte layout that is signed, so whatever checks
 * these certificates must rebuild the same bytes. The Signer keeps each secret key only for the
 * span of one person and wipes it afterwards.
 */
#include "workspace_sim/identity_file.h"

#include <sodium.h>

#include <array>

#include "json_forms.h"
#include "sys/atomic_file.h"
#include "sys/system_error.h"

namespace workspace_sim {
namespace {

using collab_types::PublicKey;
using json_forms::Json;
using SecretKey = std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES>;

/// The secret key of a seed; wiped when it goes out of scope.
struct Signer {
  // Derived with libsodium from the seed; the public half is discarded, and certificates name the
  // person's root_key instead.
  SecretKey secret{};
  explicit Signer(const Seed& seed) {
    PublicKey unused{};
    crypto_sign_seed_keypair(unused.data(), secret.data(), seed.data());
  }
  // Zeroes the secret on destruction; copying is deleted so no unwiped duplicate exists.
  ~Signer() { sodium_memzero(secret.data(), secret.size()); }
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;
};

// Appends the low `bytes` bytes of value, most significant first; put_be(out, 0x0102, 4) appends
// 00 00 01 02.
void put_be(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Json capabilities_json(const DeviceCapabilities& c) {
  return {{"can_own_workspaces", c.own_workspaces},
          {"can_admit_devices", c.admit_devices},
          {"can_act_as_host", c.act_as_host},
          {"can_read_all_workspaces", c.read_all_workspaces}};
}

Json device_json(const SimPerson& person, const Signer& signer, const SimDevice& d,
                 std::uint64_t issued_at_ns) {
  const auto message = device_certificate_message(person.root_key, d.key, d.label, d.capabilities,
                                                  issued_at_ns, d.expires_at_ns);
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  // A detached signature over the message, made with the person's secret key.
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(),
                       signer.secret.data());
  Json cert = {{"user_public_key", json_forms::bytes(person.root_key)},
               {"device_public_key", json_forms::bytes(d.key)},
               {"device_label", d.label},
               {"capabilities", capabilities_json(d.capabilities)},
               {"issued_at_ns", issued_at_ns},
               {"signature", json_forms::bytes(signature)}};
  // The field is only written when an expiry exists, though the signed message always has an
  // expiry slot.
  if (d.expires_at_ns) cert["expires_at_ns"] = *d.expires_at_ns;
  return {{"certificate", cert}};
}

}  // namespace

// Layout: the 20-byte domain, user key, device key, 4-byte label length, label bytes, one
// capability byte, 8-byte issue time, a presence byte and an 8-byte expiry (0 when absent),
// integers big-endian.
std::vector<std::uint8_t> device_certificate_message(const PublicKey& user_key,
                                                     const PublicKey& device_key,
                                                     const std::string& label,
                                                     const DeviceCapabilities& capabilities,
                                                     std::uint64_t issued_at_ns,
                                                     std::optional<std::uint64_t> expires_at_ns) {
  // The explicit length keeps the trailing NUL as part of the domain.
  constexpr std::string_view kDomain{"vask-device-cert/v1\0", 20};
  std::vector<std::uint8_t> out(kDomain.begin(), kDomain.end());
  out.insert(out.end(), user_key.begin(), user_key.end());
  out.insert(out.end(), device_key.begin(), device_key.end());
  // Only the low four bytes of the label size are written.
  put_be(out, label.size(), 4);
  out.insert(out.end(), label.begin(), label.end());
  // One bit per capability: owning and hosting alone give 1 | 4 = 5.
  out.push_back(static_cast<std::uint8_t>(
      (capabilities.own_workspaces ? 1 : 0) | (capabilities.admit_devices ? 2 : 0) |
      (capabilities.act_as_host ? 4 : 0) | (capabilities.read_all_workspaces ? 8 : 0)));
  put_be(out, issued_at_ns, 8);
  out.push_back(expires_at_ns ? 1 : 0);
  put_be(out, expires_at_ns.value_or(0), 8);
  return out;
}

std::expected<void, std::string> write_trusted_identities(const std::filesystem::path& path,
                                                          std::span<const SimPerson> people,
                                                          std::uint64_t issued_at_ns) {
  // libsodium must be initialized before key derivation; a negative return means it could not be.
  if (sodium_init() < 0) return std::unexpected(std::string("libsodium did not start"));
  Json humans = Json::array();
  for (const SimPerson& person : people) {
    const Signer signer(person.seed);
    Json devices = Json::array();
    for (const SimDevice& d : person.devices)
      devices.push_back(device_json(person, signer, d, issued_at_ns));
    humans.push_back({{"root_public_key", json_forms::bytes(person.root_key)},
                      {"display_name", person.display_name},
                      {"devices", devices}});
  }
  const Json document = {{"schema_version", 2}, {"humans", humans}};
  // Like any file the simulator makes: readable by all, under the umask.
  auto written = sys::write_file_atomically(path, document.dump(2) + "\n", {.mode = 0666});
  if (!written) {
    return std::unexpected("could not replace " + path.string() + ": " +
                           sys::system_error_text(written.error().os_error));
  }
  return {};
}

}  // namespace workspace_sim
