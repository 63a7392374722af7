#include "remote/listing.h"

#include <algorithm>
#include <charconv>

namespace files::remote {

const std::string_view kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:displayname/><D:getcontentlength/>"
    "<D:getcontenttype/><D:getetag/><D:resourcetype/></D:prop></D:propfind>";

namespace {

namespace url = vask_net::url;

std::unexpected<RemoteError> invalid() {
  return std::unexpected(remote_error(RemoteErrorKind::InvalidResponse));
}

bool has_control(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

/// The decoded segments of a URL path; nullopt when one is not decodable, holds a control
/// character or a "/" of its own, or is "." or "..".
std::optional<std::vector<std::string>> decoded_segments(std::string_view path) {
  std::vector<std::string> out;
  for (std::string_view raw : url::split_path(path)) {
    auto segment = url::decode(raw);
    if (!segment || has_control(*segment) || segment->find('/') != std::string::npos ||
        *segment == "." || *segment == "..") {
      return std::nullopt;
    }
    out.push_back(std::move(*segment));
  }
  return out;
}

bool starts_with(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::optional<std::uint64_t> size_of(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

std::string joined(const std::vector<std::string>& segments, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < segments.size(); ++i) {
    if (!out.empty()) out += '/';
    out += segments[i];
  }
  return out;
}

/// Where the entry lies: its URL's path as written and its decoded segments; nullopt for a
/// response the listing skips.
struct Located {
  std::string href_path;
  std::vector<std::string> segments;
};

std::optional<Located> locate(const DavResponse& response, const url::Url& folder,
                              const std::vector<std::string>& folder_segments) {
  if (has_control(response.href)) return std::nullopt;
  auto resolved = url::resolve(folder, response.href);
  if (!resolved || !url::same_origin(*resolved, folder) || resolved->user || resolved->password ||
      resolved->query || resolved->fragment) {
    return std::nullopt;
  }
  auto segments = decoded_segments(resolved->path);
  if (!segments || !starts_with(*segments, folder_segments)) return std::nullopt;
  // The folder itself, with or without its trailing "/".
  if (segments->size() == folder_segments.size()) return std::nullopt;
  return Located{std::move(resolved->path), std::move(*segments)};
}

}  // namespace

std::expected<std::vector<RemoteEntry>, RemoteError> entries_of(
    const std::vector<DavResponse>& responses, const url::Url& folder, const url::Url& root) {
  auto folder_segments = decoded_segments(folder.path);
  auto root_segments = decoded_segments(root.path);
  // Entries are named relative to the root, so the folder must lie in it.
  if (!folder_segments || !root_segments || !starts_with(*folder_segments, *root_segments)) {
    return invalid();
  }
  std::vector<RemoteEntry> entries;
  for (const DavResponse& response : responses) {
    if (entries.size() == kMaxListedEntries) break;
    auto located = locate(response, folder, *folder_segments);
    if (!located) continue;
    RemoteEntry entry;
    // The name the item really has, which a download is saved under and a rename replaces; a
    // display name could claim to be anything ("notes.txt" over "evil.sh").
    entry.name = located->segments.back();
    if (entry.name.size() > kMaxNameBytes || located->href_path.size() > kMaxHrefBytes ||
        (response.content_type && response.content_type->size() > kMaxContentTypeBytes) ||
        (response.etag && response.etag->size() > kMaxEtagBytes)) {
      return invalid();
    }
    entry.path = joined(located->segments, root_segments->size());
    entry.href_path = std::move(located->href_path);
    entry.size = size_of(response.content_length);
    entry.content_type = response.content_type;
    entry.etag = response.etag;
    entry.is_folder = response.is_collection;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::expected<std::vector<RemoteEntry>, RemoteError> list_folder(const DavConnection& connection,
                                                                 std::string_view path) {
  auto segments = relative_segments(path);
  if (!segments) return std::unexpected(segments.error());
  const url::Url folder = url_for(connection, *segments, true);
  vask_net::http::Request request{
      .method = "PROPFIND",
      .url = folder.text(),
      .headers = {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
      .body = std::string(kPropfindBody),
      .body_limit = kMaxListingBytes};
  auto response = exchange(connection, request);
  if (!response) return std::unexpected(response.error());
  auto responses = parse_multistatus(response->body);
  if (!responses) return invalid();
  // Hrefs resolve against the URL that answered (a same-origin redirect may have moved it).
  auto answered = url::parse(response->url);
  if (!answered) return invalid();
  return entries_of(*responses, *answered, connection.root);
}

}  // namespace files::remote
