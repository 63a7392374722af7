#pragma once

#include <collab_types/history_records.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "history/history_transport.h"
#include "thumbnail/image.h"

/// What the history view shows of one version's content: text as its lines, an image decoded,
/// or why there is nothing to show. Made on a worker from the bytes the transport reads.
namespace files::history {

struct TextPreview {
  /// The lines as they are drawn: tabs expanded, control characters and broken UTF-8 shown as
  /// U+FFFD, long lines cut.
  std::vector<std::string> lines;
  friend bool operator==(const TextPreview&, const TextPreview&) = default;
};
struct ImagePreview {
  std::shared_ptr<const thumbnail::RgbaImage> image;
  friend bool operator==(const ImagePreview&, const ImagePreview&) = default;
};
/// The version has no content (a deletion, or content never stored).
struct NoContent {
  friend bool operator==(const NoContent&, const NoContent&) = default;
};
/// Content that is neither text nor an image the thumbnail decoders read.
struct UnsupportedContent {
  friend bool operator==(const UnsupportedContent&, const UnsupportedContent&) = default;
};

using VersionPreview =
    std::variant<TextPreview, ImagePreview, NoContent, UnsupportedContent, ReadError>;

/// The longest side of a decoded preview image, in pixels.
inline constexpr int kPreviewImageEdge = 1024;
/// Lines and bytes per line a text preview keeps.
inline constexpr std::size_t kPreviewMaxLines = 4000;
inline constexpr std::size_t kPreviewMaxLineBytes = 400;

/// Whether the bytes are shown (and compared) as text: UTF-8 without NUL bytes.
bool is_text(std::string_view bytes);
/// One line made fit for drawing.
std::string display_line(std::string_view line);
/// The preview of content bytes.
VersionPreview preview_of(std::string_view bytes);
/// Reads a version's content through the transport and makes its preview (on a worker).
VersionPreview read_preview(const HistoryTransport& transport,
                            const collab_types::FileVersionV1& version);
/// A version's content, or why it cannot be read: NoContent for a version without content.
std::expected<std::string, std::variant<NoContent, ReadError>> read_version_content(
    const HistoryTransport& transport, const collab_types::FileVersionV1& version);

}  // namespace files::history
