/*
 * Produces the catalog's comparable text with ICU: NFKD decomposition, case folding, dropping
 * non-spacing marks, turning each run of non-alphanumeric characters into one space, then NFC
 * recomposition. Tokens and grams are both cut from that output along its single spaces. The gram
 * code steps over UTF-8 lead bytes, so both expect normalised, well-formed text.
 */
#include "vask_ui/search_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace vask_ui::search {
namespace {

bool is_word_character(UChar32 c) {
  return u_isalnum(c) != 0;
}

/// Splits on the single spaces the normaliser leaves between words.
template <class Each>
void for_each_word(std::string_view normalized, Each&& each) {
  std::size_t start = 0;
  while (start < normalized.size()) {
    auto space = normalized.find(' ', start);
    if (space == std::string_view::npos) space = normalized.size();
    if (space > start) each(normalized.substr(start, space - start));
    start = space + 1;
  }
}

/// Byte length of the UTF-8 sequence led by `lead` (well-formed text only).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

std::string normalize_search_text(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // Fetched once, on the first call.
  static const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (nfkd == nullptr || nfc == nullptr) return {};
  icu::UnicodeString decomposed =
      nfkd->normalize(icu::UnicodeString::fromUTF8(
                          icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                      status);
  decomposed.foldCase();
  icu::UnicodeString words;
  // A space is owed only once a word has been written, and is written only before the next word
  // character, so leading and trailing separators leave none: "  report__2024--final  " gives
  // "report 2024 final".
  bool gap = false;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;  // accents, once decomposed
    if (!is_word_character(c)) {
      gap = !words.isEmpty();
      continue;
    }
    if (gap) words.append(u' ');
    gap = false;
    words.append(c);
  }
  // Folding can leave decomposed syllables (Hangul) that read better composed again.
  icu::UnicodeString composed = nfc->normalize(words, status);
  // Any ICU failure gives the empty text, which has no words.
  if (U_FAILURE(status)) return {};
  std::string out;
  composed.toUTF8String(out);
  return out;
}

std::vector<std::string> index_tokens(std::string_view normalized) {
  std::vector<std::string> out;
  for_each_word(normalized, [&](std::string_view word) {
    if (std::find(out.begin(), out.end(), word) == out.end()) out.emplace_back(word);
  });
  return out;
}

std::vector<std::string> index_grams(std::string_view normalized) {
  std::vector<std::string> out;
  for_each_word(normalized, [&](std::string_view word) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < word.size();
         i += sequence_length(static_cast<unsigned char>(word[i])))
      starts.push_back(i);
    starts.push_back(word.size());
    // starts holds one more offset than the word has code points, so words under three code points
    // yield nothing. "über" gives {0, 2, 3, 4, 5} and the grams "übe" (bytes 0 to 3) and "ber".
    for (std::size_t k = 0; k + 3 < starts.size(); ++k) {
      std::string gram(word.substr(starts[k], starts[k + 3] - starts[k]));
      if (std::find(out.begin(), out.end(), gram) == out.end()) out.push_back(std::move(gram));
    }
  });
  return out;
}

std::size_t code_point_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Counts every byte that is not a continuation byte (10xxxxxx): "über" has five bytes and four
    // code points.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace vask_ui::search
