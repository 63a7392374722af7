#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

namespace vask_ui {

/// Whether `table` holds one entry for each enumerator from the first (0) to `Last`, in the
/// order of the enumeration, so that an enumerator's value indexes its entry. `key` is the
/// member that names an entry's enumerator. Meant for a static_assert beside a table that
/// replaces a switch: a table that leaves out, repeats or reorders an enumerator up to `Last`
/// does not compile.
template <auto Last, class Entry, std::size_t N, class Enum>
constexpr bool indexed_by_enumeration(const std::array<Entry, N>& table, Enum Entry::*key) {
  static_assert(std::is_enum_v<Enum> && std::is_same_v<Enum, decltype(Last)>);
  if (N != static_cast<std::size_t>(Last) + 1) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].*key != static_cast<Enum>(i)) return false;
  }
  return true;
}

}  // namespace vask_ui
