#include "collab_types/detail/json_cursor.h"

#include <algorithm>
#include <vector>

#include "sys/hex.h"
#include "sys/utf8.h"

namespace collab_types::detail {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the well-formed UTF-8 character at `p` (no overlong forms, no surrogates, nothing
// above U+10FFFF), or 0 when it is not one.
std::size_t utf8_sequence_length(const char* p, const char* end) {
  const sys::Utf8Step step =
      sys::next_utf8(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
  return step.valid ? step.length : 0;
}

// Four hex digits at `p` as a number; `p` moves past them.
bool read_hex4(const char*& p, const char* end, std::uint32_t& value) {
  if (end - p < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const int h = sys::hex_digit_value(p[i]);
    if (h < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(h);
  }
  p += 4;
  return true;
}

// The rest of a "\uXXXX" escape whose "\u" was read, appended to `out` as UTF-8. A character
// beyond the Basic Multilingual Plane comes as a surrogate pair of two such escapes.
bool read_unicode_escape(const char*& p, const char* end, std::string& out) {
  std::uint32_t cp = 0;
  if (!read_hex4(p, end, cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate cannot come first
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    std::uint32_t low = 0;
    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
    p += 2;
    if (!read_hex4(p, end, low) || low < 0xDC00 || low > 0xDFFF) return false;
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  sys::append_utf8(out, cp);
  return true;
}

// The character a one-letter escape stands for ("\n" a line feed), or '\0' when the letter
// makes no escape.
char single_letter_escape(char letter) {
  switch (letter) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return '\0';
  }
}

// The escape at `p` (from its backslash), what it stands for appended to `out`; `p` moves past
// it.
bool read_escape(const char*& p, const char* end, std::string& out) {
  if (end - p < 2) return false;
  const char letter = p[1];
  p += 2;
  if (letter == 'u') return read_unicode_escape(p, end, out);
  const char c = single_letter_escape(letter);
  if (c == '\0') return false;
  out.push_back(c);
  return true;
}

}  // namespace

char JsonCursor::peek() {
  while (p_ < end_ && is_space(*p_))
    ++p_;
  return p_ < end_ ? *p_ : '\0';
}

bool JsonCursor::consume(char c) {
  if (peek() != c || p_ == end_) return false;
  ++p_;
  return true;
}

bool JsonCursor::at_end() {
  peek();
  return p_ == end_;
}

bool JsonCursor::read_string_view(std::string_view& out) {
  if (!consume('"')) return false;
  const char* start = p_;
  while (p_ < end_) {
    const char c = *p_;
    if (c == '"') {
      out = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    }
    if (c == '\\') return read_escaped_string(start, out);
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) return false;
    if (u < 0x80) {
      ++p_;
      continue;
    }
    const std::size_t n = utf8_sequence_length(p_, end_);
    if (n == 0) return false;
    p_ += n;
  }
  return false;
}

// The slow path for strings with escapes: the unescaped text is built in scratch_.
bool JsonCursor::read_escaped_string(const char* start, std::string_view& out) {
  scratch_.assign(start, p_);
  while (p_ < end_) {
    const char c = *p_;
    if (c == '"') {
      ++p_;
      out = scratch_;
      return true;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) return false;
    if (u >= 0x80) {
      const std::size_t n = utf8_sequence_length(p_, end_);
      if (n == 0) return false;
      scratch_.append(p_, n);
      p_ += n;
      continue;
    }
    if (c != '\\') {
      scratch_.push_back(c);
      ++p_;
      continue;
    }
    if (!read_escape(p_, end_, scratch_)) return false;
  }
  return false;
}

bool JsonCursor::read_string(std::string& out) {
  std::string_view view;
  if (!read_string_view(view)) return false;
  out.assign(view);
  return true;
}

bool JsonCursor::read_u64(std::uint64_t& out) {
  if (!is_digit(peek())) return false;
  std::uint64_t value = 0;
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ < end_ && is_digit(*p_)) {
      const auto digit = static_cast<std::uint64_t>(*p_ - '0');
      if (value > (UINT64_MAX - digit) / 10) return false;
      value = value * 10 + digit;
      ++p_;
    }
  }
  // A fraction or exponent makes the number a float, which no integer field accepts; a digit
  // after a leading zero is not JSON at all.
  if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E' || is_digit(*p_))) return false;
  out = value;
  return true;
}

bool JsonCursor::read_literal(std::string_view word) {
  if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
  if (std::string_view(p_, word.size()) != word) return false;
  p_ += word.size();
  return true;
}

bool JsonCursor::read_bool(bool& out) {
  const char c = peek();
  if (c == 't' && read_literal("true")) {
    out = true;
    return true;
  }
  if (c == 'f' && read_literal("false")) {
    out = false;
    return true;
  }
  return false;
}

bool JsonCursor::read_null() {
  return peek() == 'n' && read_literal("null");
}

bool JsonCursor::skip_number() {
  if (p_ < end_ && *p_ == '-') ++p_;
  if (p_ == end_ || !is_digit(*p_)) return false;
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ < end_ && is_digit(*p_))
      ++p_;
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_))
      ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_))
      ++p_;
  }
  return p_ == end_ || !is_digit(*p_);
}

bool JsonCursor::skip_value(int depth) {
  const char c = peek();
  switch (c) {
    case '{': {
      if (depth >= kMaxDepth) return false;
      ++p_;
      if (consume('}')) return true;
      std::vector<std::string> keys;
      do {
        std::string_view key;
        if (peek() != '"' || !read_string_view(key)) return false;
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
        keys.emplace_back(key);
        if (!consume(':') || !skip_value(depth + 1)) return false;
      } while (consume(','));
      return consume('}');
    }
    case '[': {
      if (depth >= kMaxDepth) return false;
      ++p_;
      if (consume(']')) return true;
      do {
        if (!skip_value(depth + 1)) return false;
      } while (consume(','));
      return consume(']');
    }
    case '"': {
      std::string_view ignored;
      return read_string_view(ignored);
    }
    case 't':
      return read_literal("true");
    case 'f':
      return read_literal("false");
    case 'n':
      return read_literal("null");
    default:
      if (c == '-' || is_digit(c)) return skip_number();
      return false;
  }
}

}  // namespace collab_types::detail
