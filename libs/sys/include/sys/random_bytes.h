#pragma once

#include <cstdint>
#include <span>

namespace sys {

/// Fills `out` from the kernel's random source (getrandom), waiting for it only at boot
/// before it is first seeded. Where getrandom is missing (kernels before 3.17) the library's
/// random_device fills the rest, so a caller always gets its bytes.
void fill_random(std::span<std::uint8_t> out);

}  // namespace sys
