// An EPUB is a ZIP archive: META-INF/container.xml names the package document, whose manifest
// names the cover image (EPUB 3 marks it with the "cover-image" property, EPUB 2 points at it
// from a <meta name="cover"> element).
#include <archive.h>
#include <archive_entry.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sys/percent.h"
#include "sys/unique_fd.h"
#include "thumbnail/decode.h"

namespace thumbnail {

namespace {

constexpr std::size_t kMaxContainer = 64u << 10;
constexpr std::size_t kMaxPackage = 4u << 20;
constexpr std::size_t kMaxCover = 32u << 20;

using Opener = std::function<int(archive*)>;

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};

bool is_member(archive_entry* entry, std::string_view name) {
  const char* utf8 = archive_entry_pathname_utf8(entry);
  const char* stored = utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
  return stored != nullptr && name == stored && archive_entry_filetype(entry) == AE_IFREG;
}

std::optional<std::string> read_data(archive* a, std::size_t max) {
  std::string data;
  char chunk[16384];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, chunk, sizeof chunk);
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    if (data.size() + static_cast<std::size_t>(n) > max) return std::nullopt;
    data.append(chunk, static_cast<std::size_t>(n));
  }
}

/// The member called `name`, at most `max` bytes of it; nothing when it is missing, larger or
/// unreadable.
std::optional<std::string> read_member(const Opener& open, std::string_view name, std::size_t max) {
  std::unique_ptr<archive, ArchiveFree> a(archive_read_new());
  if (!a || archive_read_support_format_zip(a.get()) != ARCHIVE_OK || open(a.get()) != ARCHIVE_OK) {
    return std::nullopt;
  }
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a.get(), &entry);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return std::nullopt;
    if (!is_member(entry, name)) continue;
    if (archive_entry_size_is_set(entry) &&
        archive_entry_size(entry) > static_cast<la_int64_t>(max)) {
      return std::nullopt;
    }
    return read_data(a.get(), max);
  }
}

/// Receives the start tags of a document, by local name.
using StartTag = std::function<void(std::string_view local, const XML_Char** attributes)>;

struct XmlContext {
  XML_Parser parser;
  const StartTag* on_tag;
};

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
  std::string_view full(name);
  const auto bar = full.rfind('|');
  (*static_cast<XmlContext*>(user)->on_tag)(
      bar == std::string_view::npos ? full : full.substr(bar + 1), attributes);
}

/// Refuses a document type declaration: without one no entity can be declared, so nothing
/// expands.
void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  XML_StopParser(static_cast<XmlContext*>(user)->parser, XML_FALSE);
}

bool parse_xml(std::string_view xml, const StartTag& on_tag) {
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
      XML_ParserCreateNS(nullptr, '|'), &XML_ParserFree);
  if (!parser) return false;
  XmlContext context{parser.get(), &on_tag};
  XML_SetUserData(parser.get(), &context);
  XML_SetStartElementHandler(parser.get(), on_start);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  return XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) ==
         XML_STATUS_OK;
}

std::string_view attribute(const XML_Char** attributes, std::string_view name) {
  for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
    if (name == attributes[i]) return attributes[i + 1];
  }
  return {};
}

/// The package document's path inside the archive.
std::optional<std::string> package_path(std::string_view container) {
  std::string path;
  const bool parsed = parse_xml(container, [&](std::string_view tag, const XML_Char** attrs) {
    if (tag == "rootfile" && path.empty()) path = attribute(attrs, "full-path");
  });
  if (!parsed || path.empty()) return std::nullopt;
  return path;
}

struct ManifestItem {
  std::string id;
  std::string href;
  std::string media_type;
  std::string properties;
};

bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const auto space = list.find_first_of(" \t\r\n");
    if (list.substr(0, space) == token) return true;
    if (space == std::string_view::npos) break;
    list.remove_prefix(space + 1);
  }
  return false;
}

