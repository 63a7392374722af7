#pragma once

#include <filesystem>
#include <optional>
#include <span>

namespace files::sharing {

/// The socket of the share service that serves `item`: the value of "user.vask.share-control"
/// on the first of `roots` that is the item or holds it. None when no root holds the item, the
/// attribute cannot be read, or its value is not 1 to 4,096 bytes of UTF-8 naming an absolute
/// path: sharing is then unavailable for the item.
std::optional<std::filesystem::path> read_share_control(
    std::span<const std::filesystem::path> roots, const std::filesystem::path& item);

}  // namespace files::sharing
