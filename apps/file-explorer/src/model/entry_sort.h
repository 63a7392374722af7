#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_entry.h"

namespace files::model {

/// What the sort reads of one item: a listing can be ordered before its entries are built.
struct SortFields {
  std::string_view name;
  MimeType mime_type;
  std::optional<FileTime> modified;
  std::uint64_t size = 0;
  bool is_dir = false;
};

/// The order `sort_entries` describes, as indices into `items`.
std::vector<std::uint32_t> sorted_order(std::span<const SortFields> items, SortKey key,
                                        SortOrder order);

/// Sorts in place, stable: folders before everything else in either order; then by the key
/// (Name: full Unicode lower-case mapping compared as bytes; Size; Modified with absent times
/// first; Type: MIME type as bytes), reversed for Descending. Entries that compare equal keep
/// their order; there is no secondary key.
void sort_entries(std::vector<FileEntry>& entries, SortKey key, SortOrder order);

/// The Name key of one name: its full Unicode lower-case mapping (final sigma included).
std::string name_sort_key(std::string_view name);

}  // namespace files::model
