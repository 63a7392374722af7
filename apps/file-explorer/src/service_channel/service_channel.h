#pragma once

/// One call to a local service: one connection, one framed request, one framed response, on a
/// runtime made for this call alone. Every step that can fail has its own `ChannelStep`, and
/// each service maps the steps to its catalog messages (share_call, received_call).
///
/// The runtime is an epoll instance serving the call's one descriptor: the call waits for
/// readiness there, with one deadline for the whole call, so a service that never answers ends
/// the call when the deadline passes instead of holding its caller forever.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sys/error.h"
#include "sys/unique_fd.h"
#include "wire_frame/frame_io.h"

namespace files::service_channel {

enum class ChannelStep {
  /// The per-call runtime could not be made.
  Runtime,
  /// Share service: connecting to its socket failed.
  Connect,
  /// Received-file service: no descriptor under either service name.
  NoDescriptor,
  /// Duplicating the runtime's descriptor failed.
  Clone,
  /// The duplicate cannot be made non-blocking or served by the runtime (not a socket).
  Register,
  /// The request could not be encoded.
  Encode,
  /// The request does not fit a frame.
  RequestTooLarge,
  /// Writing the request failed.
  Write,
  /// No response: the connection ended before a frame, a read failed, or time ran out.
  NoResponse,
  /// The response's length is 0 or above the limit.
  ResponseTooLarge,
  /// The connection ended inside the response.
  ResponseTruncated,
  /// The response did not decode, or left bytes over.
  ResponseInvalid,
};

struct ChannelError {
  ChannelStep step;
  /// Why the step failed: the system call's errno, or the framing's or the decoder's own
  /// description of what arrived (in `detail`), and the socket it concerns when there is one.
  sys::Error cause;
};

/// The error of a frame that could not be sent or read: Timeout when time ran out, the errno
/// of a failed system call, else TooLarge, Unavailable (closed before a frame) or InvalidData
/// (cut short) with the frame's description as the detail.
sys::Error frame_cause(const wire_frame::FrameError& error);

/// The single-threaded runtime of one call.
class CallRuntime {
 public:
  static std::expected<CallRuntime, ChannelError> create();

  /// Serves `fd` from now on; a refusal carries its errno (EPERM for a regular file).
  std::expected<void, sys::Error> add(int fd);
  /// Waits on the runtime until `fd` is ready or `deadline` passes.
  wire_frame::WaitReady waiter(wire_frame::Deadline deadline) const;

 private:
  explicit CallRuntime(sys::UniqueFd epoll) : epoll_(std::move(epoll)) {}
  sys::UniqueFd epoll_;
};

/// A non-blocking Unix stream socket connected to `path`, served by `runtime`.
std::expected<sys::UniqueFd, ChannelError> connect_unix(CallRuntime& runtime,
                                                        const std::filesystem::path& path,
                                                        wire_frame::Deadline deadline);

/// Makes `fd` non-blocking and has `runtime` serve it (the Register step).
std::expected<void, ChannelError> prepare_descriptor(CallRuntime& runtime, int fd);

/// The user-facing text of a failed call: the catalog message `message_id` gives for its step,
/// with the cause as its `error` argument (messages without that placeholder ignore it). A
/// system error or a time-out is in the catalog's words; what the framing or the decoder found
/// wrong with the answer is quoted in their own.
std::string channel_message(const ChannelError& failure,
                            std::string_view (*message_id)(ChannelStep step));

/// Frames and writes `request`, then reads one response frame, all before `deadline`.
std::expected<std::vector<std::uint8_t>, ChannelError> exchange(
    CallRuntime& runtime, int fd, std::span<const std::uint8_t> request,
    wire_frame::Deadline deadline);

}  // namespace files::service_channel
