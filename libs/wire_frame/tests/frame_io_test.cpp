/*
 * Runs the frame reader and writer over real connected Unix stream sockets. Each frame is a
 * four-byte length prefix followed by that many payload bytes. read_frame and write_frame take a
 * poll_until policy that either waits forever or up to a deadline. The tests send raw bytes from
 * one end and check the payload, or the FrameErrorKind and OS error, seen at the other. They cover
 * how fast each failure arrives and whether a frame stops at its own end.
 */
#include "wire_frame/frame_io.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "sys/unique_fd.h"

namespace wire_frame {
namespace {

using namespace std::chrono_literals;

// A connected pair of stream sockets: the test writes raw bytes on one end and reads frames on
// the other, exactly as a client meets a service.
struct SocketPair {
  // ours is the end under test; theirs stands in for the peer and can be reset to close it.
  sys::UniqueFd ours, theirs;
  explicit SocketPair(bool non_blocking = true) {
    int fds[2];
    // Non-blocking by default, so the frame code must do its own waiting through poll_until.
    const int flags = SOCK_STREAM | SOCK_CLOEXEC | (non_blocking ? SOCK_NONBLOCK : 0);
    EXPECT_EQ(::socketpair(AF_UNIX, flags, 0, fds), 0);
    ours = sys::UniqueFd(fds[0]);
    theirs = sys::UniqueFd(fds[1]);
  }
  // Sends with no deadline, so the call waits for as long as the peer takes to drain the socket.
  void send(std::span<const std::uint8_t> bytes) {
    ASSERT_TRUE(write_all(theirs.get(), bytes, poll_until(std::nullopt)));
  }
};

// The prefix and the bytes that follow are chosen separately, so a frame can announce more payload
// than it carries.
std::vector<std::uint8_t> prefix_then(std::uint32_t length, std::size_t payload_bytes) {
  const auto prefix = length_prefix(length);
  std::vector<std::uint8_t> out(prefix.begin(), prefix.end());
  out.resize(kPrefixLength + payload_bytes, 0x5A);
  return out;
}

TEST(FrameIo, ReadsAFrameOfExactlyTheLimitWrittenFromAnotherThread) {
  SocketPair pair;
  // The writer runs on its own thread, so write_all can wait for the reader to drain the socket
  // while read_frame is running.
  std::jthread writer([&] { pair.send(prefix_then(kMaxFrameLength, kMaxFrameLength)); });
  auto payload = read_frame(pair.ours.get(), poll_until(deadline_after(5s)));
  ASSERT_TRUE(payload) << payload.error().text();
  EXPECT_EQ(payload->size(), kMaxFrameLength);
}

TEST(FrameIo, FailuresOnARealSocket) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> sent;
    bool close_after;
    FrameErrorKind kind;
  };
  const Case cases[] = {
      {"131,073 refused without waiting for its payload", prefix_then(kMaxFrameLength + 1, 0),
       false, FrameErrorKind::TooLarge},
      {"length 0", prefix_then(0, 0), false, FrameErrorKind::Empty},
      {"closed after 2 prefix bytes", {0, 0}, true, FrameErrorKind::TruncatedPrefix},
      {"closed before any byte", {}, true, FrameErrorKind::Closed},
      {"closed inside the payload", prefix_then(256, 10), true, FrameErrorKind::TruncatedPayload},
      {"silent peer", {}, false, FrameErrorKind::TimedOut},
      {"prefix announces more than arrives", prefix_then(256, 10), false, FrameErrorKind::TimedOut},
  };
  for (const Case& c : cases) {
    SocketPair pair;
    // Nothing is sent for the empty cases; the peer then only closes or stays silent.
    if (!c.sent.empty()) pair.send(c.sent);
    // Closing their end makes ours see end of stream after whatever was already sent.
    if (c.close_after) pair.theirs.reset();
    // Only a peer that stays silent runs into the deadline; every other failure ends the read
    // at once, long before its deadline.
    const bool waits = c.kind == FrameErrorKind::TimedOut;
    const auto started = Clock::now();
    // Timeout cases get 300 ms so they finish quickly; the others get 5 s, far more than they
    // should use.
    auto payload = read_frame(pair.ours.get(), poll_until(deadline_after(waits ? 300ms : 5s)));
    ASSERT_FALSE(payload) << c.name;
    EXPECT_EQ(payload.error().kind, c.kind) << c.name << ": " << payload.error().text();
    if (!waits) {
      // A failure other than a timeout must come back well before its deadline; 2 s is the bar.
      EXPECT_LT(Clock::now() - started, 2s) << c.name;
    }
  }
}

TEST(FrameIo, TwoFramesOnOneStreamAreReadOneAtATime) {
  // Blocking mode here checks that reading two frames works without relying on non-blocking
  // behaviour.
  SocketPair pair(/*non_blocking=*/false);
  auto first = prefix_then(3, 3), second = prefix_then(256, 256);
  first.insert(first.end(), second.begin(), second.end());
  pair.send(first);
  // If read_frame read past the 3-byte frame, b would lose its prefix and fail.
  auto a = read_frame(pair.ours.get(), poll_until(std::nullopt));
  auto b = read_frame(pair.ours.get(), poll_until(std::nullopt));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 3u);
  EXPECT_EQ(b->size(), 256u);
}

// The write must return EPIPE rather than let SIGPIPE end the test process.
TEST(FrameIo, WritingToAClosedPeerFailsWithoutASignal) {
  SocketPair pair;
  pair.theirs.reset();
  const std::vector<std::uint8_t> payload(16, 1);
  auto written = write_frame(pair.ours.get(), payload, poll_until(deadline_after(1s)));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, FrameErrorKind::Io);
  EXPECT_EQ(written.error().os_error, EPIPE);
}

TEST(FrameIo, WriteFrameRefusesWhatCannotBeFramed) {
  SocketPair pair;
  // An empty payload is refused with Empty, since a length of 0 is not a valid frame.
  auto written = write_frame(pair.ours.get(), {}, poll_until(std::nullopt));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, FrameErrorKind::Empty);
}

TEST(FrameIo, AClosedDescriptorIsAnIoError) {
  SocketPair pair;
  // release() hands the descriptor over, so the UniqueFd does not close it a second time.
  const int fd = pair.ours.release();
  ::close(fd);
  auto payload = read_frame(fd, poll_until(deadline_after(1s)));
  ASSERT_FALSE(payload);
  EXPECT_EQ(payload.error().kind, FrameErrorKind::Io);
  EXPECT_EQ(payload.error().os_error, EBADF);
}

}  // namespace
}  // namespace wire_frame
