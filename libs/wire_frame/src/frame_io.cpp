/*
 * Moves frames over a descriptor by driving a FrameReader for reads and a shrinking span for
 * writes. Every read or write first waits through the caller's WaitReady, and poll_until builds
 * one from a deadline. read_frame asks the descriptor for no more than the reader wants.
 * write_frame encodes the whole frame first, then write_all sends it in as many pieces as the
 * descriptor accepts.
 */
#include "wire_frame/frame_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace wire_frame {
namespace {

FrameError io_error(int error) {
  return FrameError{.kind = FrameErrorKind::Io, .os_error = error};
}

ssize_t send_some(int fd, std::span<const std::uint8_t> bytes) {
  ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // A descriptor that is not a socket makes send fail with ENOTSOCK, so the bytes go through write
  // instead.
  if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
  return n;
}

}  // namespace

int wait_timeout_ms(const Deadline& deadline) {
  if (!deadline) return -1;
  const auto left = *deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // With 1.2 ms left this waits 2 ms; the cap keeps a far deadline within int.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 1'000'000'000));
}

WaitReady poll_until(Deadline deadline) {
  return [deadline](int fd, short events) -> std::expected<void, FrameError> {
    for (;;) {
      pollfd p{.fd = fd, .events = events, .revents = 0};
      // The timeout is recomputed on every pass, so a retry after EINTR waits only for the time
      // that is left.
      const int rc = ::poll(&p, 1, wait_timeout_ms(deadline));
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) return std::unexpected(io_error(errno));
      if (rc == 0) return std::unexpected(FrameError{.kind = FrameErrorKind::TimedOut});
      // Other revents, POLLHUP and POLLERR among them, count as ready and leave the report to the
      // following read or write.
      if (p.revents & POLLNVAL) return std::unexpected(io_error(EBADF));
      return {};
    }
  };
}

Deadline deadline_after(std::chrono::milliseconds limit) {
  return Clock::now() + limit;
}

std::expected<std::vector<std::uint8_t>, FrameError> read_frame(int fd, const WaitReady& wait,
                                                                Framing framing) {
  FrameReader reader(framing);
  // want never exceeds wanted(), so no read crosses the frame's end; in the prefix state a read
  // also stops at the prefix boundary.
  std::array<std::uint8_t, 16 * 1024> chunk{};
  while (reader.wanted() > 0) {
    if (auto ready = wait(fd, POLLIN); !ready) return std::unexpected(ready.error());
    const std::size_t want = std::min(reader.wanted(), chunk.size());
    const ssize_t n = ::read(fd, chunk.data(), want);
    // A wakeup with nothing to read goes back to wait.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return std::unexpected(io_error(errno));
    if (n == 0) {
      reader.end_of_stream();
      break;
    }
    // n is at most wanted(), so the reader takes all of it.
    reader.feed(std::span(chunk.data(), static_cast<std::size_t>(n)));
  }
  // A refused length or a truncated stream ends the loop with wanted() at 0 and the error in
  // status.
  if (!reader.status()) return std::unexpected(reader.status().error());
  return reader.take_payload();
}

std::expected<void, FrameError> write_all(int fd, std::span<const std::uint8_t> bytes,
                                          const WaitReady& wait) {
  while (!bytes.empty()) {
    if (auto ready = wait(fd, POLLOUT); !ready) return std::unexpected(ready.error());
    const ssize_t n = send_some(fd, bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return std::unexpected(io_error(errno));
    // A short write leaves the rest of the span for the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, FrameError> write_frame(int fd, std::span<const std::uint8_t> payload,
                                            const WaitReady& wait, Framing framing) {
  auto frame = framing.encode(payload);
  if (!frame) return std::unexpected(frame.error());
  return write_all(fd, *frame, wait);
}

}  // namespace wire_frame
