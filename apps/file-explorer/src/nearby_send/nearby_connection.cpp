#include "nearby_send/nearby_connection.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "sys/system_error.h"

namespace files::nearby {

namespace rc = runtime_collab;

namespace {

/// A read takes at most this many answers, so a runtime that floods the socket cannot hold the
/// window; the host calls again while more is waiting.
constexpr std::size_t kAnswersPerPump = 32;

std::uint64_t next_serial() {
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

std::expected<NearbyConnection, std::string> NearbyConnection::on_duplicate_of(int fd) {
  const int copy = sys::retry_eintr([&] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  if (copy < 0)
    return std::unexpected("could not use the nearby runtime's descriptor: " +
                           sys::system_error_text(errno));
  return NearbyConnection(sys::UniqueFd(copy));
}

NearbyConnection::NearbyConnection(sys::UniqueFd fd) : fd_(std::move(fd)), serial_(next_serial()) {}

std::expected<void, std::string> NearbyConnection::queue(const rc::NearbyRequest& request) {
  auto frame = wire_frame::Framing{}.encode(rc::encode_nearby_request(request));
  if (!frame) return std::unexpected("the request could not be framed: " + frame.error().text());
  output_.insert(output_.end(), frame->begin(), frame->end());
  return {};
}

std::string NearbyConnection::fail(std::string reason) {
  fd_.reset();
  output_.clear();
  return reason;
}

std::expected<std::vector<rc::NearbyResponse>, std::string> NearbyConnection::pump() {
  if (!fd_) return std::unexpected(std::string("the nearby runtime is not connected"));
  std::vector<rc::NearbyResponse> answers;
  if (auto written = flush(); !written) return std::unexpected(fail(written.error()));
  if (auto read = read_answers(answers); !read) return std::unexpected(fail(read.error()));
  return answers;
}

std::expected<void, std::string> NearbyConnection::send_queued() {
  if (!fd_) return std::unexpected(std::string("the nearby runtime is not connected"));
  if (auto written = flush(); !written) return std::unexpected(fail(written.error()));
  return {};
}

std::expected<void, std::string> NearbyConnection::flush() {
  std::size_t sent = 0;
  while (sent < output_.size()) {
    const ssize_t n = sys::retry_eintr([&] {
      return ::send(fd_.get(), output_.data() + sent, output_.size() - sent,
                    MSG_DONTWAIT | MSG_NOSIGNAL);
    });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0)
      return std::unexpected("the nearby runtime is gone: " + sys::system_error_text(errno));
    sent += static_cast<std::size_t>(n);
  }
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(sent));
  return {};
}

std::expected<void, std::string> NearbyConnection::read_answers(
    std::vector<rc::NearbyResponse>& out) {
  std::array<std::uint8_t, 4096> buffer{};
  while (out.size() < kAnswersPerPump) {
    // Never more than the frame in hand needs, so the next frame stays in the socket.
    const std::size_t want = std::min(buffer.size(), std::max<std::size_t>(reader_.wanted(), 1));
    const ssize_t n =
        sys::retry_eintr([&] { return ::recv(fd_.get(), buffer.data(), want, MSG_DONTWAIT); });
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    if (n < 0)
      return std::unexpected("the nearby runtime is gone: " + sys::system_error_text(errno));
    if (n == 0) {
      reader_.end_of_stream();
      return std::unexpected("the nearby runtime closed the connection");
    }
    if (auto taken = take(std::span(buffer.data(), static_cast<std::size_t>(n)), out); !taken)
      return taken;
  }
  return {};
}

std::expected<void, std::string> NearbyConnection::take(std::span<const std::uint8_t> bytes,
                                                        std::vector<rc::NearbyResponse>& out) {
  reader_.feed(bytes);
  if (!reader_.status())
    return std::unexpected("the nearby runtime's answer could not be read: " +
                           reader_.status().error().text());
  if (!reader_.complete()) return {};
  auto response = rc::decode_nearby_response(reader_.take_payload());
  reader_ = wire_frame::FrameReader{};
  if (!response)
    return std::unexpected("the nearby runtime's answer could not be read: " +
                           response.error().text);
  out.push_back(std::move(*response));
  return {};
}

vask_ui::WatchedDescriptor NearbyConnection::watch() const {
  return {fd_.get(), serial_, open(), open() && !output_.empty()};
}

}  // namespace files::nearby
