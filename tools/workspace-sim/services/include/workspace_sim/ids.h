#pragma once

#include <cstdint>

#include "collab_types/uuid.h"

namespace workspace_sim {

/// Readable identifiers unique within a run: two tag bytes, the version and variant bits of a
/// random UUID, and a counter in the last six bytes.
collab_types::Uuid counter_uuid(std::uint8_t tag0, std::uint8_t tag1, std::uint64_t n);

}  // namespace workspace_sim