/// The cover's href as the manifest writes it: the item marked "cover-image", else the item
/// the EPUB 2 cover <meta> names, else an image item whose id is "cover".
std::optional<std::string> cover_href(std::string_view package) {
  std::vector<ManifestItem> items;
  std::string meta_cover;
  const bool parsed = parse_xml(package, [&](std::string_view tag, const XML_Char** attrs) {
    if (tag == "item") {
      items.push_back({std::string(attribute(attrs, "id")), std::string(attribute(attrs, "href")),
                       std::string(attribute(attrs, "media-type")),
                       std::string(attribute(attrs, "properties"))});
    } else if (tag == "meta" && attribute(attrs, "name") == "cover") {
      meta_cover = attribute(attrs, "content");
    }
  });
  if (!parsed) return std::nullopt;
  const auto find = [&](auto&& matches) -> std::optional<std::string> {
    for (const auto& item : items) {
      if (!item.href.empty() && matches(item)) return item.href;
    }
    return std::nullopt;
  };
  if (auto href = find([](const auto& i) { return has_token(i.properties, "cover-image"); })) {
    return href;
  }
  if (auto href = find([&](const auto& i) { return !meta_cover.empty() && i.id == meta_cover; })) {
    return href;
  }
  return find([](const auto& i) { return i.id == "cover" && i.media_type.starts_with("image/"); });
}

/// The member an href names relative to the package document: percent escapes decoded, a
/// fragment dropped, "." and ".." resolved; nothing when it climbs out of the archive.
std::optional<std::string> resolve(std::string_view package, std::string_view href) {
  href = href.substr(0, href.find('#'));
  // A broken escape is taken as it is written.
  const std::string decoded = *sys::percent_decode(href, sys::BrokenEscape::Keep);
  const auto slash = package.rfind('/');
  std::string joined = slash == std::string_view::npos
                           ? decoded
                           : std::string(package.substr(0, slash + 1)) + decoded;
  std::vector<std::string_view> parts;
  std::string_view rest(joined);
  while (!rest.empty()) {
    const auto end = rest.find('/');
    const std::string_view part = rest.substr(0, end);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::string out;
  for (const auto part : parts)
    out += (out.empty() ? "" : "/") + std::string(part);
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<RgbaImage> cover_of(const Opener& open, int edge, const DecodeLimits& limits) {
  if (edge <= 0) return std::nullopt;
  const auto container = read_member(open, "META-INF/container.xml", kMaxContainer);
  if (!container) return std::nullopt;
  const auto package = package_path(*container);
  if (!package) return std::nullopt;
  const auto manifest = read_member(open, *package, kMaxPackage);
  if (!manifest) return std::nullopt;
  const auto href = cover_href(*manifest);
  if (!href) return std::nullopt;
  const auto member = resolve(*package, *href);
  if (!member) return std::nullopt;
  const auto cover = read_member(open, *member, std::min(kMaxCover, limits.max_memory));
  if (!cover) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(cover->data());
  return decode::image({data, cover->size()}, edge, limits);
}

}  // namespace

std::optional<RgbaImage> decode::epub(Bytes bytes, int edge, const DecodeLimits& limits) {
  return cover_of(
      [bytes](archive* a) { return archive_read_open_memory(a, bytes.data(), bytes.size()); }, edge,
      limits);
}

std::optional<RgbaImage> decode::epub_file(const std::filesystem::path& path, int edge,
                                           const DecodeLimits& limits) {
  // Opened without blocking and checked to be a regular file, so that a FIFO or a device
  // named like a book cannot stall the worker; each pass over the archive starts again at 0.
  const sys::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) return std::nullopt;
  const int fd = file.get();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return cover_of(
      [fd](archive* a) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return ARCHIVE_FATAL;
        return archive_read_open_fd(a, fd, 65536);
      },
      edge, limits);
}

}  // namespace thumbnail
