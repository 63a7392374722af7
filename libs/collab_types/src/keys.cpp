#include "collab_types/keys.h"

#include "hex.h"

namespace collab_types {
namespace {
constexpr std::string_view kHexDigits = "0123456789abcdef";
}  // namespace

std::string digest_hex(const Digest& digest) {
  std::string out;
  detail::append_hex(out, digest);
  return out;
}

std::optional<Digest> parse_digest_hex(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  Digest out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto high = kHexDigits.find(text[2 * i]);
    auto low = kHexDigits.find(text[2 * i + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return out;
}

}  // namespace collab_types
