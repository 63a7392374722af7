#pragma once

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <vector>

#include "runtime_collab/nearby.h"
#include "sys/error.h"
#include "sys/unique_fd.h"
#include "vask_ui/widget.h"
#include "wire_frame/frame.h"

/// The window's connection to the nearby runtime: framed requests out, framed answers in, on a
/// stream socket that is never waited on. Every read and write takes only what the socket has
/// or can take right now; the window's host watches the socket (`watch`) and calls `pump` again
/// when it is ready, so the UI thread never blocks on a slow or silent runtime.
namespace files::nearby {

/// Why the connection could not be made, or why it is over.
struct ConnectionFailure {
  enum class Kind : std::uint8_t {
    DescriptorUnusable,  ///< the runtime's descriptor could not be duplicated
    RequestTooLarge,     ///< a request does not fit a frame
    NotConnected,        ///< the connection ended before
    Gone,                ///< a send or a receive failed
    Closed,              ///< the runtime closed the connection
    Unreadable,          ///< an answer is not a frame or does not decode
  };
  Kind kind;
  /// The errno of the failed call, or the framing's or the decoder's description (detail).
  sys::Error cause;

  /// The reason as "Nearby Send: …" gives it (see `refusal_text`).
  std::string text() const;
};
/// Writes `text()` (test failures print failures this way).
std::ostream& operator<<(std::ostream& out, const ConnectionFailure& failure);

class NearbyConnection {
 public:
  /// Talks on a duplicate of `fd`; the descriptor itself stays its owner's and is not changed
  /// (the socket is used without blocking call by call, its flags are left alone).
  static std::expected<NearbyConnection, ConnectionFailure> on_duplicate_of(int fd);

  /// Frames `request` and keeps it until the socket takes it. Fails only for a request too
  /// large for a frame.
  std::expected<void, ConnectionFailure> queue(const runtime_collab::NearbyRequest& request);
  /// Writes what the socket takes and reads what has arrived, without waiting: the answers that
  /// arrived whole, in order, or why the connection is over (then it stays over).
  std::expected<std::vector<runtime_collab::NearbyResponse>, ConnectionFailure> pump();
  /// Only writes: what the socket takes now; the rest waits for `pump`.
  std::expected<void, ConnectionFailure> send_queued();

  /// Readable always (answers, or the runtime going away); writable while requests wait.
  vask_ui::WatchedDescriptor watch() const;
  bool open() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }

 private:
  explicit NearbyConnection(sys::UniqueFd fd);
  std::expected<void, ConnectionFailure> flush();
  std::expected<void, ConnectionFailure> read_answers(
      std::vector<runtime_collab::NearbyResponse>& out);
  /// Takes bytes into the frame reader; a finished frame becomes an answer.
  std::expected<void, ConnectionFailure> take(std::span<const std::uint8_t> bytes,
                                              std::vector<runtime_collab::NearbyResponse>& out);
  /// Ends the connection for `failure`.
  ConnectionFailure fail(ConnectionFailure failure);

  sys::UniqueFd fd_;
  std::uint64_t serial_ = 0;
  std::vector<std::uint8_t> output_;
  wire_frame::FrameReader reader_;
};

}  // namespace files::nearby
