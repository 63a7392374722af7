#pragma once

// Trusted identity documents for tests: real Ed25519 keys from fixed seeds and the JSON of
// both versions, built as trees so a test can change one field before writing the text.

#include <sodium.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collab_types/keys.h"

namespace vask_user_identity::testing {

using nlohmann::json;

/// The public key of the Ed25519 key pair made from a seed derived from `name`.
inline collab_types::PublicKey key_of(std::string_view name) {
  if (sodium_init() < 0) return {};
  std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
  crypto_generichash(seed.data(), seed.size(), reinterpret_cast<const unsigned char*>(name.data()),
                     name.size(), nullptr, 0);
  collab_types::PublicKey key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
  crypto_sign_seed_keypair(key.data(), secret.data(), seed.data());
  return key;
}

inline json bytes(const collab_types::PublicKey& key) {
  return json(std::vector<int>(key.begin(), key.end()));
}

struct DeviceSpec {
  std::string label;
  std::optional<std::uint64_t> expires_at_ns;
  bool own = false;
  bool admit = false;
  bool host = false;
  bool read_all = false;
  std::uint64_t issued_at_ns = 1'700'000'000'000'000'000;
};

inline json device(const collab_types::PublicKey& person, const DeviceSpec& spec) {
  json cert = {{"user_public_key", bytes(person)},
               {"device_public_key", bytes(key_of("device " + spec.label))},
               {"device_label", spec.label},
               {"capabilities",
                {{"can_own_workspaces", spec.own},
                 {"can_admit_devices", spec.admit},
                 {"can_act_as_host", spec.host},
                 {"can_read_all_workspaces", spec.read_all}}},
               {"issued_at_ns", spec.issued_at_ns},
               {"signature", json(std::vector<int>(64, 7))}};
  if (spec.expires_at_ns) cert["expires_at_ns"] = *spec.expires_at_ns;
  return {{"certificate", cert}};
}

/// A version-2 person whose key is made from `name`, with one device per spec.
inline json human_v2(const std::string& name, const std::vector<DeviceSpec>& devices = {}) {
  const auto key = key_of("person " + name);
  json list = json::array();
  for (const DeviceSpec& spec : devices)
    list.push_back(device(key, spec));
  return {{"root_public_key", bytes(key)}, {"display_name", name}, {"devices", list}};
}

inline json human_v1(const std::string& name, std::optional<std::string> key_name = {}) {
  return {{"root_public_key", bytes(key_of("person " + key_name.value_or(name)))},
          {"display_name", name}};
}

inline json document(int version, json humans) {
  return {{"schema_version", version}, {"humans", std::move(humans)}};
}

}  // namespace vask_user_identity::testing
