#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

/// "file:" URIs as desktop launchers and other applications hand them over.
namespace files {

/// Whether `text` starts with the "file:" scheme (in any case).
bool is_file_uri(std::string_view text);

/// The local path a "file:" URI names, as bytes: "file:///a%20b" and "file://localhost/a%20b"
/// name "/a b", and so does a URI that names this machine by its host name. Escapes may stand
/// for any byte except NUL and "/", which would change the path's meaning. An error text for
/// another host, a broken escape, a fragment ("#…") or a path that is not absolute.
std::expected<std::filesystem::path, std::string> path_from_file_uri(std::string_view uri);

}  // namespace files
