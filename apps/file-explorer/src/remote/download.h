#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "remote/dav_connection.h"

namespace files::remote {

/// Fetches the file at the relative `path` into `folder`, named after its last segment (the
/// first free name of "name", "name 2" …). The bytes go to a hidden file first, so a broken or
/// refused download never leaves a partial file under the real name. More than
/// kMaxDownloadBytes is too large.
std::expected<std::filesystem::path, RemoteError> download(const DavConnection& connection,
                                                           std::string_view path,
                                                           const std::filesystem::path& folder);

}  // namespace files::remote
