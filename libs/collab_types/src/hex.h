#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace collab_types::detail {

/// Lower-case hex digits of the bytes, appended to `out`.
inline void append_hex(std::string& out, std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
}

}  // namespace collab_types::detail
