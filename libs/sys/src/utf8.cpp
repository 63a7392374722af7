/*
 * Decodes and checks UTF-8 strictly, repairs invalid bytes with U+FFFD, escapes invisible control
 * and direction characters, encodes code points, cuts strings at character boundaries and trims
 * Unicode white space. next_utf8 is the one decoder: validation, repair and escaping all walk the
 * string with it. visible_text repairs its input first, so every step it decodes is a valid
 * character.
 */
#include "sys/utf8.h"

#include <cstdint>

#include "sys/hex.h"

namespace sys {
namespace {

// True for bytes of the form 10xxxxxx, which never start a character.
bool is_continuation(char c) {
  return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

// Length of a Unicode White_Space character encoded at the start of `text`, or 0.
std::size_t white_space_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  const unsigned char b0 = byte(0);
  // Tab, line feed, vertical tab, form feed, carriage return and space.
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  if (text.size() >= 2 && b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (text.size() < 3) return 0;
  const unsigned char b1 = byte(1), b2 = byte(2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80 &&
      ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
  return 0;
}

// Length of the white space that ends `text` (whole characters only).
std::size_t trailing_white_space(std::string_view text) {
  // Looks for a suffix of one to three bytes that is exactly one white-space character, shortest
  // first, strips it and repeats until no suffix matches.
  std::size_t total = 0;
  for (;;) {
    const std::string_view rest = text.substr(0, text.size() - total);
    std::size_t found = 0;
    for (std::size_t len = 1; len <= 3 && len <= rest.size(); ++len) {
      if (white_space_length(rest.substr(rest.size() - len)) == len) {
        found = len;
        break;
      }
    }
    if (found == 0) return total;
    total += found;
  }
}

}  // namespace

// Reads one character starting at `at`, which must be below s.size(). The allowed range of the
// first continuation byte is narrowed per lead byte, so overlong forms, surrogates and values
// above U+10FFFF count as invalid. On failure the length is the number of bytes read before the
// bad one, so E2 82 followed by A gives length 2 and one replacement.
Utf8Step next_utf8(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = byte(at);
  if (b0 < 0x80) return {1, true, b0};
  std::size_t len = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  char32_t code_point = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    code_point = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    code_point = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    code_point = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // Stray continuation bytes and the lead bytes C0, C1 and F5 to FF are each one invalid byte.
    return {1, false, U'\uFFFD'};
  }
  std::size_t n = 1;
  while (n < len && at + n < s.size()) {
    const std::uint8_t b = byte(at + n);
    if (b < (n == 1 ? lo : 0x80) || b > (n == 1 ? hi : 0xBF)) break;
    code_point = (code_point << 6) | (b & 0x3F);
    ++n;
  }
  if (n < len) return {n, false, U'\uFFFD'};
  return {len, true, code_point};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // ASCII bytes are stepped over without calling the decoder.
    if (static_cast<std::uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Step step = next_utf8(bytes, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  // Valid input is copied as it is. Otherwise each invalid run that next_utf8 reports becomes one
  // EF BF BD.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Step step = next_utf8(bytes, at);
    if (step.valid) {
      out.append(bytes.substr(at, step.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    at += step.length;
  }
  return out;
}

bool is_hidden_format(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string visible_text(std::string_view bytes) {
  const std::string text = lossy_utf8(bytes);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = next_utf8(text, at);
    if (!is_hidden_format(step.code_point)) {
      out.append(text, at, step.length);
    } else {
      out += "\\u{";
      // Every such character is below U+10000: four digits say it.
      for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(hex_digit((step.code_point >> shift) & 0xF, HexCase::Upper));
      out.push_back('}');
    }
    at += step.length;
  }
  return out;
}

// Example: U+00FC gives 0xC0 | 0x03 = C3 and then 0x80 | 0x3C = BC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Gives the longest prefix of at most max_bytes that does not split a character. When the byte at
// the cut is a continuation byte, the cut moves back to that character's lead; text[end] exists
// because the text is longer than max_bytes. For C3 BC with max_bytes 1 the result is empty.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && is_continuation(text[end]))
    --end;
  return text.substr(0, end);
}

// Strips leading white space one character at a time, then the whole trailing run.
std::string_view trim_white_space(std::string_view text) {
  while (const std::size_t n = white_space_length(text))
    text.remove_prefix(n);
  text.remove_suffix(trailing_white_space(text));
  return text;
}

}  // namespace sys
