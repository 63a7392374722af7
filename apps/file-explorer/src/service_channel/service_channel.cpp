/*
 * Carries out the steps of one local service call on a descriptor served by a per-call epoll
 * instance. First a CallRuntime is created. Then either a Unix socket is connected or a descriptor
 * obtained elsewhere is prepared, and both register the descriptor with the runtime. Finally one
 * framed request is exchanged for one framed response. Every wait inside write_all and read_frame
 * goes through the runtime's waiter, which re-arms the descriptor for the wanted events and blocks
 * until readiness or the call's deadline. Each failure becomes a ChannelStep plus a sys::Error
 * cause, which channel_message turns into catalog text.
 */
#include "service_channel/service_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "i18n/error_text.h"
#include "i18n/i18n.h"

namespace files::service_channel {
namespace {

using wire_frame::FrameError;
using wire_frame::FrameErrorKind;

// Sorts a read failure into a step: a bad length (0 or over the limit) and a connection cut inside
// a frame get their own steps, while closed-before-frame, I/O errors and time-outs all fall
// through to NoResponse; the cause from frame_cause keeps the finer distinction.
ChannelError read_failure(const FrameError& e) {
  switch (e.kind) {
    case FrameErrorKind::Empty:
    case FrameErrorKind::TooLarge:
      return {ChannelStep::ResponseTooLarge, frame_cause(e)};
    case FrameErrorKind::TruncatedPrefix:
    case FrameErrorKind::TruncatedPayload:
      return {ChannelStep::ResponseTruncated, frame_cause(e)};
    case FrameErrorKind::Closed:
    case FrameErrorKind::Io:
    case FrameErrorKind::TimedOut:
      break;
  }
  return {ChannelStep::NoResponse, frame_cause(e)};
}

// A Unix socket whose listener has a full backlog refuses at once with EAGAIN instead of
// waiting; the connection is tried again until the deadline.
std::expected<void, int> connect_before(int fd, const sockaddr_un& address,
                                        wire_frame::Deadline deadline) {
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return {};
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return std::unexpected(errno);
    // The deadline is checked only after an EAGAIN, so one attempt is always made; with an empty
    // deadline the loop retries every 10 ms until the connect succeeds or fails with another
    // errno.
    if (deadline && wire_frame::Clock::now() >= *deadline) return std::unexpected(ETIMEDOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

sys::Error frame_cause(const FrameError& error) {
  switch (error.kind) {
    case FrameErrorKind::Io:
      return sys::Error::from_errno(error.os_error);
    case FrameErrorKind::TimedOut:
      return sys::Error{.code = sys::ErrorCode::Timeout};
    // An empty frame (length 0) is grouped with TooLarge, in step with read_failure's
    // ResponseTooLarge.
    case FrameErrorKind::Empty:
    case FrameErrorKind::TooLarge:
      return sys::Error{.code = sys::ErrorCode::TooLarge, .detail = error.text()};
    case FrameErrorKind::Closed:
      return sys::Error{.code = sys::ErrorCode::Unavailable, .detail = error.text()};
    case FrameErrorKind::TruncatedPrefix:
    case FrameErrorKind::TruncatedPayload:
      break;
  }
  return sys::Error{.code = sys::ErrorCode::InvalidData, .detail = error.text()};
}

std::expected<CallRuntime, ChannelError> CallRuntime::create() {
  // EPOLL_CLOEXEC keeps the epoll descriptor out of any program executed while the call runs.
  sys::UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll)
    return std::unexpected(ChannelError{ChannelStep::Runtime, sys::Error::from_errno(errno)});
  return CallRuntime(std::move(epoll));
}

std::expected<void, sys::Error> CallRuntime::add(int fd) {
  // Registered with no events: interest is set per wait by the waiter's EPOLL_CTL_MOD, so nothing
  // is reported until a wait asks for it.
  epoll_event event{.events = 0, .data = {.fd = fd}};
  if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) != 0) {
    return std::unexpected(sys::Error::from_errno(errno, {}, "serving the descriptor"));
  }
  return {};
}

wire_frame::WaitReady CallRuntime::waiter(wire_frame::Deadline deadline) const {
  const int epoll = epoll_.get();
  // The lambda holds the raw epoll descriptor, so it must not be used after the CallRuntime is
  // gone; exchange uses both within one call.
  return [epoll, deadline](int fd, short events) -> std::expected<void, FrameError> {
    epoll_event interest{.events = 0, .data = {.fd = fd}};
    if (events & POLLIN) interest.events |= EPOLLIN;
    if (events & POLLOUT) interest.events |= EPOLLOUT;
    // Interest is replaced on each wait, not added to, so a read wait after a write wait no longer
    // wakes on writability.
    if (::epoll_ctl(epoll, EPOLL_CTL_MOD, fd, &interest) != 0) {
      return std::unexpected(FrameError{.kind = FrameErrorKind::Io, .os_error = errno});
    }
    for (;;) {
      epoll_event ready{};
      // One event is enough since the runtime serves a single descriptor; the timeout is taken
      // again from the deadline on each pass, including after EINTR.
      const int n = ::epoll_wait(epoll, &ready, 1, wire_frame::wait_timeout_ms(deadline));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(FrameError{.kind = FrameErrorKind::Io, .os_error = errno});
      if (n == 0) return std::unexpected(FrameError{.kind = FrameErrorKind::TimedOut});
      return {};
    }
  };
}

std::expected<sys::UniqueFd, ChannelError> connect_unix(CallRuntime& runtime,
                                                        const std::filesystem::path& path,
                                                        wire_frame::Deadline deadline) {
  const auto refused = [&](int error) {
    return std::unexpected(ChannelError{ChannelStep::Connect, sys::Error::from_errno(error, path)});
  };
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address needs room for a terminating NUL, so a path as long as sun_path or longer
  // is refused; with a 108-byte sun_path, a 108-byte path gives ENAMETOOLONG.
  if (path.native().size() >= sizeof(address.sun_path)) return refused(ENAMETOOLONG);
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  sys::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) return refused(errno);
  // The socket is registered before connecting so that later waits can use it; a registration
  // failure is reported as the Connect step with its errno.
  if (auto added = runtime.add(fd.get()); !added) return refused(added.error().os_error);
  if (auto connected = connect_before(fd.get(), address, deadline); !connected) {
    return refused(connected.error());
  }
  return fd;
}

