#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace thumbnail::detail {

/// The whole content of a regular file of at most `max` bytes. Anything else (a folder, a
/// FIFO, a device, a larger file, a read error) gives nothing; the open never blocks.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::size_t max);

/// Writes `bytes` to `path` through a private temporary name in the same folder and a rename,
/// so that a reader sees the old file, the new one or none, never half of one.
bool write_file_atomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace thumbnail::detail
