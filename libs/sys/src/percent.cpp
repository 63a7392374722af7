/*
 * Percent-encodes each byte outside a caller-chosen keep set as %XX with upper-case digits, and
 * decodes %XX escapes back into bytes. A broken escape either fails the whole decode or is copied
 * through as a literal percent sign.
 */
#include "sys/percent.h"

#include "sys/hex.h"

namespace sys {

std::string percent_encode(std::string_view text, const PercentKeep& keep) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (keep.contains(byte)) {
      out += ch;
    } else {
      out += '%';
      append_hex_byte(out, byte, HexCase::Upper);
    }
  }
  return out;
}

std::optional<std::string> percent_decode(std::string_view text, BrokenEscape broken) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text, and a bad digit in either place makes the escape
    // broken: for "%4g" high is 4 and low is -1.
    const int high = i + 2 < text.size() ? hex_digit_value(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hex_digit_value(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      if (broken == BrokenEscape::Refuse) return std::nullopt;
      out += '%';
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace sys
