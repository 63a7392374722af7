#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// URLs as the remote accounts need them: parsed into their parts, resolved against a base,
/// compared by origin, and built from path segments. Parsing is libcurl's (RFC 3986 with the
/// dot segments of the path removed); a URL with control characters or spaces is refused.
namespace vask_net::url {

struct Url {
  /// Lower case.
  std::string scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  /// Lower case; an IPv6 address keeps its brackets.
  std::string host;
  /// The port in effect: the scheme's default when the URL names none.
  unsigned port = 0;
  /// As written: percent-encoded, starting with "/".
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  /// scheme://host:port, the unit the same-origin rule compares.
  std::string origin() const;
  /// The whole URL again (user and password included when present).
  std::string text() const;
  friend bool operator==(const Url&, const Url&) = default;
};

/// Parses an absolute URL. Errors are libcurl's text for the refusal.
std::expected<Url, std::string> parse(std::string_view text);
/// Resolves `reference` (absolute, or relative like an href or a Location) against `base`.
std::expected<Url, std::string> resolve(const Url& base, std::string_view reference);

/// Whether two URLs share scheme, host and port.
bool same_origin(const Url& a, const Url& b);

/// One path segment, percent-encoded so that it stays one segment: everything but the
/// unreserved characters (letters, digits, "-", ".", "_", "~") is encoded.
std::string encode_segment(std::string_view segment);
/// Percent-decodes text; nullopt when a "%" is not followed by two hex digits.
std::optional<std::string> decode(std::string_view text);
/// The path split at "/" with empty segments dropped, each still encoded as written.
std::vector<std::string_view> split_path(std::string_view path);

/// `base` with `segments` appended to its path as encoded segments (one "/" between each).
/// A trailing "/" is added when `folder` is set.
Url with_segments(const Url& base, const std::vector<std::string>& segments, bool folder);

}  // namespace vask_net::url
