#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The one UTF-8 reader and writer of the program, the libraries and the tools: names, paths,
/// settings and wire strings are all checked and shown through these.
namespace sys {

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

/// Whether a character must never be drawn as it is in a name: C0 and C1 controls and DEL, the
/// line and paragraph separators, and the bidirectional marks, embeddings, overrides and
/// isolates (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), which break a line or
/// reorder what follows ("invoice\u{202E}txt.exe" would read "invoiceexe.txt").
bool is_hidden_format(char32_t code_point);

/// The bytes as text that shows what they are: lossy_utf8, with every character that
/// is_hidden_format names written as an escape of its code point in at least four upper-case
/// hex digits ("\u{202E}", "\u{000A}"), so it can be seen and neither breaks the line nor
/// reorders it. For names that come from elsewhere (a server, a file system).
std::string visible_text(std::string_view bytes);

/// Appends the UTF-8 form of `code_point`, which must be a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

/// The longest start of `text` of at most `max_bytes` bytes that does not cut a character in
/// two (for bounded fields such as names and error texts).
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

/// The text without its leading and trailing Unicode White_Space characters. `text` must be
/// well-formed UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace sys
