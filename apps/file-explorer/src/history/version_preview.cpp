/*
 * Turns a version's bytes into what the history view shows. read_version_content fetches the bytes
 * through the transport, and read_preview passes a failure on as NoContent or ReadError.
 * preview_of picks an image when the thumbnail sniffer recognizes a format, text when the bytes
 * are NUL-free valid UTF-8, and UnsupportedContent otherwise.
 */
#include "history/version_preview.h"

#include "history/line_diff.h"
#include "sys/utf8.h"
#include "thumbnail/decode.h"

namespace files::history {
namespace {

/// Cuts at a character boundary at most `max` bytes in.
std::string_view cut_utf8(std::string_view text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t end = max;
  // Bytes of the form 10xxxxxx continue a character, so stepping back over them lands on a lead
  // byte. For 399 'a' then C3 A9 with max 400, text[400] is A9, so end becomes 399 and é is
  // dropped whole.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

}  // namespace

bool is_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && sys::is_valid_utf8(bytes);
}

std::string display_line(std::string_view line) {
  // lossy_utf8 turns any broken sequence into U+FFFD before the byte loop, so the loop only sees
  // well-formed UTF-8.
  const std::string whole = sys::lossy_utf8(cut_utf8(line, kPreviewMaxLineBytes));
  std::string out;
  out.reserve(whole.size());
  for (char c : whole) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "    ";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

VersionPreview preview_of(std::string_view bytes) {
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
  if (thumbnail::decode::sniff(raw) != thumbnail::decode::Format::Unknown) {
    auto image = thumbnail::decode::image(raw, kPreviewImageEdge);
    // A recognized image format that fails to decode, or decodes to an empty image, is not retried
    // as text.
    if (!image || image->empty()) return UnsupportedContent{};
    return ImagePreview{std::make_shared<const thumbnail::RgbaImage>(std::move(*image))};
  }
  if (!is_text(bytes)) return UnsupportedContent{};
  TextPreview text;
  for (std::string_view line : split_lines(bytes)) {
    // Lines after kPreviewMaxLines are left out without any marker.
    if (text.lines.size() == kPreviewMaxLines) break;
    text.lines.push_back(display_line(line));
  }
  return text;
}

std::expected<std::string, std::variant<NoContent, ReadError>> read_version_content(
    const HistoryTransport& transport, const collab_types::FileVersionV1& version) {
  const auto id = collab_types::Uuid::parse(version.id);
  // A version without a content hash, or whose id does not parse, has nothing to read and never
  // reaches the transport.
  if (!version.content_hash || !id) return std::unexpected(NoContent{});
  auto bytes = transport.read_content(*version.content_hash, *id);
  if (!bytes) return std::unexpected(bytes.error());
  return std::move(*bytes);
}

VersionPreview read_preview(const HistoryTransport& transport,
                            const collab_types::FileVersionV1& version) {
  auto bytes = read_version_content(transport, version);
  if (!bytes) {
    // Both error alternatives are also VersionPreview alternatives, so the generic lambda converts
    // either one.
    return std::visit([](auto why) -> VersionPreview { return why; }, bytes.error());
  }
  return preview_of(*bytes);
}

}  // namespace files::history
