#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The search catalog's text rules. Text is compared the way a reader expects, not byte for
/// byte: compatibility forms are unfolded, accents are stripped and case is folded (so
/// "Muller" finds "Müller" and "STRASSE" finds "Straße"), and every run of characters that
/// are neither letters nor digits separates words.
namespace vask_ui::search {

/// The normalised form: folded words separated by single spaces. Invalid UTF-8 counts as
/// U+FFFD, which separates words.
std::string normalize_search_text(std::string_view text);

/// The distinct words of a normalised text, in order of first appearance.
std::vector<std::string> index_tokens(std::string_view normalized);

/// The distinct three-character grams inside the words of a normalised text (characters are
/// code points); words shorter than three characters have none.
std::vector<std::string> index_grams(std::string_view normalized);

/// Number of code points of well-formed UTF-8.
std::size_t code_point_count(std::string_view text);

}  // namespace vask_ui::search
