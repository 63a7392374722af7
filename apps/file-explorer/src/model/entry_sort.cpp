#include "model/entry_sort.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>

namespace files::model {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* case_map() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: no language-specific rules (Turkish dotless i and the like).
    return std::unique_ptr<UCaseMap, CaseMapCloser>(ucasemap_open("", 0, &status));
  }();
  return map.get();
}

// Lower-cases `name` into `out` without ICU when every character is ASCII or from Latin-1
// (most Western names): there the full mapping is +0x20 for A-Z and U+00C0..U+00DE except
// U+00D7, and nothing else in the block changes. One pass writes while it checks; false (and
// `out` unchanged) at the first character outside the block.
bool append_lower_latin1(std::string_view name, std::string& out) {
  const std::size_t at = out.size();
  const std::size_t wanted = at + name.size();
  bool latin1 = true;
  // The size handed to the callback is not used: GCC 12's library hands over the grown
  // capacity instead of the size asked for.
  out.resize_and_overwrite(wanted, [&](char* buffer, std::size_t) {
    char* dst = buffer + at;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      if (c < 0x80) {
        dst[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        continue;
      }
      const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
      if ((c != 0xC2 && c != 0xC3) || next < 0x80 || next > 0xBF) {
        latin1 = false;
        return at;
      }
      dst[i] = static_cast<char>(c);
      dst[i + 1] =
          static_cast<char>(c == 0xC3 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
      ++i;
    }
    return wanted;
  });
  return latin1;
}

// Appends the lower-case mapping of `name` to `out`.
void append_lower(std::string_view name, std::string& out) {
  if (append_lower_latin1(name, out)) return;
  UCaseMap* map = case_map();
  const std::size_t start = out.size();
  // Lower-casing grows UTF-8 text by at most 3/2 (U+0130 "İ" takes 2 bytes and maps to 3).
  std::size_t capacity = name.size() * 3 / 2 + 4;
  for (int attempt = 0; map != nullptr && attempt < 2; ++attempt) {
    out.resize(start + capacity);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, out.data() + start, static_cast<int32_t>(capacity),
                                           name.data(), static_cast<int32_t>(name.size()), &status);
    if (U_SUCCESS(status)) {
      out.resize(start + static_cast<std::size_t>(n));
      return;
    }
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    capacity = static_cast<std::size_t>(n);
  }
  // Names are lossy UTF-8 already, so ICU accepts them; keep the bytes if it ever does not.
  out.resize(start);
  out.append(name);
}

// Asks for the cache lines of one entry before it is read.
void prefetch_entry(const FileEntry& entry) {
  const char* bytes = reinterpret_cast<const char*>(&entry);
  for (std::size_t line = 0; line < sizeof(FileEntry); line += 64) {
    __builtin_prefetch(bytes + line);
  }
}

// One entry's place in the sort: its precomputed key and its index in the listing.
struct SortItem {
  std::uint64_t key0;  // Name: the first 16 bytes of the lower-cased name, big-endian;
  std::uint64_t key1;  // Size: the size; Modified and Type compare the entries themselves
  std::uint32_t index;
  std::uint32_t key_size;  // Name: the length of the lower-cased name
};

// Folders first; then the three-way `compare` within each group, reversed for Descending; ties
// keep the listing's order through the index, which makes the sort stable. `sort_group` orders
// each group (std::sort unless the key has a faster way).
template <class Compare, class SortGroup>
void sort_by(std::span<const SortFields> fields, std::vector<SortItem>& items, SortOrder direction,
             Compare compare, SortGroup sort_group) {
  const bool descending = direction == SortOrder::Descending;
  auto less = [&](const SortItem& a, const SortItem& b) {
    const auto order = compare(a, b);
    if (order != 0) return descending ? order > 0 : order < 0;
    return a.index < b.index;
  };
  const auto files_begin = std::stable_partition(
      items.begin(), items.end(), [&](const SortItem& i) { return fields[i.index].is_dir; });
  sort_group(items.begin(), files_begin, less);
  sort_group(files_begin, items.end(), less);
}

