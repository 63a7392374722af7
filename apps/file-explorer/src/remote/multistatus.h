#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A WebDAV multistatus document read with a namespace-aware XML parser. A document type
/// declaration is refused (so no entity is ever declared or expanded); only properties of a
/// propstat whose status is a success count.
namespace files::remote {

struct DavResponse {
  /// As written in the document (an absolute URL or a reference), surrounding spaces removed.
  std::string href;
  std::optional<std::string> display_name;
  std::optional<std::string> content_length;
  std::optional<std::string> content_type;
  std::optional<std::string> etag;
  bool is_collection = false;
  friend bool operator==(const DavResponse&, const DavResponse&) = default;
};

/// Every response of the document in order; an error (expat's text) for anything that is not a
/// well-formed "DAV:" multistatus.
std::expected<std::vector<DavResponse>, std::string> parse_multistatus(std::string_view document);

}  // namespace files::remote
