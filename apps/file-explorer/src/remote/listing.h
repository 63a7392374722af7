#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/dav_connection.h"
#include "remote/multistatus.h"
#include "remote/remote_error.h"

/// Listing a remote folder with PROPFIND, and the rules that turn a multistatus into entries.
namespace files::remote {

inline constexpr std::uint64_t kMaxListingBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxListedEntries = 512;
inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxHrefBytes = 2048;
inline constexpr std::size_t kMaxContentTypeBytes = 255;
inline constexpr std::size_t kMaxEtagBytes = 1024;

/// The PROPFIND body: the five properties the listing shows.
extern const std::string_view kPropfindBody;

struct RemoteEntry {
  /// The last segment of the entry's href, decoded: its name on the server, as it is. Shown
  /// through sys::visible_text, since a server may put anything in it.
  std::string name;
  /// The path relative to the account's root, decoded, segments joined by "/" ("Photos/a.jpg").
  std::string path;
  /// The path part of the entry's URL as the server wrote it (percent-encoded).
  std::string href_path;
  std::optional<std::uint64_t> size;
  std::optional<std::string> content_type;
  std::optional<std::string> etag;
  bool is_folder = false;
  friend bool operator==(const RemoteEntry&, const RemoteEntry&) = default;
};

/// Turns a folder's multistatus responses into its entries (at most the first 512 that pass),
/// each named by its href (a display name is not used).
/// A response is skipped unless its href resolves to the folder's origin with no user name,
/// password, query, fragment or control character and lies inside the folder; the folder itself
/// is skipped. A name, type, tag or href over its bound makes the whole listing invalid.
std::expected<std::vector<RemoteEntry>, RemoteError> entries_of(
    const std::vector<DavResponse>& responses, const vask_net::url::Url& folder,
    const vask_net::url::Url& root);

/// Lists the folder at `path` (relative to the account's root).
std::expected<std::vector<RemoteEntry>, RemoteError> list_folder(const DavConnection& connection,
                                                                 std::string_view path);

}  // namespace files::remote
