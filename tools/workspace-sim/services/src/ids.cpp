/*
 * Builds a UUID from two tag bytes, the version-4 and variant bits, and the low six bytes of n in
 * big-endian order; higher bits of n are dropped.
 */
#include "workspace_sim/ids.h"

namespace workspace_sim {

collab_types::Uuid counter_uuid(std::uint8_t tag0, std::uint8_t tag1, std::uint64_t n) {
  collab_types::Uuid id;
  id.bytes[0] = tag0;
  id.bytes[1] = tag1;
  id.bytes[6] = 0x40;
  id.bytes[8] = 0x80;
  for (int i = 0; i < 6; ++i)
    id.bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
  return id;
}

}  // namespace workspace_sim
