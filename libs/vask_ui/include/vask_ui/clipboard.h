#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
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
/// another application (or `clipboard_copy`) put there since. Answers without asking another
/// application.
bool clipboard_holds_own_offer();
/// The clipboard's bytes in `mime_type`, or nullopt when it holds nothing in that form. Reading
/// another application's clipboard asks that application, which answers within the platform's
/// clipboard timeout: the UI thread calls `clipboard_read` instead.
std::optional<std::string> clipboard_bytes(std::string_view mime_type);

/// What a read of the clipboard found.
struct ClipboardReading {
  enum class Status {
    /// `part` holds the first of the asked forms that the clipboard offers.
    Read,
    /// The clipboard is empty or holds none of the asked forms.
    NoSuchForm,
    /// The application holding the clipboard did not hand it over before the deadline.
    NoAnswer,
  };
  Status status = Status::NoSuchForm;
  MimePart part;
};

/// A read of the clipboard: the reading itself where it is taken at once, or the read to run
/// on a worker.
using ClipboardRead = std::variant<ClipboardReading, std::function<ClipboardReading()>>;

/// Reads the clipboard in the first of `mime_types` (in that order of preference) that it
/// offers, without holding up the UI thread. Under X11 another application holds the
/// clipboard: the read is handed back to run on a worker, over a display connection of its
/// own, and waits at most `deadline` for that application. Where the clipboard lives in this
/// process (no display server) it is read at once.
ClipboardRead clipboard_read(std::vector<std::string> mime_types,
                             std::chrono::milliseconds deadline);

}  // namespace vask_ui::text_selection
