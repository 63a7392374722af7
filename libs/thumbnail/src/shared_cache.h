#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "thumbnail/image.h"

/// The freedesktop.org shared thumbnail cache that other desktop programs fill
/// ($XDG_CACHE_HOME/thumbnails). We only read it: an entry is used when its Thumb::URI and
/// Thumb::MTime (and Thumb::Size, when given) still describe the file.
namespace thumbnail::detail {

/// The file URI of an absolute path, percent-encoded as GLib encodes it, so that the MD5 of it
/// names the same entry other programs wrote.
std::string file_uri(const std::filesystem::path& absolute);

/// The entry name of a URI: the MD5 of it in hex, with ".png".
std::string shared_entry_name(const std::string& uri);

/// A valid entry for `file` in the size folders under `root` that are at least `edge` pixels
/// ("normal" 128, "large" 256, "x-large" 512, "xx-large" 1024), smallest first, scaled to
/// `edge`; nothing when none is valid.
std::optional<RgbaImage> shared_thumbnail(const std::filesystem::path& root,
                                          const std::filesystem::path& file, int edge);

}  // namespace thumbnail::detail
