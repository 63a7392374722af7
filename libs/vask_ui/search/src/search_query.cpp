// Answering queries: postings narrow the candidates, each candidate is verified against its
// normalised text, and only the requested page is ordered fully.
#include <algorithm>
#include <charconv>
#include <mutex>

#include "vask_ui/search.h"

namespace vask_ui::search {
namespace {

using Slot = std::uint32_t;

/// A cursor names the generation it belongs to, the offset of the next page and the query
/// (by a hash of its normalised text): "<generation>.<offset>.<hash>".
struct Cursor {
  std::uint64_t generation = 0;
  std::uint64_t offset = 0;
  std::uint64_t query = 0;
};

// 64-bit FNV-1a over the bytes of the normalised query, so "MÜLLER report" and "muller  REPORT"
// hash alike and share cursors.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string encode(const Cursor& cursor) {
  return std::to_string(cursor.generation) + "." + std::to_string(cursor.offset) + "." +
         std::to_string(cursor.query);
}

// Accepts exactly three unsigned decimal fields joined by single dots, with nothing after:
// "3.20.17" gives {3, 20, 17}, while "3.20", "3.20.17x", "3..17" and "garbage" fail.
std::optional<Cursor> decode(std::string_view text) {
  Cursor out;
  std::uint64_t* fields[] = {&out.generation, &out.offset, &out.query};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0 && (p == end || *p++ != '.')) return std::nullopt;
    auto [next, ec] = std::from_chars(p, end, *fields[i]);
    if (ec != std::errc{} || next == p) return std::nullopt;
    p = next;
  }
  if (p != end) return std::nullopt;
  return out;
}

// Both inputs must be sorted, as every posting list is.
std::vector<Slot> intersect(const std::vector<Slot>& a, const std::vector<Slot>& b) {
  std::vector<Slot> out;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::vector<Slot> SearchCatalog::word_matches(const std::string& word) const {
  std::vector<Slot> out;
  // Short words scan the run of indexed words that start with them; one item can sit under several
  // such words, hence the sort and unique.
  if (code_point_count(word) < 3) {
    for (auto it = tokens_.lower_bound(word); it != tokens_.end() && it->first.starts_with(word);
         ++it)
      out.insert(out.end(), it->second.begin(), it->second.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
  std::vector<const std::vector<Slot>*> lists;
  for (const auto& gram : index_grams(word)) {
    auto it = grams_.find(gram);
    // A gram that no item has rules out the word at once.
    if (it == grams_.end()) return {};
    lists.push_back(&it->second);
  }
  // Smallest list first keeps every intermediate result small and lets the loop stop as soon as it
  // empties.
  std::sort(lists.begin(), lists.end(), [](auto* a, auto* b) { return a->size() < b->size(); });
  out = *lists.front();
  for (std::size_t i = 1; i < lists.size() && !out.empty(); ++i)
    out = intersect(out, *lists[i]);
  // Grams in any order match; the word itself must appear.
  std::erase_if(out,
                [&](Slot s) { return entries_[s].normalized.find(word) == std::string::npos; });
  return out;
}

std::vector<Slot> SearchCatalog::matches(const std::vector<std::string>& words) const {
  std::vector<Slot> out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    auto found = word_matches(words[i]);
    // The first word's list is taken as is; an empty intersection stops early.
    out = i == 0 ? std::move(found) : intersect(out, found);
    if (out.empty()) break;
  }
  return out;
}

// One point when the text begins with the first query word, then per word 3 for an equal word, 2
// for a word it begins and 1 otherwise. For "report": "report draft txt" gets 1+3=4, "muller
// quarterly report pdf" 0+3 and "reportage" 1+2, both 3.
int SearchCatalog::score(const Entry& entry, const std::vector<std::string>& words) const {
  int total = entry.normalized.starts_with(words.front()) ? 1 : 0;
  for (const auto& word : words) {
    int best = 1;
    for (const auto& token : entry.tokens) {
      if (token == word) {
        best = 3;
        break;
      }
      if (token.starts_with(word)) best = 2;
    }
    total += best;
  }
  return total;
}

std::expected<SearchPage, QueryError> SearchCatalog::query_page(std::string_view query,
                                                                std::string_view cursor) const {
  // Normalising before taking the lock keeps the ICU work out of the publisher's way.
  const auto normalized = normalize_search_text(query);
  const auto words = index_tokens(normalized);
  std::shared_lock guard(lock_);
  Cursor at{generation_, 0, fnv1a(normalized)};
  if (!cursor.empty()) {
    auto given = decode(cursor);
    // The query hash is checked first, so a cursor of another query is invalid even when it is
    // also stale.
    if (!given || given->query != at.query) return std::unexpected(QueryError::InvalidCursor);
    if (given->generation != generation_) return std::unexpected(QueryError::StaleCursor);
    at.offset = given->offset;
  }
  SearchPage page;
  // No words (an empty or all-punctuation query) give an empty page with total 0.
  if (words.empty()) return page;
  std::vector<std::pair<int, Slot>> ranked;
  for (Slot slot : matches(words))
    ranked.emplace_back(-score(entries_[slot], words), slot);
  page.total = ranked.size();
  if (at.offset >= ranked.size()) return page;
  // Only the first end positions are ordered, earlier pages included. Ties fall to the normalised
  // text and then the id, so every call in one generation orders them alike. With 45 matches,
  // offset 20 gives end 40 and a next cursor; offset 40 gives end 45 and none.
  const auto end = std::min<std::size_t>(ranked.size(), at.offset + kPageSize);
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(end), ranked.end(),
                    [&](const auto& a, const auto& b) {
                      if (a.first != b.first) return a.first < b.first;
                      const auto& x = entries_[a.second];
                      const auto& y = entries_[b.second];
                      if (x.normalized != y.normalized) return x.normalized < y.normalized;
                      return x.item.id < y.item.id;
                    });
  for (std::size_t i = at.offset; i < end; ++i)
    page.items.push_back(entries_[ranked[i].second].item);
  if (end < ranked.size()) page.next_cursor = encode({generation_, end, at.query});
  return page;
}

bool SearchCatalog::cursor_is_current(std::string_view cursor) const {
  // Decoding needs no lock, and the offset and query hash are not checked here.
  auto given = decode(cursor);
  std::shared_lock guard(lock_);
  return given && given->generation == generation_;
}

}  // namespace vask_ui::search
