/*
 * Reads a WebDAV multistatus document with expat in namespace mode. Three callbacks share one
 * `Reader`, which keeps a stack of open element local names. Each propstat's properties are
 * gathered into `pending` and merged into `current` only when that propstat's status is 2xx. A
 * response is kept when it has no status of its own or a 2xx one. A document type declaration
 * stops the parse, and input is fed to expat in pieces of at most 1 MiB.
 */
#include "remote/multistatus.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace files::remote {
namespace {

// Expat joins a namespace URI and a local name with this separator.
constexpr char kSeparator = '\x1f';

/// A "DAV:" element's local name, or nullopt for another namespace.
std::optional<std::string_view> dav_name(std::string_view qualified) {
  // Expat reports a namespaced name as URI, separator, local name. Names outside any namespace
  // contain no separator, so they never match.
  constexpr std::string_view kDav = "DAV:\x1f";
  if (!qualified.starts_with(kDav)) return std::nullopt;
  return qualified.substr(kDav.size());
}

// Text that is all whitespace becomes empty.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

/// Whether a status line ("HTTP/1.1 200 OK") reports a success.
bool success_status(std::string_view line) {
  // For "HTTP/1.1 200 OK" the first space is at 8 and characters 9 to 11 are "200", which counts
  // as success. "HTTP/1.1 404 Not Found" fails, and so does a line with fewer than three
  // characters after the space.
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return false;
  return line[space + 1] == '2' && std::isdigit(static_cast<unsigned char>(line[space + 2])) &&
         std::isdigit(static_cast<unsigned char>(line[space + 3]));
}

/// What the parser has seen so far.
struct Reader {
  // Kept so that refuse can stop the parser from inside a callback.
  XML_Parser parser = nullptr;
  // Non-DAV elements are pushed as "" so the depth stays right while they never match a DAV name.
  std::vector<std::string> open;  // local names of open DAV elements ("" for others)
  std::vector<DavResponse> responses;
  DavResponse current;
  DavResponse pending;  // properties of the propstat being read
  std::optional<std::string> response_status;
  std::optional<std::string> propstat_status;
  std::string text;
  bool refused = false;
  std::string refusal;

