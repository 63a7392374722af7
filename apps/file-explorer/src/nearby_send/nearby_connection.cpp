/*
 * Wraps a duplicated socket descriptor to the nearby runtime and exchanges length-framed messages
 * over it without blocking. queue only appends encoded frames to output_. pump first flushes
 * output_ and then reads up to 32 answers, while send_queued only flushes. A failure in either
 * closes the descriptor and drops unsent bytes, after which both report NotConnected. watch tells
 * the host loop which descriptor to wait on and whether it wants write readiness.
 */
#include "nearby_send/nearby_connection.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ostream>

#include "sys/system_error.h"

namespace files::nearby {

namespace rc = runtime_collab;

namespace {

/// A read takes at most this many answers, so a runtime that floods the socket cannot hold the
/// window; the host calls again while more is waiting.
constexpr std::size_t kAnswersPerPump = 32;

std::uint64_t next_serial() {
  // The counter is shared by all connections, so each gets a distinct serial starting at 1, even
  // when a later one is given the same descriptor number.
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

using Kind = ConnectionFailure::Kind;

ConnectionFailure system_failure(Kind kind, int error_number) {
  return {kind, sys::Error::from_errno(error_number, "nearby runtime")};
}

/// A failure without an errno; its words, if any, are those of the framing or the decoder.
ConnectionFailure described(Kind kind, sys::ErrorCode code, std::string description = {}) {
  return {kind,
          sys::Error{.code = code, .subject = "nearby runtime", .detail = std::move(description)}};
}

}  // namespace

std::string ConnectionFailure::text() const {
  switch (kind) {
    case Kind::DescriptorUnusable:
      return "could not use the nearby runtime's descriptor: " +
             sys::system_error_text(cause.os_error);
    case Kind::RequestTooLarge:
      return "the request could not be framed: " + cause.detail;
    case Kind::NotConnected:
      return "the nearby runtime is not connected";
    case Kind::Gone:
      return "the nearby runtime is gone: " + sys::system_error_text(cause.os_error);
    case Kind::Closed:
      return "the nearby runtime closed the connection";
    case Kind::Unreadable:
      break;
  }
  // Unreadable breaks out of the switch to reach this line, as would a kind outside the listed
  // ones.
  return "the nearby runtime's answer could not be read: " + cause.detail;
}

std::ostream& operator<<(std::ostream& out, const ConnectionFailure& failure) {
  return out << failure.text();
}

std::expected<NearbyConnection, ConnectionFailure> NearbyConnection::on_duplicate_of(int fd) {
  // The copy is close-on-exec and owned by the connection; the caller keeps its own descriptor.
  const int copy = sys::retry_eintr([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  if (copy < 0) return std::unexpected(system_failure(Kind::DescriptorUnusable, errno));
  return NearbyConnection(sys::UniqueFd(copy));
}

NearbyConnection::NearbyConnection(sys::UniqueFd fd) : fd_(std::move(fd)), serial_(next_serial()) {}

std::expected<void, ConnectionFailure> NearbyConnection::queue(const rc::NearbyRequest& request) {
  auto frame = wire_frame::Framing{}.encode(rc::encode_nearby_request(request));
  if (!frame) {
    return std::unexpected(
        described(Kind::RequestTooLarge, sys::ErrorCode::TooLarge, frame.error().text()));
  }
  output_.insert(output_.end(), frame->begin(), frame->end());
  return {};
}

ConnectionFailure NearbyConnection::fail(ConnectionFailure failure) {
  // Resetting fd_ makes later pump and send_queued calls fail with NotConnected. Queued bytes are
  // discarded because they can no longer be sent.
  fd_.reset();
  output_.clear();
  return failure;
}

std::expected<std::vector<rc::NearbyResponse>, ConnectionFailure> NearbyConnection::pump() {
  if (!fd_) {
    return std::unexpected(described(Kind::NotConnected, sys::ErrorCode::Unavailable));
  }
  std::vector<rc::NearbyResponse> answers;
  // Flushing first lets a request queued since the last call reach the runtime before its answers
  // are looked for.
  if (auto written = flush(); !written) return std::unexpected(fail(written.error()));
  if (auto read = read_answers(answers); !read) return std::unexpected(fail(read.error()));
  return answers;
}

std::expected<void, ConnectionFailure> NearbyConnection::send_queued() {
  if (!fd_) {
    return std::unexpected(described(Kind::NotConnected, sys::ErrorCode::Unavailable));
  }
  if (auto written = flush(); !written) return std::unexpected(fail(written.error()));
  return {};
}

std::expected<void, ConnectionFailure> NearbyConnection::flush() {
  std::size_t sent = 0;
  while (sent < output_.size()) {
    const ssize_t n = sys::retry_eintr([&] {
      // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and MSG_DONTWAIT
      // keeps a full socket from blocking.
      return ::send(fd_.get(), output_.data() + sent, output_.size() - sent,
                    MSG_DONTWAIT | MSG_NOSIGNAL);
    });
    // A full socket is not a failure: the unsent rest stays in output_ for a later call. With 100
    // bytes queued and 60 accepted before EAGAIN, 40 remain.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0) return std::unexpected(system_failure(Kind::Gone, errno));
    sent += static_cast<std::size_t>(n);
  }
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(sent));
  return {};
}

std::expected<void, ConnectionFailure> NearbyConnection::read_answers(
    std::vector<rc::NearbyResponse>& out) {
  std::array<std::uint8_t, 4096> buffer{};
  while (out.size() < kAnswersPerPump) {
    // Never more than the frame in hand needs, so the next frame stays in the socket.
    const std::size_t want = std::min(buffer.size(), std::max<std::size_t>(reader_.wanted(), 1));
    const ssize_t n =
        sys::retry_eintr([&] { return ::recv(fd_.get(), buffer.data(), want, MSG_DONTWAIT); });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    if (n < 0) return std::unexpected(system_failure(Kind::Gone, errno));
    // A read of zero bytes means the runtime closed its end.
    if (n == 0) {
      reader_.end_of_stream();
      return std::unexpected(described(Kind::Closed, sys::ErrorCode::Unavailable));
    }
    if (auto taken = take(std::span(buffer.data(), static_cast<std::size_t>(n)), out); !taken)
      return taken;
  }
  return {};
}

std::expected<void, ConnectionFailure> NearbyConnection::take(
    std::span<const std::uint8_t> bytes, std::vector<rc::NearbyResponse>& out) {
  reader_.feed(bytes);
  if (!reader_.status()) {
    return std::unexpected(
        described(Kind::Unreadable, sys::ErrorCode::InvalidData, reader_.status().error().text()));
  }
  if (!reader_.complete()) return {};
  auto response = rc::decode_nearby_response(reader_.take_payload());
  // A fresh reader is installed before the payload is checked, so the next frame starts clean even
  // when this one fails to decode.
  reader_ = wire_frame::FrameReader{};
  if (!response) {
    return std::unexpected(
        described(Kind::Unreadable, sys::ErrorCode::InvalidData, response.error().text));
  }
  out.push_back(std::move(*response));
  return {};
}

vask_ui::WatchedDescriptor NearbyConnection::watch() const {
  // Hands over the descriptor, the serial, whether it is open, and whether it is open with bytes
  // still waiting to be sent.
  return {fd_.get(), serial_, open(), open() && !output_.empty()};
}

}  // namespace files::nearby
