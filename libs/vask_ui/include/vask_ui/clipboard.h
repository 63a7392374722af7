#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vask_ui {

/// One form of what the clipboard or a drag carries: a MIME type and its bytes.
struct MimePart {
  std::string mime_type;
  std::string bytes;
};

}  // namespace vask_ui

/// The desktop's clipboard.
namespace vask_ui::text_selection {

/// Puts `text` on the clipboard (and the primary selection where the platform has one).
std::expected<void, std::string> clipboard_copy(std::string_view text);
/// The clipboard's text, or nullopt when it holds none.
std::optional<std::string> clipboard_text();

/// Offers `parts` on the clipboard in place of what it held, so that other applications can
/// paste them in whichever of the forms they read.
std::expected<void, std::string> clipboard_offer(const std::vector<MimePart>& parts);
/// Whether the clipboard still holds this process's last `clipboard_offer`, rather than what
/// another application (or `clipboard_copy`) put there since.
bool clipboard_holds_own_offer();
/// The clipboard's bytes in `mime_type`, or nullopt when it holds nothing in that form. Reading
/// another application's clipboard asks that application, which answers within the platform's
/// clipboard timeout.
std::optional<std::string> clipboard_bytes(std::string_view mime_type);

}  // namespace vask_ui::text_selection
