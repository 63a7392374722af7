#pragma once

/// The trusted identity file, version 2: the people of the workspace with their certified
/// devices, real Ed25519 keys (libsodium) and device certificates signed by each person's root
/// key.
///
/// Keys are made from seeds derived from the names (BLAKE2b of "vask-sim person:" and the
/// display name, or "vask-sim device:", the display name, "/" and the label), so a run writes
/// the same keys every time and screenshots and tests can name them.
///
/// A certificate's signature is the person's Ed25519 signature (detached, 64 bytes) over
/// `device_certificate_message`:
///   "vask-device-cert/v1" and a 0 byte, the user public key (32), the device public key (32),
///   the label's length (4 bytes, big-endian) and its UTF-8 bytes, one capability byte (bit 0
///   own workspaces, bit 1 admit devices, bit 2 act as host, bit 3 read all workspaces),
///   issued_at_ns (8 bytes, big-endian), 1 and expires_at_ns (8 bytes) or 0 and 8 zero bytes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "collab_types/keys.h"

namespace workspace_sim {

using collab_types::PublicKey;

struct DeviceCapabilities {
  bool own_workspaces = false;
  bool admit_devices = false;
  bool act_as_host = false;
  bool read_all_workspaces = false;
};

struct SimDevice {
  std::string label;
  DeviceCapabilities capabilities;
  std::optional<std::uint64_t> expires_at_ns;
};

struct SimPerson {
  std::string display_name;
  std::vector<SimDevice> devices;
};

/// What was written, with the public keys the file names.
struct WrittenDevice {
  std::string label;
  PublicKey public_key{};
};
struct WrittenPerson {
  std::string display_name;
  PublicKey root_public_key{};
  std::vector<WrittenDevice> devices;
};

/// The people of the demo workspace: Ada Lovelace (laptop and phone), Grace Hopper (one
/// workstation that hosts), Alan Turing (no certified device).
std::vector<SimPerson> sample_people();

/// Writes the version-2 document to `path` (through a temporary file and a rename, so a reader
/// never sees half of it). Certificates are issued at `issued_at_ns`.
std::expected<std::vector<WrittenPerson>, std::string> write_trusted_identities(
    const std::filesystem::path& path, std::span<const SimPerson> people,
    std::uint64_t issued_at_ns);

/// The bytes a device certificate's signature covers (see above).
std::vector<std::uint8_t> device_certificate_message(const PublicKey& user_key,
                                                     const PublicKey& device_key,
                                                     const std::string& label,
                                                     const DeviceCapabilities& capabilities,
                                                     std::uint64_t issued_at_ns,
                                                     std::optional<std::uint64_t> expires_at_ns);

}  // namespace workspace_sim