template <class Compare>
void sort_by(std::span<const SortFields> fields, std::vector<SortItem>& items, SortOrder direction,
             Compare compare) {
  sort_by(fields, items, direction, compare,
          [](auto begin, auto end, const auto& less) { std::sort(begin, end, less); });
}

// Orders the items by their lower-cased names a byte at a time (most significant first), which
// costs a few passes over the items instead of a mispredicted branch per comparison. Buckets of
// at most kSmallBucket items are left to std::sort with the full comparison. Every pass keeps
// the order of equal bytes, and the items start in listing order, so equal keys stay in listing
// order and the result is the stable sort `less` describes.
class NameRadixSort {
 public:
  NameRadixSort(const std::string& keys, const std::vector<std::uint32_t>& offsets, bool descending)
      : keys_(keys), offsets_(offsets), descending_(descending) {}

  template <class Less>
  void operator()(std::vector<SortItem>::iterator begin, std::vector<SortItem>::iterator end,
                  const Less& less) {
    constexpr std::size_t kSmallBucket = 32;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n < 2) return;
    scratch_.resize(n);
    struct Range {
      std::size_t begin, end, depth;
    };
    std::vector<Range> pending{{0, n, 0}};
    std::array<std::size_t, 257> count{};
    std::array<std::size_t, 257> at{};
    while (!pending.empty()) {
      Range r = pending.back();
      pending.pop_back();
      if (r.end - r.begin <= kSmallBucket) {
        std::sort(begin + r.begin, begin + r.end, less);
        continue;
      }
      count.fill(0);
      for (std::size_t i = r.begin; i < r.end; ++i)
        ++count[bucket(begin[i], r.depth)];
      // Bucket 0 holds the keys that end here: all equal, already in listing order.
      if (count[0] == r.end - r.begin) continue;
      if (std::ranges::find(count, r.end - r.begin) != count.end()) {
        // One shared byte: nothing moves, look at the next one.
        pending.push_back({r.begin, r.end, r.depth + 1});
        continue;
      }
      // A key that ends sorts before every longer key sharing its start.
      std::size_t next = r.begin;
      for (std::size_t k = 0; k < 257; ++k) {
        const std::size_t b = descending_ ? 256 - k : k;
        at[b] = next;
        if (b != 0 && count[b] > 1) pending.push_back({next, next + count[b], r.depth + 1});
        next += count[b];
      }
      for (std::size_t i = r.begin; i < r.end; ++i)
        scratch_[at[bucket(begin[i], r.depth)]++] = begin[i];
      std::copy(scratch_.begin() + static_cast<std::ptrdiff_t>(r.begin),
                scratch_.begin() + static_cast<std::ptrdiff_t>(r.end),
                begin + static_cast<std::ptrdiff_t>(r.begin));
    }
  }

 private:
  // 0 once the key has ended, else 1 + the key's byte at `depth`; the first 16 bytes come from
  // the item itself.
  std::size_t bucket(const SortItem& item, std::size_t depth) const {
    if (depth >= item.key_size) return 0;
    if (depth < 8) return 1 + ((item.key0 >> (56 - 8 * depth)) & 0xFF);
    if (depth < 16) return 1 + ((item.key1 >> (56 - 8 * (depth - 8))) & 0xFF);
    return 1 + static_cast<unsigned char>(keys_[offsets_[item.index] + depth]);
  }

  const std::string& keys_;
  const std::vector<std::uint32_t>& offsets_;
  const bool descending_;
  std::vector<SortItem> scratch_;
};

// Eight bytes of `key` from `offset` as a big-endian number, padded with zero bytes.
std::uint64_t big_endian_at(std::string_view key, std::size_t offset) {
  std::uint64_t value = 0;
  if (offset < key.size())
    std::memcpy(&value, key.data() + offset, std::min<std::size_t>(8, key.size() - offset));
  if constexpr (std::endian::native == std::endian::little) value = std::byteswap(value);
  return value;
}

