#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The one hexadecimal writer and reader of the program, the libraries and the tools: digests,
/// keys, ids, percent-encoding and escapes all go through these.
namespace sys {

/// Which letters stand for the digits 10 to 15.
enum class HexCase { Lower, Upper };

/// The value of one hex digit in either case, or -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The digit of a value from 0 to 15.
constexpr char hex_digit(unsigned value, HexCase letters = HexCase::Lower) {
  constexpr std::string_view kLower = "0123456789abcdef";
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  return (letters == HexCase::Lower ? kLower : kUpper)[value & 0xF];
}

/// Appends the two digits of one byte, high half first ("%" + this is percent-encoding).
void append_hex_byte(std::string& out, std::uint8_t byte, HexCase letters = HexCase::Lower);
/// Appends two digits for every byte.
void append_hex(std::string& out, std::span<const std::uint8_t> bytes,
                HexCase letters = HexCase::Lower);
/// Two digits for every byte.
std::string to_hex(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::Lower);
/// Two digits for every byte of `bytes`, taken as unsigned.
std::string to_hex(std::string_view bytes, HexCase letters = HexCase::Lower);

/// Fills `out` from exactly two digits a byte. False for any other length or any character
/// that is not a digit (`out` is then unspecified). Letters of either case are taken unless
/// `only` names one: canonical forms (digests, keys) accept only the case they are written in.
[[nodiscard]] bool from_hex(std::string_view text, std::span<std::uint8_t> out,
                            std::optional<HexCase> only = std::nullopt);
/// The bytes of an even number of digits; none for an odd count or any other character.
std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text,
                                                  std::optional<HexCase> only = std::nullopt);

}  // namespace sys
