/*
 * Keeps items in a deque of slots indexed three ways: by id in an ordered map, by three-character
 * gram and by whole word. Each posting list holds slot numbers sorted ascending without
 * duplicates. Publishing and removal take the write lock, drop or rebuild an entry's postings, and
 * bump the generation once per call only when something changed, which is what makes older cursors
 * stale. Freed slots are reused before the deque grows, so a reused slot can be lower than the
 * last one in a list.
 */
#include <algorithm>
#include <mutex>

#include "vask_ui/search.h"

namespace vask_ui::search {
namespace {

using Slot = std::uint32_t;

// Fresh slots only grow, so appending covers most inserts, while a reused slot goes through the
// binary search. E.g. {2,5} plus 7 appends, plus 3 gives {2,3,5}, and plus 5 leaves it alone.
void insert_sorted(std::vector<Slot>& list, Slot slot) {
  if (list.empty() || list.back() < slot) {
    list.push_back(slot);
    return;
  }
  auto at = std::lower_bound(list.begin(), list.end(), slot);
  if (at == list.end() || *at != slot) list.insert(at, slot);
}

template <class Map, class Key>
void erase_from(Map& postings, const Key& key, Slot slot) {
  auto it = postings.find(key);
  if (it == postings.end()) return;
  auto& list = it->second;
  auto at = std::lower_bound(list.begin(), list.end(), slot);
  if (at != list.end() && *at == slot) list.erase(at);
  // An emptied key is dropped, so stats counts only grams and words that still have postings.
  if (list.empty()) postings.erase(it);
}

}  // namespace

std::size_t SearchCatalog::publish(std::span<const SearchItem> items) {
  std::unique_lock guard(lock_);
  std::size_t changed = 0;
  for (const auto& item : items)
    changed += publish_locked(item) ? 1 : 0;
  if (changed > 0) ++generation_;
  return changed;
}

bool SearchCatalog::publish_locked(const SearchItem& item) {
  auto found = by_id_.find(item.id);
  if (found != by_id_.end()) {
    auto& entry = entries_[found->second];
    if (entry.item == item) return false;
    // remove_postings works from the stored normalised text and words, which still describe the
    // old item; add_postings then rebuilds them from the new one.
    remove_postings(found->second);
    entry.item = item;
    add_postings(found->second);
    return true;
  }
  Slot slot = 0;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<Slot>(entries_.size());
    entries_.emplace_back();
  }
  entries_[slot].item = item;
  entries_[slot].live = true;
  by_id_.emplace(item.id, slot);
  add_postings(slot);
  return true;
}

void SearchCatalog::add_postings(Slot slot) {
  auto& entry = entries_[slot];
  entry.normalized =
      normalize_search_text(entry.item.text.empty() ? entry.item.title : entry.item.text);
  entry.tokens = index_tokens(entry.normalized);
  for (const auto& gram : index_grams(entry.normalized))
    insert_sorted(grams_[gram], slot);
  for (const auto& token : entry.tokens) {
    auto it = tokens_.find(token);
    if (it == tokens_.end()) it = tokens_.emplace(token, std::vector<Slot>{}).first;
    insert_sorted(it->second, slot);
  }
}

void SearchCatalog::remove_postings(Slot slot) {
  auto& entry = entries_[slot];
  for (const auto& gram : index_grams(entry.normalized))
    erase_from(grams_, gram, slot);
  for (const auto& token : entry.tokens)
    erase_from(tokens_, token, slot);
  entry.tokens.clear();
  entry.normalized.clear();
}

void SearchCatalog::remove_locked(Slot slot) {
  remove_postings(slot);
  by_id_.erase(entries_[slot].item.id);
  // The by_id_ erase above still needs the old id, so the entry is reset only after it.
  entries_[slot] = Entry{};
  free_.push_back(slot);
}

bool SearchCatalog::remove(std::string_view id) {
  std::unique_lock guard(lock_);
  auto found = by_id_.find(id);
  if (found == by_id_.end()) return false;
  remove_locked(found->second);
  ++generation_;
  return true;
}

std::size_t SearchCatalog::remove_others(std::string_view prefix,
                                         std::span<const std::string> keep) {
  std::unique_lock guard(lock_);
  std::vector<Slot> gone;
  // The ordered map keeps every id with the prefix in one run from lower_bound. Slots are gathered
  // first because removing would invalidate the iterator, and keep must be sorted for
  // binary_search.
  for (auto it = by_id_.lower_bound(prefix); it != by_id_.end() && it->first.starts_with(prefix);
       ++it) {
    if (!std::binary_search(keep.begin(), keep.end(), it->first)) gone.push_back(it->second);
  }
  for (Slot slot : gone)
    remove_locked(slot);
  if (!gone.empty()) ++generation_;
  return gone.size();
}

SearchStats SearchCatalog::stats() const {
  std::shared_lock guard(lock_);
  return {by_id_.size(), grams_.size(), tokens_.size(), generation_};
}

std::optional<SearchItem> SearchCatalog::find(std::string_view id) const {
  std::shared_lock guard(lock_);
  auto found = by_id_.find(id);
  if (found == by_id_.end()) return std::nullopt;
  return entries_[found->second].item;
}

}  // namespace vask_ui::search
