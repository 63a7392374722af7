/*
 * Names, parses and applies the fault modes that make a simulated service misbehave on purpose.
 * serve_exchange handles one request on a connection: it reads a frame, passes the frame or its
 * read error to a respond callback, and writes the reply through answer. answer either sends a
 * well-formed frame or one of the deliberately malformed ones, then tells the caller whether to
 * keep the connection, close it, or drain it until the peer leaves. The fault is loaded from an
 * atomic on each exchange, so it can change while a connection stays open.
 */
#include "workspace_sim/fault_mode.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "wire_frame/frame_io.h"

namespace workspace_sim {
namespace {

// This order drives both the lookup in parse_fault_mode and the list in the usage text.
constexpr std::array kModes = {FaultMode::None,          FaultMode::Silent,
                               FaultMode::CloseMidFrame, FaultMode::CloseBeforeAnswer,
                               FaultMode::OversizeFrame, FaultMode::TrailingByte,
                               FaultMode::EmptyFrame};

// Writes with no deadline and ignores write errors. A failing peer shows up instead on the next
// read.
void write_raw(int fd, std::span<const std::uint8_t> bytes) {
  (void)wire_frame::write_all(fd, bytes, wire_frame::poll_until(std::nullopt));
}

}  // namespace

std::string_view fault_mode_name(FaultMode mode) {
  switch (mode) {
    case FaultMode::None:
      return "none";
    case FaultMode::Silent:
      return "silent";
    case FaultMode::CloseMidFrame:
      return "close-mid-frame";
    case FaultMode::CloseBeforeAnswer:
      return "close-before-answer";
    case FaultMode::OversizeFrame:
      return "oversize-frame";
    case FaultMode::TrailingByte:
      return "trailing-byte";
    case FaultMode::EmptyFrame:
      return "empty-frame";
  }
  // Reached only for a value outside the listed enumerators.
  return "none";
}

// Exact, case-sensitive match on the names above, so "None" is not accepted but "none" is.
std::optional<FaultMode> parse_fault_mode(std::string_view name) {
  for (FaultMode mode : kModes) {
    if (fault_mode_name(mode) == name) return mode;
  }
  return std::nullopt;
}

std::span<const FaultMode> all_fault_modes() {
  return kModes;
}

AfterAnswer answer(int fd, const std::vector<std::uint8_t>& payload, FaultMode mode) {
  using wire_frame::length_prefix;
  // A simulated service frames whatever it is given, also beyond the limit a proper one keeps.
  const wire_frame::Framing unlimited(UINT32_MAX);
  switch (mode) {
    case FaultMode::None:
      // If encoding fails, nothing is written, yet the connection is still kept open.
      write_raw(fd, unlimited.encode(payload).value_or(std::vector<std::uint8_t>{}));
      return AfterAnswer::KeepOpen;
    case FaultMode::Silent:
      return AfterAnswer::HoldUntilPeerLeaves;
    case FaultMode::CloseMidFrame: {
      // Sends only the first two bytes of the real answer's length prefix and no payload, so the
      // peer sees a truncated header followed by end of stream.
      const auto prefix = length_prefix(static_cast<std::uint32_t>(payload.size()));
      write_raw(fd, std::span(prefix).first(2));
      return AfterAnswer::Close;
    }
    case FaultMode::CloseBeforeAnswer:
      return AfterAnswer::Close;
    case FaultMode::OversizeFrame:
      // Announces a frame one byte over the frame limit and sends no body. The connection is then
      // held open, so the peer must reject the frame on its header rather than on end of stream.
      write_raw(fd, length_prefix(wire_frame::kMaxFrameLength + 1));
      return AfterAnswer::HoldUntilPeerLeaves;
    case FaultMode::TrailingByte: {
      // The frame itself is well formed, but its payload has one extra zero byte after the real
      // message.
      std::vector<std::uint8_t> longer = payload;
      longer.push_back(0);
      write_raw(fd, unlimited.encode(longer).value_or(std::vector<std::uint8_t>{}));
      return AfterAnswer::KeepOpen;
    }
    case FaultMode::EmptyFrame:
      // A zero-length frame with no payload at all.
      write_raw(fd, length_prefix(0));
      return AfterAnswer::KeepOpen;
  }
  return AfterAnswer::Close;
}

// Reads and discards input until end of stream or an error other than EINTR, so the peer decides
// when the connection ends.
void hold_until_peer_leaves(int fd) {
  std::array<std::uint8_t, 4096> sink{};
  for (;;) {
    const ssize_t n = ::read(fd, sink.data(), sink.size());
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

// Returns true only when the connection should carry another exchange.
bool serve_exchange(int fd, wire_frame::Deadline deadline, const std::atomic<FaultMode>& fault,
                    const Respond& respond) {
  const auto request = wire_frame::read_frame(fd, wire_frame::poll_until(deadline));
  // respond also receives read errors and may answer them. Returning nullopt ends the connection
  // without any answer.
  const std::optional<std::vector<std::uint8_t>> payload = respond(request);
  if (!payload) return false;
  switch (answer(fd, *payload, fault.load())) {
    case AfterAnswer::KeepOpen:
      // A reply sent for a frame that failed to read is still the last exchange on that
      // connection.
      return request.has_value();
    case AfterAnswer::HoldUntilPeerLeaves:
      hold_until_peer_leaves(fd);
      return false;
    case AfterAnswer::Close:
      return false;
  }
  return false;
}

}  // namespace workspace_sim
