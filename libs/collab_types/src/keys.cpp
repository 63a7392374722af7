#include "collab_types/keys.h"

#include "sys/hex.h"

namespace collab_types {

std::string digest_hex(const Digest& digest) {
  return sys::to_hex(digest);
}

std::optional<Digest> parse_digest_hex(std::string_view text) {
  // Only the lower-case form is a digest's text, so one digest has one text.
  Digest out{};
  if (!sys::from_hex(text, out, sys::HexCase::Lower)) return std::nullopt;
  return out;
}

}  // namespace collab_types