// Each key is computed once, into one buffer. Names that differ in their first 16 lower-cased
// bytes never look at the buffer again; a NUL pad sorts a shorter name first, and names hold no
// NUL bytes.
void sort_by_name(std::span<const SortFields> fields, std::vector<SortItem>& items,
                  SortOrder order) {
  std::string keys;
  std::size_t name_bytes = 0;
  for (const auto& item : fields)
    name_bytes += item.name.size();
  keys.reserve(name_bytes + name_bytes / 4);
  std::vector<std::uint32_t> offsets(fields.size() + 1);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i + 8 < fields.size()) __builtin_prefetch(fields[i + 8].name.data());
    offsets[i] = static_cast<std::uint32_t>(keys.size());
    append_lower(fields[i].name, keys);
    const std::string_view k(keys.data() + offsets[i], keys.size() - offsets[i]);
    items[i].key0 = big_endian_at(k, 0);
    items[i].key1 = big_endian_at(k, 8);
    items[i].key_size = static_cast<std::uint32_t>(k.size());
  }
  offsets[fields.size()] = static_cast<std::uint32_t>(keys.size());
  sort_by(
      fields, items, order,
      [&](const SortItem& a, const SortItem& b) {
        if (a.key0 != b.key0) return a.key0 <=> b.key0;
        if (a.key1 != b.key1) return a.key1 <=> b.key1;
        const std::size_t ia = a.index, ib = b.index;
        const std::string_view ka(keys.data() + offsets[ia], offsets[ia + 1] - offsets[ia]);
        const std::string_view kb(keys.data() + offsets[ib], offsets[ib + 1] - offsets[ib]);
        return ka <=> kb;
      },
      NameRadixSort(keys, offsets, order == SortOrder::Descending));
}

}  // namespace

std::string name_sort_key(std::string_view name) {
  std::string out;
  append_lower(name, out);
  return out;
}

std::vector<std::uint32_t> sorted_order(std::span<const SortFields> fields, SortKey key,
                                        SortOrder order) {
  std::vector<SortItem> items(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    items[i] = SortItem{0, 0, static_cast<std::uint32_t>(i), 0};
  }
  switch (key) {
    case SortKey::Name:
      sort_by_name(fields, items, order);
      break;
    case SortKey::Size:
      for (auto& item : items)
        item.key0 = fields[item.index].size;
      sort_by(fields, items, order,
              [](const SortItem& a, const SortItem& b) { return a.key0 <=> b.key0; });
      break;
    case SortKey::Modified:
      // An absent time is smaller than any present one, as std::optional compares.
      sort_by(fields, items, order, [&](const SortItem& a, const SortItem& b) {
        return fields[a.index].modified <=> fields[b.index].modified;
      });
      break;
    case SortKey::Type:
      sort_by(fields, items, order, [&](const SortItem& a, const SortItem& b) {
        return fields[a.index].mime_type <=> fields[b.index].mime_type;
      });
      break;
  }
  std::vector<std::uint32_t> out(items.size());
  for (std::size_t k = 0; k < items.size(); ++k)
    out[k] = items[k].index;
  return out;
}

void sort_entries(std::vector<FileEntry>& entries, SortKey key, SortOrder order) {
  std::vector<SortFields> fields(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& e = entries[i];
    fields[i] = SortFields{e.name, e.mime_type, e.modified, e.size, e.is_dir};
  }
  const std::vector<std::uint32_t> sorted = sorted_order(fields, key, order);
  // Entries are large and scattered once sorted, so the reads ahead are prefetched: a list of
  // 100,000 entries otherwise spends most of its sort waiting for memory.
  std::vector<FileEntry> out;
  out.reserve(entries.size());
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    if (k + kAhead < sorted.size()) prefetch_entry(entries[sorted[k + kAhead]]);
    out.push_back(std::move(entries[sorted[k]]));
  }
  entries.swap(out);
}

}  // namespace files::model
