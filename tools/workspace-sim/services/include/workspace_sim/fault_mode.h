#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "wire_frame/frame_io.h"

namespace workspace_sim {

/// How a simulated service misbehaves when it answers, so the program's handling of a broken
/// service can be seen and tested on a real socket.
enum class FaultMode {
  /// Answers properly.
  None,
  /// Never answers; keeps the connection open until the client leaves or the service stops.
  Silent,
  /// Writes 2 of the 4 length bytes, then closes.
  CloseMidFrame,
  /// Closes without writing a byte.
  CloseBeforeAnswer,
  /// Announces 131,073 bytes and sends no payload (a client must refuse without waiting).
  OversizeFrame,
  /// Sends the proper answer with one extra byte at the end of the payload.
  TrailingByte,
  /// Sends a frame of length 0.
  EmptyFrame,
};

/// "none", "silent", "close-mid-frame", "close-before-answer", "oversize-frame",
/// "trailing-byte", "empty-frame".
std::string_view fault_mode_name(FaultMode mode);
std::optional<FaultMode> parse_fault_mode(std::string_view name);
/// Every mode, in declaration order (for --help and tests).
std::span<const FaultMode> all_fault_modes();

/// What the service does after answering.
enum class AfterAnswer { KeepOpen, Close, HoldUntilPeerLeaves };

/// Writes `payload` as an answer on `fd` the way `mode` says and tells what to do next.
AfterAnswer answer(int fd, const std::vector<std::uint8_t>& payload, FaultMode mode);

/// Blocks until the peer closes its end (or the socket is shut down), discarding what it sends.
void hold_until_peer_leaves(int fd);

/// Turns one request frame (or why it could not be read) into the response payload; nullopt
/// answers nothing and ends the connection.
using Respond = std::function<std::optional<std::vector<std::uint8_t>>(
    const std::expected<std::vector<std::uint8_t>, wire_frame::FrameError>& request)>;

/// Reads one request frame before `deadline`, answers it through `respond` the way `fault`
/// says at the moment of answering, and returns whether the connection may carry another
/// request.
bool serve_exchange(int fd, wire_frame::Deadline deadline, const std::atomic<FaultMode>& fault,
                    const Respond& respond);

}  // namespace workspace_sim
