/*
 * Finds caret stops and word boundaries in UTF-8 text as byte offsets. Caret stops come from one
 * ICU grapheme break iterator per thread, opened lazily and pointed at each new text through a
 * stack-local UText. When ICU cannot provide the iterator, stops fall back to single code points.
 * Word navigation steps stop by stop and classifies each stop by the code point that begins it,
 * using is_word_char.
 */
#include "utf8.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "sys/utf8.h"

namespace vask_ui::utf8 {
namespace {

struct BreakIteratorCloser {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

/// The user-perceived characters (grapheme clusters) of `text`, by ICU's rules: a flag's two
/// regional indicators, a letter with its combining marks and an emoji joined with zero-width
/// joiners are one character each. One iterator per thread; nullptr when ICU has no data.
UBreakIterator* grapheme_iterator(std::string_view text, UText& utext) {
  thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    // A failed open leaves this thread's pointer null for good, so every later call on the thread
    // takes the fallback path.
    return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(U_SUCCESS(status) ? it : nullptr);
  }();
  if (!iterator) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
  // Both calls share status, so a failed UText open also makes the result nullptr.
  ubrk_setUText(iterator.get(), &utext, &status);
  return U_SUCCESS(status) ? iterator.get() : nullptr;
}

/// The code point at `pos` (U+FFFD where the bytes are not UTF-8).
char32_t code_point_at(std::string_view text, std::size_t pos) {
  return sys::next_utf8(text, pos).code_point;
}

bool is_start_byte(unsigned char c) {
  // Continuation bytes have the form 10xxxxxx, so any other byte begins a code point.
  return (c & 0xC0) != 0x80;
}

std::size_t previous_code_point(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t p = pos - 1;
  // Looks back at most four bytes, so a run of stray continuation bytes cannot make it scan far.
  while (p > 0 && !is_start_byte(static_cast<unsigned char>(text[p])) && pos - p < 4)
    --p;
  return p;
}

}  // namespace

std::size_t next_stop(std::string_view text, std::size_t pos) {
  // Positions at or past the end clamp to the end.
  if (pos >= text.size()) return text.size();
  UText utext = UTEXT_INITIALIZER;
  std::size_t next = pos + 1;
  if (UBreakIterator* it = grapheme_iterator(text, utext)) {
    int32_t found = ubrk_following(it, static_cast<int32_t>(pos));
    // Offsets from ICU are byte indexes into text, because the UText wraps the UTF-8 directly.
    if (found != UBRK_DONE) next = static_cast<std::size_t>(found);
  } else {
    next = pos + sys::next_utf8(text, pos).length;
  }
  // Called on both paths; the UText was initialised with UTEXT_INITIALIZER even when it was never
  // opened.
  utext_close(&utext);
  return std::min(next, text.size());
}

std::size_t previous_stop(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  if (pos > text.size()) pos = text.size();
  UText utext = UTEXT_INITIALIZER;
  // Computed first as the answer when there is no iterator or ICU finds no earlier break.
  std::size_t before = previous_code_point(text, pos);
  if (UBreakIterator* it = grapheme_iterator(text, utext)) {
    int32_t found = ubrk_preceding(it, static_cast<int32_t>(pos));
    if (found != UBRK_DONE) before = static_cast<std::size_t>(found);
  }
  utext_close(&utext);
  return before;
}

bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  // General punctuation, spaces and symbols that separate words in Latin text.
  if (c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || c == 0x3000 || c == 0x3001 || c == 0x3002 ||
      c == 0xFEFF || (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 ||
      c == 0xF7) {
    return false;
  }
  // Every other non-ASCII code point counts as a word character, including U+FFFD from undecodable
  // bytes.
  return true;
}

std::size_t next_word_end(std::string_view text, std::size_t pos) {
  // Example: in "  foo, bar" from 0, this loop skips the spaces and the next one stops after
  // "foo", at the comma.
  while (pos < text.size() && !is_word_char(code_point_at(text, pos)))
    pos = next_stop(text, pos);
  while (pos < text.size() && is_word_char(code_point_at(text, pos)))
    pos = next_stop(text, pos);
  return pos;
}

std::size_t previous_word_start(std::string_view text, std::size_t pos) {
  while (pos > 0) {
    std::size_t p = previous_stop(text, pos);
    if (is_word_char(code_point_at(text, p))) break;
    pos = p;
  }
  while (pos > 0) {
    std::size_t p = previous_stop(text, pos);
    if (!is_word_char(code_point_at(text, p))) break;
    pos = p;
  }
  return pos;
}

void word_at(std::string_view text, std::size_t pos, std::size_t& begin, std::size_t& end) {
  if (text.empty()) {
    begin = end = 0;
    return;
  }
  // A position at or past the end looks at the last character instead.
  if (pos >= text.size()) pos = previous_stop(text, text.size());
  bool word = is_word_char(code_point_at(text, pos));
  // A non-word character yields just its own caret stop as the range.
  if (!word) {
    begin = pos;
    end = next_stop(text, pos);
    return;
  }
  begin = pos;
  while (begin > 0) {
    std::size_t p = previous_stop(text, begin);
    if (!is_word_char(code_point_at(text, p))) break;
    begin = p;
  }
  end = pos;
  while (end < text.size() && is_word_char(code_point_at(text, end)))
    end = next_stop(text, end);
}

}  // namespace vask_ui::utf8
