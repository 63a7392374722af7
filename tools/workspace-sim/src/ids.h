#pragma once

#include <collab_types/keys.h>
#include <collab_types/uuid.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace workspace_sim {

using collab_types::Digest;
using collab_types::PublicKey;
using collab_types::Uuid;

using collab_types::random_uuid;
/// A version-4 UUID derived from a digest of `seed`, for ids that must be stable (cursors,
/// scenario items).
Uuid derived_uuid(std::string_view seed);

Digest sha256(std::span<const std::uint8_t> bytes);
Digest sha256(std::string_view bytes);
/// The digest of a file's content; none when it cannot be read.
std::optional<Digest> sha256_file(const std::filesystem::path& path);

using collab_types::digest_hex;
using collab_types::parse_digest_hex;

/// Milliseconds since the Unix epoch by the system clock.
std::uint64_t system_now_ms();

}  // namespace workspace_sim