  /// The local name `depth` levels up from the innermost open element ("" when none).
  std::string_view up(std::size_t depth) const {
    // In on_start the new element is not pushed yet, so up(0) is its parent. In on_end it is still
    // open, so up(1) is its parent.
    return open.size() > depth ? std::string_view(open[open.size() - 1 - depth]) : "";
  }
  void refuse(std::string why) {
    refused = true;
    refusal = std::move(why);
    // The parser is stopped without the option to resume, so XML_Parse returns an error and
    // parse_multistatus reports `refusal` instead of expat's text.
    XML_StopParser(parser, XML_FALSE);
  }
};

// A later successful propstat overrides only the fields it actually carries. The collection flag
// is kept once any propstat set it.
void merge(DavResponse& into, DavResponse&& from) {
  if (from.display_name) into.display_name = std::move(from.display_name);
  if (from.content_length) into.content_length = std::move(from.content_length);
  if (from.content_type) into.content_type = std::move(from.content_type);
  if (from.etag) into.etag = std::move(from.etag);
  into.is_collection = into.is_collection || from.is_collection;
}

void on_start(void* user, const XML_Char* name, const XML_Char**) {
  auto* r = static_cast<Reader*>(user);
  auto local = dav_name(name);
  // The document's first element must be DAV:multistatus. Otherwise nothing is pushed and the
  // parse stops.
  if (r->open.empty() && local != "multistatus") return r->refuse("not a DAV:multistatus");
  const std::string element(local.value_or(""));
  // A response counts only directly under multistatus, and a propstat only directly under a
  // response. Each starts with fresh state.
  if (element == "response" && r->up(0) == "multistatus") {
    r->current = {};
    r->response_status.reset();
  } else if (element == "propstat" && r->up(0) == "response") {
    r->pending = {};
    r->propstat_status.reset();
  } else if (element == "collection" && r->up(0) == "resourcetype" && r->up(2) == "propstat") {
    r->pending.is_collection = true;
  }
  r->open.push_back(element);
  // `text` holds only the characters since the last tag, so an element's text is complete only
  // when it has no children.
  r->text.clear();
}

// Called while the ending element is still open: up(1) is prop and up(2) is propstat for a real
// property.
void on_property_end(Reader& r, std::string_view element) {
  // Only the properties themselves: the children of DAV:prop.
  if (r.up(1) != "prop" || r.up(2) != "propstat") return;
  // The display name keeps its spaces as written. The other properties are trimmed.
  if (element == "displayname") r.pending.display_name = r.text;
  if (element == "getcontentlength") r.pending.content_length = trimmed(r.text);
  if (element == "getcontenttype") r.pending.content_type = trimmed(r.text);
  if (element == "getetag") r.pending.etag = trimmed(r.text);
}

void on_end(void* user, const XML_Char*) {
  auto* r = static_cast<Reader*>(user);
  // This guard keeps pop_back from running on an empty stack.
  if (r->open.empty()) return;
  // Copied, not referenced, because the stack is popped below.
  const std::string element = r->open.back();
  if (element == "href" && r->up(1) == "response") r->current.href = trimmed(r->text);
  if (element == "status" && r->up(1) == "propstat") r->propstat_status = r->text;
  if (element == "status" && r->up(1) == "response") r->response_status = r->text;
  on_property_end(*r, element);
  // A propstat with no status, or a non-2xx status, contributes nothing.
  if (element == "propstat" && r->up(1) == "response" && r->propstat_status &&
      success_status(*r->propstat_status)) {
    merge(r->current, std::move(r->pending));
  }
  // A response with no status element of its own is kept. Its status applies only when present.
  if (element == "response" && r->up(1) == "multistatus" &&
      (!r->response_status || success_status(*r->response_status))) {
    r->responses.push_back(std::move(r->current));
  }
  r->open.pop_back();
  r->text.clear();
}

void on_text(void* user, const XML_Char* data, int length) {
  // Expat may split one run of text across several calls, so the pieces are appended.
  static_cast<Reader*>(user)->text.append(data, static_cast<std::size_t>(length));
}

// Refusing the DTD here means no entity is ever declared or expanded.
void on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  // A listing has no business declaring entities; refusing the DTD means none is ever expanded.
  static_cast<Reader*>(user)->refuse("a document type declaration");
}

}  // namespace

// The parser is held with XML_ParserFree as its deleter, so it is freed on every return.
std::expected<std::vector<DavResponse>, std::string> parse_multistatus(std::string_view document) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
      XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree);
  if (!parser) return std::unexpected("out of memory");
  Reader reader;
  reader.parser = parser.get();
  XML_SetUserData(parser.get(), &reader);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  // Entities from outside the document are never loaded.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  const char* data = document.data();
  std::size_t left = document.size();
  // Expat takes lengths as int: feed large documents in pieces.
  do {
    // A 2.5 MiB document goes in as 1 MiB, 1 MiB and 0.5 MiB, with only the last piece marked
    // final. An empty document still makes one final call, so expat reports that there is no
    // element.
    const int piece = static_cast<int>(std::min<std::size_t>(left, 1 << 20));
    const bool last = static_cast<std::size_t>(piece) == left;
    if (XML_Parse(parser.get(), data, piece, last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
      // A refusal is checked first, because expat itself would only report that parsing was
      // aborted.
      if (reader.refused) return std::unexpected(reader.refusal);
      return std::unexpected(XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    data += piece;
    left -= static_cast<std::size_t>(piece);
  } while (left > 0);
  if (reader.refused) return std::unexpected(reader.refusal);
  return std::move(reader.responses);
}

}  // namespace files::remote
