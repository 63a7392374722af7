#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace files::model {

/// The largest value Linux stores in one extended attribute.
inline constexpr std::size_t kMaxAttributeBytes = 65536;

/// Reads one attribute of `path` (never following a symbolic link) in one call into a
/// per-thread buffer of `max_bytes + 1` bytes, so a value above the bound is recognised (by its
/// length or by ERANGE) without ever being read whole. None when the attribute is absent,
/// unreadable or above the bound. The view stays valid until the next read on this thread.
std::optional<std::string_view> read_attribute(const std::filesystem::path& path, const char* name,
                                               std::size_t max_bytes);

}  // namespace files::model
