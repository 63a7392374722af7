#pragma once

/// Frames on a stream descriptor. The functions work on blocking and non-blocking descriptors
/// alike: before every read or write they wait through a `WaitReady`, which is where a deadline
/// (or an event loop of the caller's) comes in.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "wire_frame/frame.h"

namespace wire_frame {

using Clock = std::chrono::steady_clock;
/// When an exchange must be over; nullopt waits as long as it takes.
using Deadline = std::optional<Clock::time_point>;

/// Waits until `fd` is ready for `events` (POLLIN or POLLOUT); TimedOut or Io on failure. A
/// hang-up or error condition counts as ready: the following read or write reports it.
using WaitReady = std::function<std::expected<void, FrameError>(int fd, short events)>;

/// Waits with poll(2) until the deadline.
WaitReady poll_until(Deadline deadline);
/// The milliseconds left until the deadline, rounded up so a wait never ends just before it
/// (-1 without a deadline, 0 once it passed): the timeout for poll(2) and epoll_wait(2).
int wait_timeout_ms(const Deadline& deadline);
/// A deadline `limit` from now.
Deadline deadline_after(std::chrono::milliseconds limit);

/// Reads exactly one frame and not a byte more, so the stream may carry further frames. A length
/// that the framing refuses fails before any payload byte is read.
std::expected<std::vector<std::uint8_t>, FrameError> read_frame(int fd, const WaitReady& wait,
                                                                Framing framing = Framing{});
/// Writes all of `bytes`. Sockets are written without raising SIGPIPE.
std::expected<void, FrameError> write_all(int fd, std::span<const std::uint8_t> bytes,
                                          const WaitReady& wait);
/// Frames `payload` and writes the frame.
std::expected<void, FrameError> write_frame(int fd, std::span<const std::uint8_t> payload,
                                            const WaitReady& wait, Framing framing = Framing{});

}  // namespace wire_frame
