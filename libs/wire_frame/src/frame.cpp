/*
 * Builds frames and reads them byte by byte as they arrive. Framing::check_length is the gate for
 * lengths: encode uses it before building a frame, and FrameReader uses it once all four prefix
 * bytes have arrived. FrameReader moves from Prefix to Payload to Complete. It moves to Failed
 * when a length is refused or when end_of_stream comes mid-frame, and it records why in status_.
 * In Complete and Failed it wants and takes no bytes.
 */
#include "wire_frame/frame.h"

#include <algorithm>
#include <utility>

#include "sys/system_error.h"

namespace wire_frame {

std::string FrameError::text() const {
  switch (kind) {
    case FrameErrorKind::Empty:
      return "empty frame";
    case FrameErrorKind::TooLarge:
      return "frame of " + std::to_string(length) + " bytes is over the limit";
    case FrameErrorKind::Closed:
      return "connection closed before a frame";
    case FrameErrorKind::TruncatedPrefix:
      return "connection closed after " + std::to_string(got) + " of " + std::to_string(wanted) +
             " length bytes";
    case FrameErrorKind::TruncatedPayload:
      return "connection closed after " + std::to_string(got) + " of " + std::to_string(wanted) +
             " payload bytes";
    case FrameErrorKind::Io:
      return sys::system_error_text(os_error);
    case FrameErrorKind::TimedOut:
      return "timed out";
  }
  // Reached only for a value outside the enumerators.
  return "frame error";
}

// Taking 64 bits lets encode check a payload size before it is narrowed to the 32-bit prefix.
std::expected<void, FrameError> Framing::check_length(std::uint64_t length) const {
  if (length == 0) return std::unexpected(FrameError{.kind = FrameErrorKind::Empty});
  if (length > max_length_) {
    return std::unexpected(FrameError{.kind = FrameErrorKind::TooLarge, .length = length});
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, FrameError> Framing::encode(
    std::span<const std::uint8_t> payload) const {
  if (auto ok = check_length(payload.size()); !ok) return std::unexpected(ok.error());
  std::vector<std::uint8_t> frame;
  // A 3-byte payload gives 00 00 00 03 followed by those 3 bytes, 7 bytes in all.
  frame.reserve(kPrefixLength + payload.size());
  const auto prefix = length_prefix(static_cast<std::uint32_t>(payload.size()));
  frame.insert(frame.end(), prefix.begin(), prefix.end());
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

std::uint32_t prefix_length(std::span<const std::uint8_t, kPrefixLength> prefix) {
  // 00 02 00 00 gives 131,072, the default limit; FF FF FF FF gives 4,294,967,295, which
  // check_length refuses.
  return (std::uint32_t{prefix[0]} << 24) | (std::uint32_t{prefix[1]} << 16) |
         (std::uint32_t{prefix[2]} << 8) | std::uint32_t{prefix[3]};
}

std::array<std::uint8_t, kPrefixLength> length_prefix(std::uint32_t length) {
  // Each cast keeps the low eight bits of the shifted value.
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

std::size_t FrameReader::wanted() const {
  switch (state_) {
    case State::Prefix:
      return kPrefixLength - prefix_got_;
    case State::Payload:
      // payload_ grows only up to length_, so this difference never wraps.
      return length_ - payload_.size();
    case State::Complete:
    case State::Failed:
      return 0;
  }
  return 0;
}

std::size_t FrameReader::feed(std::span<const std::uint8_t> bytes) {
  std::size_t taken = 0;
  if (state_ == State::Prefix) {
    // Only the bytes still missing from the prefix are taken, so a piece that spans prefix and
    // payload goes on to the payload branch below in the same call.
    const std::size_t n = std::min(bytes.size(), kPrefixLength - prefix_got_);
    std::copy_n(bytes.begin(), n, prefix_.begin() + static_cast<std::ptrdiff_t>(prefix_got_));
    prefix_got_ += n;
    taken = n;
    if (prefix_got_ < kPrefixLength) return taken;
    length_ = prefix_length(prefix_);
    // A refused length fails with only the prefix bytes taken and nothing reserved, so
    // payload_capacity stays 0.
    if (auto ok = framing_.check_length(length_); !ok) {
      fail(ok.error());
      return taken;
    }
    payload_.reserve(length_);
    state_ = State::Payload;
  }
  if (state_ == State::Payload) {
    // wanted() is length_ minus what is already stored, so bytes after the frame stay with the
    // caller.
    const std::size_t n = std::min(bytes.size() - taken, wanted());
    payload_.insert(payload_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(taken),
                    bytes.begin() + static_cast<std::ptrdiff_t>(taken + n));
    taken += n;
    if (payload_.size() == length_) state_ = State::Complete;
  }
  return taken;
}

void FrameReader::end_of_stream() {
  // Complete and Failed readers are left as they are.
  if (state_ == State::Prefix && prefix_got_ == 0) {
    fail(FrameError{.kind = FrameErrorKind::Closed});
  } else if (state_ == State::Prefix) {
    fail(FrameError{
        .kind = FrameErrorKind::TruncatedPrefix, .got = prefix_got_, .wanted = kPrefixLength});
  } else if (state_ == State::Payload) {
    fail(FrameError{
        .kind = FrameErrorKind::TruncatedPayload, .got = payload_.size(), .wanted = length_});
  }
}

std::vector<std::uint8_t> FrameReader::take_payload() {
  // A reader that is not complete returns an empty vector, never a partial payload.
  if (state_ != State::Complete) return {};
  return std::move(payload_);
}

void FrameReader::fail(FrameError error) {
  // status_ starts out as success and is changed only here.
  state_ = State::Failed;
  status_ = std::unexpected(std::move(error));
}

}  // namespace wire_frame
