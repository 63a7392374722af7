#pragma once

#include <filesystem>

namespace files::bench {

/// Scrolls a grid of `count` photos (hard links to a few generated 4000 × 3000 camera JPEGs, so
/// every one is a file of its own to the window) up and down at 60 frames a second while the
/// thumbnail service makes their previews, and the same scroll in a window without thumbnails
/// as the baseline. Prints the slowest and the 99th-percentile frame of both.
void photo_scroll(const std::filesystem::path& base, int count);

}  // namespace files::bench
