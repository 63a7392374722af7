#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace sys {

/// The 16 bytes of a UUID.
using UuidBytes = std::array<std::uint8_t, 16>;

/// The bytes with the version nibble 4 and the variant bits 10 of RFC 9562 set.
UuidBytes as_version4(UuidBytes bytes);

/// A fresh random UUID of version 4: 122 random bits, the version nibble 4 and the variant
/// bits 10 (RFC 9562). The one UUID generator of the program, the libraries and the tools.
UuidBytes random_uuid();

/// The hyphenated lower-case form: 123e4567-e89b-42d3-a456-426614174000.
std::string uuid_text(std::span<const std::uint8_t, 16> bytes);

}  // namespace sys
