#pragma once

/// The frame every local service message travels in: a 4-byte big-endian length, then exactly
/// that many payload bytes. A length must be 1 to 131,072; an empty frame is an error in both
/// directions, so a peer that answers nothing cannot be mistaken for one that answered.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace wire_frame {

inline constexpr std::size_t kPrefixLength = 4;
inline constexpr std::uint32_t kMaxFrameLength = 131'072;

enum class FrameErrorKind {
  /// A length of 0, announced by a peer or asked of `Framing::encode`.
  Empty,
  /// A length above the limit (`length` holds it).
  TooLarge,
  /// The stream ended before the first byte of a frame.
  Closed,
  /// The stream ended inside the length prefix or the payload (`got` of `wanted` bytes).
  TruncatedPrefix,
  TruncatedPayload,
  /// A system call failed (`os_error` holds errno).
  Io,
  /// The deadline passed before the frame was complete.
  TimedOut,
};

/// Why a frame could not be made, sent or read; `text()` is a short description for people.
struct FrameError {
  FrameErrorKind kind = FrameErrorKind::Io;
  std::uint64_t length = 0;
  std::size_t got = 0;
  std::size_t wanted = 0;
  int os_error = 0;

  std::string text() const;
  friend bool operator==(const FrameError&, const FrameError&) = default;
};

/// The framing parameters: the largest payload, big-endian prefix, empty frames refused.
class Framing {
 public:
  constexpr Framing() = default;
  constexpr explicit Framing(std::uint32_t max_length) : max_length_(max_length) {}

  std::uint32_t max_length() const { return max_length_; }
  /// The frame for `payload`, or Empty / TooLarge.
  std::expected<std::vector<std::uint8_t>, FrameError> encode(
      std::span<const std::uint8_t> payload) const;
  /// Whether a peer's announced length may be read: Empty for 0, TooLarge above the limit.
  std::expected<void, FrameError> check_length(std::uint64_t length) const;

 private:
  std::uint32_t max_length_ = kMaxFrameLength;
};

/// The big-endian length a prefix announces: 00 00 01 00 is 256.
std::uint32_t prefix_length(std::span<const std::uint8_t, kPrefixLength> prefix);
std::array<std::uint8_t, kPrefixLength> length_prefix(std::uint32_t length);

/// Reads one frame from bytes as they arrive, without doing any I/O itself. It never asks for a
/// byte beyond the frame (`wanted()`), so the stream can carry the next frame after it, and the
/// payload buffer is allocated only after the announced length passed `Framing::check_length`.
class FrameReader {
 public:
  explicit FrameReader(Framing framing = Framing{}) : framing_(framing) {}

  /// How many more bytes the frame needs right now (0 once it is complete or failed).
  std::size_t wanted() const;
  /// Takes up to `wanted()` bytes from the front of `bytes`; returns how many it took.
  std::size_t feed(std::span<const std::uint8_t> bytes);
  /// The stream ended: a frame that has not begun is Closed, one that has is truncated.
  void end_of_stream();

  bool complete() const { return state_ == State::Complete; }
  const std::expected<void, FrameError>& status() const { return status_; }
  /// Whether any byte of the frame has arrived.
  bool started() const { return prefix_got_ > 0; }
  /// The payload once complete; empty before.
  std::vector<std::uint8_t> take_payload();
  /// The payload buffer's capacity (tests check that a refused length allocated nothing).
  std::size_t payload_capacity() const { return payload_.capacity(); }

 private:
  enum class State { Prefix, Payload, Complete, Failed };
  void fail(FrameError error);

  Framing framing_;
  State state_ = State::Prefix;
  std::array<std::uint8_t, kPrefixLength> prefix_{};
  std::size_t prefix_got_ = 0;
  std::uint32_t length_ = 0;
  std::vector<std::uint8_t> payload_;
  std::expected<void, FrameError> status_;
};

}  // namespace wire_frame
