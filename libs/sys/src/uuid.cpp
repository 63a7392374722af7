/*
 * Makes random version-4 UUIDs and prints any 16 bytes in the hyphenated 8-4-4-4-12 form of 36
 * characters.
 */
#include "sys/uuid.h"

#include "sys/hex.h"
#include "sys/random_bytes.h"

namespace sys {

UuidBytes as_version4(UuidBytes bytes) {
  // The high nibble of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
  // the variant.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

UuidBytes random_uuid() {
  UuidBytes bytes{};
  fill_random(bytes);
  return as_version4(bytes);
}

std::string uuid_text(std::span<const std::uint8_t, 16> bytes) {
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    append_hex_byte(out, bytes[i]);
  }
  return out;
}

}  // namespace sys
