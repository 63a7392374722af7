#pragma once

#include <collab_types/keys.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The people of the simulated workspace and their devices. Every key is a real Ed25519 key
/// made from a fixed seed, so the history entries the filesystem publishes, the grants of the
/// share service and the trusted identity file all name the same people on every run.
namespace workspace_sim {

using Seed = std::array<std::uint8_t, 32>;

/// What a certified device may do, as its certificate says.
struct DeviceCapabilities {
  bool own_workspaces = false;
  bool admit_devices = false;
  bool act_as_host = false;
  bool read_all_workspaces = false;
};

struct SimDevice {
  std::string label;
  Seed seed{};  ///< the Ed25519 seed of the device key
  collab_types::PublicKey key{};
  DeviceCapabilities capabilities;
  /// When the device's certificate runs out (nanoseconds since the Unix epoch); none: never.
  std::optional<std::uint64_t> expires_at_ns;
};

struct SimPerson {
  std::string display_name;
  Seed seed{};  ///< the Ed25519 seed of the person's root key
  collab_types::PublicKey root_key{};
  std::vector<SimDevice> devices;
};

/// The workspace's people: Ada Lovelace (this laptop, her phone and her tablet), Grace Hopper
/// (a desktop that hosts) and Alan Turing (a tablet and a workstation). The first person is the
/// user of this machine and the first of her devices is this machine; her other devices are
/// the nearby runtime's devices.
const std::vector<SimPerson>& people();

/// This user on this device: the author of local edits and resolutions.
collab_types::HistoryActor local_actor();
/// A person's device as a history actor.
collab_types::HistoryActor actor(const SimPerson& person, std::size_t device);
/// The person by display name; aborts on a name that is not one of `people()` (scenario
/// scripts name them literally).
const SimPerson& person_named(std::string_view display_name);

}  // namespace workspace_sim
