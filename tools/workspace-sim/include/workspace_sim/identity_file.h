#pragma once

/// The trusted identity file, version 2: the workspace's people (people.h) with their
/// certified devices, their real Ed25519 keys and device certificates signed by each person's
/// root key (libsodium).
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

#include "workspace_sim/people.h"

namespace workspace_sim {

/// Writes the version-2 document of `people` to `path` (through a temporary file and a
/// rename, so a reader never sees half of it). Certificates are issued at `issued_at_ns`.
std::expected<void, std::string> write_trusted_identities(const std::filesystem::path& path,
                                                          std::span<const SimPerson> people,
                                                          std::uint64_t issued_at_ns);

/// The bytes a device certificate's signature covers (see above).
std::vector<std::uint8_t> device_certificate_message(const collab_types::PublicKey& user_key,
                                                     const collab_types::PublicKey& device_key,
                                                     const std::string& label,
                                                     const DeviceCapabilities& capabilities,
                                                     std::uint64_t issued_at_ns,
                                                     std::optional<std::uint64_t> expires_at_ns);

}  // namespace workspace_sim
