#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vask_ui/search_text.h"

/// The toolkit's search catalog: applications publish searchable items into it and the
/// desktop's search asks it for pages of results. It is shared between the publishing
/// application (UI thread) and the search service (its own threads) behind a reader-writer
/// lock; publishing takes the write side, queries the read side.
namespace vask_ui::search {

/// Where choosing a result leads: an action of the application's semantic catalog.
struct ResultAction {
  std::string address;  ///< the encoded resource and action a client invokes
  std::string action;   ///< the action id behind it, e.g. "files.reveal-record"
  std::string payload;  ///< the action's argument text
  friend bool operator==(const ResultAction&, const ResultAction&) = default;
};

struct SearchItem {
  std::string id;  ///< stable per source; publishing the same id replaces the item
  std::string title;
  std::string subtitle;
  std::string icon;
  std::string category;
  std::string text;  ///< what is searched; the title when empty
  ResultAction action;
  friend bool operator==(const SearchItem&, const SearchItem&) = default;
};

struct SearchPage {
  std::vector<SearchItem> items;           ///< best first
  std::optional<std::string> next_cursor;  ///< none on the last page
  std::size_t total = 0;                   ///< matches of the query in this generation
};

struct SearchStats {
  std::size_t items = 0;
  std::size_t grams = 0;   ///< distinct grams with postings
  std::size_t tokens = 0;  ///< distinct words with postings
  std::uint64_t generation = 0;
};

enum class QueryError : std::uint8_t {
  InvalidCursor,  ///< not a cursor of this catalog, or of another query
  StaleCursor,    ///< the catalog changed since the cursor was made
};

class SearchCatalog {
 public:
  static constexpr std::size_t kPageSize = 20;

  /// Adds or replaces items (one write lock for all); an item identical to the one it would
  /// replace changes nothing, so republishing the same things keeps open queries current.
  /// Returns how many items changed.
  std::size_t publish(std::span<const SearchItem> items);
  std::size_t publish(const SearchItem& item) { return publish(std::span(&item, 1)); }
  /// Removes the item; false when there is none with that id.
  bool remove(std::string_view id);
  /// Removes every item whose id starts with `prefix` and is not in `keep` (sorted).
  std::size_t remove_others(std::string_view prefix, std::span<const std::string> keep);

  /// One page of the items matching every word of `query` (as a prefix for words shorter than
  /// three characters, anywhere in a word otherwise). Without a cursor, the first page.
  std::expected<SearchPage, QueryError> query_page(std::string_view query,
                                                   std::string_view cursor = {}) const;
  SearchStats stats() const;
  /// True when the cursor was made by this catalog in its current generation.
  bool cursor_is_current(std::string_view cursor) const;
  std::optional<SearchItem> find(std::string_view id) const;

 private:
  using Slot = std::uint32_t;
  struct Entry {
    SearchItem item;
    std::string normalized;
    std::vector<std::string> tokens;
    bool live = false;
  };

  bool publish_locked(const SearchItem& item);
  void remove_locked(Slot slot);
  void add_postings(Slot slot);
  void remove_postings(Slot slot);
  std::vector<Slot> matches(const std::vector<std::string>& words) const;
  std::vector<Slot> word_matches(const std::string& word) const;
  int score(const Entry& entry, const std::vector<std::string>& words) const;

  mutable std::shared_mutex lock_;
  std::deque<Entry> entries_;  /// a deque: growing it never moves the items
  std::vector<Slot> free_;
  /// Ordered, not hashed: a hash table doubling at 85,000 items would hold a publishing step
  /// for 20 ms while it moves every node; a tree never moves them. Ids of one source (one
  /// prefix) are also neighbours here.
  std::map<std::string, Slot, std::less<>> by_id_;
  std::unordered_map<std::string, std::vector<Slot>> grams_;
  std::map<std::string, std::vector<Slot>, std::less<>> tokens_;
  std::uint64_t generation_ = 1;
};

}  // namespace vask_ui::search
