#pragma once

/// Received shares: the desktop starts the program with "--open-share-stdin" and writes a
/// shared-file link to its standard input; the program reads it, asks the received-file
/// service to admit it and opens the window on the admitted item with a notice. The window
/// opens whatever happens: every failure becomes its notice.

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "wire_frame/frame_io.h"

namespace files::received_shares {

/// A link longer than this many bytes is refused (one more byte is read to tell).
inline constexpr std::size_t kMaxShareLinkBytes = 16'384;
/// How long reading the link, and then the admission, may each take. The window is built only
/// afterwards, so a writer that never closes the input or a service that never answers must
/// not keep it from opening.
inline constexpr std::chrono::milliseconds kReceivedShareTimeLimit{10'000};

/// An error or refusal; the text is the window's notice.
struct Notice {
  std::string text;
  friend bool operator==(const Notice&, const Notice&) = default;
};

/// The service admitted the link: where the item is (or will be), and whether it is there yet.
struct Admitted {
  std::optional<std::filesystem::path> local_path;
  bool ready = false;
  friend bool operator==(const Admitted&, const Admitted&) = default;
};

using ReceivedShareOutcome = std::variant<Notice, Admitted>;

/// Reads the link from `fd` to its end: at most 16,384 bytes of UTF-8, trailing carriage
/// returns and line feeds removed, not empty. Otherwise the notice of what is wrong.
std::expected<std::string, Notice> read_share_link(int fd, wire_frame::Deadline deadline);

/// Asks the received-file service to admit `link`.
ReceivedShareOutcome admit_received_share(const std::string& link, wire_frame::Deadline deadline);

/// The whole received-share mode: the link from standard input, then its admission, each
/// within kReceivedShareTimeLimit.
ReceivedShareOutcome receive_share_from_stdin();

}  // namespace files::received_shares
