/*
 * Reads a share link from a descriptor, normally standard input. It checks the link's size, UTF-8
 * validity and emptiness, then asks the received-file service to admit it. Every failure becomes a
 * `Notice` with localised text, and success yields an `Admitted` outcome.
 */
#include "received_shares/received_share.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "i18n/i18n.h"
#include "received_shares/received_call.h"
#include "sys/utf8.h"

namespace files::received_shares {
namespace {

Notice notice(std::string_view id) {
  return Notice{i18n::t(id)};
}

// Up to `limit` bytes from `fd`, until its end; false on a read error or when time runs out.
std::expected<std::string, int> read_up_to(int fd, std::size_t limit,
                                           wire_frame::Deadline deadline) {
  // The buffer is sized to `limit` up front and trimmed to the bytes read. Each read is preceded
  // by a wait against the same deadline. `EINTR` and `EAGAIN` loop back to wait again, and a read
  // of 0 is end of input.
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  const auto wait = wire_frame::poll_until(deadline);
  while (got < limit) {
    if (auto ready = wait(fd, POLLIN); !ready) return std::unexpected(ready.error().os_error);
    const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::expected<std::string, Notice> read_share_link(int fd, wire_frame::Deadline deadline) {
  // Asking for one byte past the maximum is enough to detect an oversized link without reading the
  // rest of the input. The read's error code is discarded.
  auto bytes = read_up_to(fd, kMaxShareLinkBytes + 1, deadline);
  if (!bytes) return std::unexpected(notice("files-received-link-read-failed"));
  std::string link = std::move(*bytes);
  if (link.size() > kMaxShareLinkBytes)
    return std::unexpected(notice("files-received-link-too-large"));
  // UTF-8 is checked before trimming, so the trim only ever drops whole ASCII line-end bytes.
  if (!sys::is_valid_utf8(link)) return std::unexpected(notice("files-received-link-invalid-text"));
  // Drops any run of trailing CR and LF: "abc\r\n\n" becomes "abc". Leading and inner line breaks
  // are kept.
  while (!link.empty() && (link.back() == '\r' || link.back() == '\n'))
    link.pop_back();
  // A link made only of line ends is empty after trimming and is refused here.
  if (link.empty()) return std::unexpected(notice("files-received-link-empty"));
  return link;
}

ReceivedShareOutcome admit_received_share(const std::string& link, wire_frame::Deadline deadline) {
  const collab_messages::ReceivedRequest request{.body = collab_messages::AdmitLinkRequest{link}};
  auto response = received_call(request, deadline);
  // `received_call` has already localised the error, so its text becomes the notice as is.
  if (!response) return Notice{response.error()};
  const auto* admitted = std::get_if<collab_messages::ShareAdmitted>(&response->body);
  // Any non-refusal body other than `ShareAdmitted` counts as the wrong response.
  if (admitted == nullptr) return notice("files-received-wrong-response");
  Admitted outcome{.local_path = std::nullopt, .ready = admitted->present};
  if (admitted->record.local_path)
    outcome.local_path = std::filesystem::path(*admitted->record.local_path);
  return outcome;
}

ReceivedShareOutcome receive_share_from_stdin() {
  // Reading and admission each get their own deadline, each the full time limit from when that
  // step starts.
  auto link = read_share_link(STDIN_FILENO, wire_frame::deadline_after(kReceivedShareTimeLimit));
  if (!link) return link.error();
  return admit_received_share(*link, wire_frame::deadline_after(kReceivedShareTimeLimit));
}

}  // namespace files::received_shares
