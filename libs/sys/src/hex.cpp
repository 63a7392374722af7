/*
 * Implements the hex writers on top of hex_digit and the readers on top of a case-aware digit
 * lookup. append_hex reserves room once and appends two digits for each byte, and both to_hex
 * forms go through it. The vector form of from_hex refuses an odd count, sizes its output to half
 * the text and leaves the pairing of digits to the span form.
 */
#include "sys/hex.h"

namespace sys {
namespace {

int digit_value(char c, std::optional<HexCase> only) {
  const int value = hex_digit_value(c);
  // Digits 0 to 9 have no case and pass as they are, and so does -1. With only set to Lower, 'A'
  // gives 10, but hex_digit(10, Lower) is 'a', not 'A', so the result is -1.
  if (value < 10 || !only) return value;
  // A letter counts only in the case asked for.
  return hex_digit(static_cast<unsigned>(value), *only) == c ? value : -1;
}

}  // namespace

void append_hex_byte(std::string& out, std::uint8_t byte, HexCase letters) {
  out.push_back(hex_digit(byte >> 4, letters));
  out.push_back(hex_digit(byte & 0xF, letters));
}

void append_hex(std::string& out, std::span<const std::uint8_t> bytes, HexCase letters) {
  out.reserve(out.size() + bytes.size() * 2);
  for (const std::uint8_t byte : bytes)
    append_hex_byte(out, byte, letters);
}

std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters) {
  std::string out;
  append_hex(out, bytes, letters);
  return out;
}

std::string to_hex(std::string_view bytes, HexCase letters) {
  return to_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                letters);
}

bool from_hex(std::string_view text, std::span<std::uint8_t> out, std::optional<HexCase> only) {
  if (text.size() != out.size() * 2) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = digit_value(text[2 * i], only);
    const int low = digit_value(text[2 * i + 1], only);
    if (high < 0 || low < 0) return false;
    // For "3f", high is 3 and low is 15, so the byte is 0x30 | 0xF, which is 0x3F.
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text,
                                                  std::optional<HexCase> only) {
  // An odd count can never be two digits a byte, so it is refused before any vector is made.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out(text.size() / 2);
  if (!from_hex(text, std::span(out), only)) return std::nullopt;
  return out;
}

}  // namespace sys