std::expected<void, ChannelError> prepare_descriptor(CallRuntime& runtime, int fd) {
  // O_NONBLOCK is added to the existing flags, keeping the others, so reads and writes return at
  // once and all waiting is left to the runtime.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    return std::unexpected(ChannelError{ChannelStep::Register, sys::Error::from_errno(errno)});
  }
  // epoll refuses a regular file (EPERM), so such a descriptor fails here as the Register step.
  if (auto added = runtime.add(fd); !added) {
    return std::unexpected(ChannelError{ChannelStep::Register, std::move(added.error())});
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, ChannelError> exchange(
    CallRuntime& runtime, int fd, std::span<const std::uint8_t> request,
    wire_frame::Deadline deadline) {
  // The request is framed before anything is written, so one too large for a frame is refused
  // without touching the connection.
  auto frame = wire_frame::Framing{}.encode(request);
  if (!frame)
    return std::unexpected(ChannelError{ChannelStep::RequestTooLarge, frame_cause(frame.error())});
  // One waiter with one deadline serves both the write and the read, so the deadline bounds the
  // whole exchange, not each half.
  const auto wait = runtime.waiter(deadline);
  if (auto written = wire_frame::write_all(fd, *frame, wait); !written) {
    return std::unexpected(ChannelError{ChannelStep::Write, frame_cause(written.error())});
  }
  auto response = wire_frame::read_frame(fd, wait);
  if (!response) return std::unexpected(read_failure(response.error()));
  return std::move(*response);
}

std::string channel_message(const ChannelError& failure,
                            std::string_view (*message_id)(ChannelStep step)) {
  const sys::Error& cause = failure.cause;
  // The framing's and the decoder's descriptions name what was wrong with the bytes that came.
  std::string error =
      cause.os_error == 0 && !cause.detail.empty() ? cause.detail : i18n::error_text(cause);
  return i18n::t_args(message_id(failure.step), {{"error", std::move(error)}});
}

}  // namespace files::service_channel
