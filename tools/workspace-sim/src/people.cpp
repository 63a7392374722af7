/*
 * Provides a fixed set of simulated people and their devices, with keys derived from their names
 * so that every run gets the same identities. Each key pair comes from a seed that is the SHA-256
 * of a labelled name, and only the seed and public key are kept; people() builds the list once and
 * the other functions look into it.
 */
#include "workspace_sim/people.h"

#include <sodium.h>

#include <cassert>
#include <cstdlib>

#include "ids.h"

namespace workspace_sim {
namespace {

struct KeyPair {
  Seed seed{};
  collab_types::PublicKey key{};
};

KeyPair key_pair(std::string_view name) {
  // sodium_init may be called on every key; a negative result only trips the assert.
  [[maybe_unused]] int ready = sodium_init();
  assert(ready >= 0 && "libsodium could not start");
  KeyPair out;
  out.seed = sha256("workspace-sim key " + std::string(name));
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  crypto_sign_seed_keypair(out.key.data(), secret.data(), out.seed.data());
  // The secret key is wiped at once; the kept seed can recreate it.
  sodium_memzero(secret.data(), secret.size());
  return out;
}

struct DeviceSetup {
  std::string label;
  DeviceCapabilities capabilities;
};

SimPerson make_person(std::string name, std::initializer_list<DeviceSetup> devices) {
  SimPerson person;
  auto root = key_pair("person " + name);
  person.display_name = std::move(name);
  person.seed = root.seed;
  person.root_key = root.key;
  for (const auto& [label, capabilities] : devices) {
    // Device labels are prefixed with the owner's name, so equal labels of different people still
    // get different keys.
    auto device = key_pair("device " + person.display_name + " " + label);
    person.devices.push_back({label, device.seed, device.key, capabilities, std::nullopt});
  }
  return person;
}

}  // namespace

const std::vector<SimPerson>& people() {
  // Built on first call and kept for the program's life; the first person's first device is the
  // local actor.
  static const std::vector<SimPerson> all = {
      make_person("Ada Lovelace",
                  {{"Ada's laptop", {.own_workspaces = true, .admit_devices = true}},
                   {"Ada's phone", {}},
                   {"Ada's tablet", {}}}),
      make_person("Grace Hopper", {{"Grace's desktop", {.act_as_host = true}}}),
      make_person("Alan Turing", {{"Alan's tablet", {}}, {"Alan's workstation", {}}}),
  };
  return all;
}

collab_types::HistoryActor actor(const SimPerson& person, std::size_t device) {
  // vector::at throws out_of_range for a device index the person lacks.
  return {person.root_key, person.devices.at(device).key};
}

collab_types::HistoryActor local_actor() {
  return actor(people().front(), 0);
}

const SimPerson& person_named(std::string_view display_name) {
  for (const auto& person : people()) {
    if (person.display_name == display_name) return person;
  }
  // An unknown name ends the program.
  std::abort();
}

}  // namespace workspace_sim
