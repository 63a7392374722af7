#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// The account documents on disk, written and read through libs/sys with their errors said as
/// "<file>: <the system's text>".
namespace accounts::detail {

/// Replaces `file` with `content` (sys::write_file_atomically, durable, mode 0600), making its
/// folder first when it is missing.
std::expected<void, std::string> write_document(const std::filesystem::path& file,
                                                std::string_view content);

/// The file's bytes; nullopt when it does not exist; an error when it cannot be read, is not a
/// regular file or is larger than `max_bytes`.
std::expected<std::optional<std::string>, std::string> read_document(
    const std::filesystem::path& file, std::uintmax_t max_bytes);

}  // namespace accounts::detail
