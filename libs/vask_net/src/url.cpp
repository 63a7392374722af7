/*
 * Builds every parse and resolve on a fresh libcurl CURLU handle made by handle_for, then reads
 * its parts back with read. read lowers the scheme and host, fills in the default port and makes
 * the path at least "/". Resolving sets the reference on a handle that already holds the base's
 * text. The segment and decoding helpers work on plain strings without libcurl.
 */
#include "vask_net/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "sys/percent.h"

namespace vask_net::url {
namespace {

using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Without this flag libcurl refuses schemes it cannot speak; with it any scheme parses and callers
// judge it.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// ASCII only and independent of the locale; bytes outside A-Z pass through.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

/// One part of a parsed URL; nullopt when the URL has none.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || value == nullptr) {
    return std::nullopt;
  }
  std::string out(value);
  curl_free(value);
  return out;
}

std::expected<Url, std::string> read(CURLU* handle) {
  Url url;
  url.scheme = lower(part(handle, CURLUPART_SCHEME).value_or(""));
  url.user = part(handle, CURLUPART_USER);
  url.password = part(handle, CURLUPART_PASSWORD);
  url.host = lower(part(handle, CURLUPART_HOST).value_or(""));
  url.path = part(handle, CURLUPART_PATH).value_or("/");
  if (url.path.empty()) url.path = "/";
  url.query = part(handle, CURLUPART_QUERY);
  url.fragment = part(handle, CURLUPART_FRAGMENT);
  // CURLU_DEFAULT_PORT gives the scheme's default when the URL names no port. "0" covers a port
  // libcurl cannot report, and text that is not entirely a number fitting an unsigned is refused.
  const std::string port = part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("0");
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), url.port);
  if (ec != std::errc() || end != port.data() + port.size()) return std::unexpected("bad port");
  return url;
}

std::expected<Handle, std::string> handle_for(std::string_view text) {
  Handle handle(curl_url(), curl_url_cleanup);
  if (!handle) return std::unexpected("out of memory");
  const std::string owned(text);
  // A NUL would cut c_str() short, so libcurl would parse only the text before it.
  if (owned.find('\0') != std::string::npos) return std::unexpected("NUL byte in URL");
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), kParseFlags);
      rc != CURLUE_OK) {
    return std::unexpected(curl_url_strerror(rc));
  }
  return handle;
}

unsigned default_port(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return 0;
}

}  // namespace

std::string Url::origin() const {
  return scheme + "://" + host + ":" + std::to_string(port);
}

std::string Url::text() const {
  std::string out = scheme + "://";
  if (user) {
    out += *user;
    if (password) out += ":" + *password;
    out += "@";
  }
  out += host;
  if (port != default_port(scheme)) out += ":" + std::to_string(port);
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::expected<Url, std::string> parse(std::string_view text) {
  auto handle = handle_for(text);
  if (!handle) return std::unexpected(handle.error());
  return read(handle->get());
}

std::expected<Url, std::string> resolve(const Url& base, std::string_view reference) {
  auto handle = handle_for(base.text());
  if (!handle) return std::unexpected(handle.error());
  const std::string owned(reference);
  if (owned.find('\0') != std::string::npos) return std::unexpected("NUL byte in URL");
  if (CURLUcode rc = curl_url_set(handle->get(), CURLUPART_URL, owned.c_str(), kParseFlags);
      rc != CURLUE_OK) {
    return std::unexpected(curl_url_strerror(rc));
  }
  return read(handle->get());
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string encode_segment(std::string_view segment) {
  return sys::percent_encode(segment, sys::kPercentUnreserved);
}

std::optional<std::string> decode(std::string_view text) {
  return sys::percent_decode(text, sys::BrokenEscape::Refuse);
}

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Example: "/a//b/" gives "a" and "b". The <= lets the last segment be taken when it has no
  // trailing "/" and find returns npos.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

Url with_segments(const Url& base, const std::vector<std::string>& segments, bool folder) {
  Url out = base;
  std::string path = base.path;
  // Trailing slashes are trimmed first so that exactly one "/" precedes each segment. Base "/dav/"
  // with "a", "b" and folder set gives "/dav/a/b/"; base "/" with no segments gets its "/" back
  // from the empty-path rule.
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  for (const std::string& segment : segments)
    path += "/" + encode_segment(segment);
  if (folder || path.empty()) path += "/";
  out.path = std::move(path);
  return out;
}

}  // namespace vask_net::url
