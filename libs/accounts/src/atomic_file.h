#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace accounts::detail {

/// Writes `content` to `file` through a private temporary file in the same folder and a rename,
/// so a reader sees the old document or the new one, never half of one. Missing folders are
/// made private (0700).
std::expected<void, std::string> write_atomically(const std::filesystem::path& file,
                                                  std::string_view content);

/// The file's bytes; nullopt when it does not exist; an error when it cannot be read or is
/// larger than `max_bytes`.
std::expected<std::optional<std::string>, std::string> read_bounded(
    const std::filesystem::path& file, std::uintmax_t max_bytes);

}  // namespace accounts::detail
