/*
 * Parses UUID text in four forms, chosen by length, and prints UUIDs as plain or hyphenated hex.
 * random_uuid wraps the bytes from sys::random_uuid.
 */
#include "collab_types/uuid.h"

#include "sys/hex.h"
#include "sys/uuid.h"

namespace collab_types {
namespace {

// Reads 32 hex digits of either case, allowing hyphens only at the four places of the
// hyphenated form.
std::optional<Uuid> parse_digits(std::string_view text, bool hyphenated) {
  std::string digits;
  if (hyphenated) {
    for (std::size_t at = 0; at < text.size(); ++at) {
      // In the 36-character form this leaves exactly 32 digits. A hyphen anywhere else fails, and
      // so does a digit in one of the hyphen places.
      const bool hyphen_place = at == 8 || at == 13 || at == 18 || at == 23;
      if ((text[at] == '-') != hyphen_place) return std::nullopt;
      if (!hyphen_place) digits.push_back(text[at]);
    }
    text = digits;
  }
  Uuid out;
  if (!sys::from_hex(text, out.bytes)) return std::nullopt;
  return out;
}

}  // namespace

Uuid random_uuid() {
  return Uuid{sys::random_uuid()};
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  if (text.size() == 32) return parse_digits(text, false);
  if (text.size() == 36) return parse_digits(text, true);
  // The braced form is 38 characters, and stripping the braces leaves the 36-character hyphenated
  // form. The urn prefix below is matched case-sensitively.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    return parse_digits(text.substr(1, 36), true);
  }
  if (text.size() == kUrnPrefix.size() + 36 && text.starts_with(kUrnPrefix)) {
    return parse_digits(text.substr(kUrnPrefix.size()), true);
  }
  return std::nullopt;
}

// True only when all bytes are zero.
bool Uuid::is_nil() const {
  for (std::uint8_t b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

std::string Uuid::to_simple_string() const {
  return sys::to_hex(bytes);
}

std::string Uuid::to_string() const {
  return sys::uuid_text(bytes);
}

}  // namespace collab_types
