#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files::text {

/// One step through UTF-8 bytes: a well-formed character (its length and code point), or an
/// ill-formed part (valid false): the longest start of a character that is cut short or broken,
/// at least one byte. Overlong forms, surrogates and values above U+10FFFF are ill-formed.
struct Utf8Step {
  std::size_t length;
  bool valid;
  char32_t code_point;  // U+FFFD for an ill-formed part
};

/// The step at `at`, which must be inside `bytes`.
Utf8Step next_utf8(std::string_view bytes, std::size_t at);

/// True when all of `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// The bytes as text: each maximal ill-formed part becomes one U+FFFD, so names that are not
/// UTF-8 stay readable and distinct from well-formed ones.
std::string lossy_utf8(std::string_view bytes);

/// The text without its leading and trailing Unicode White_Space characters. `text` must be
/// well-formed UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace files::text
