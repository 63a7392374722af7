/*
 * Turns values into the compact encoding and reads them back. Encoder appends every value to one
 * growing vector. Decoder walks its span with a cursor, and every read goes through take. Once a
 * failure is recorded, take refuses without moving the cursor, and finish_status reports that
 * first message in place of any trailing-byte count.
 */
#include "wire_frame/compact.h"

#include <string_view>

#include "sys/utf8.h"

namespace wire_frame {

// Emits seven bits a byte, low group first: 300 becomes AC 02, that is 0x2C with the high bit set,
// then 2.
Encoder& Encoder::varint(std::uint64_t value) {
  while (value >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(value));
  return *this;
}

Encoder& Encoder::u8(std::uint8_t value) {
  out_.push_back(value);
  return *this;
}

Encoder& Encoder::bytes(std::span<const std::uint8_t> value) {
  varint(value.size());
  out_.insert(out_.end(), value.begin(), value.end());
  return *this;
}

Encoder& Encoder::bytes(std::string_view value) {
  return bytes(std::span(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()));
}

// Returns null without moving the cursor when a failure is already recorded or fewer than n bytes
// are left.
const std::uint8_t* Decoder::take(std::size_t n) {
  if (error_) return nullptr;
  if (remaining() < n) {
    fail("unexpected end of input");
    return nullptr;
  }
  const std::uint8_t* p = input_.data() + at_;
  at_ += n;
  return p;
}

void Decoder::fail(std::string text) {
  // Only the first failure is kept, so a later read's message never replaces the cause.
  if (!error_) error_ = DecodeError{std::move(text)};
}

std::uint64_t Decoder::varint() {
  std::uint64_t value = 0;
  // shift runs 0, 7, …, 63, so the tenth byte is read with shift 63.
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t* p = take(1);
    if (p == nullptr) return 0;
    const std::uint64_t group = *p & 0x7F;
    // The tenth byte may carry only the top bit of a 64-bit value.
    if (shift == 63 && group > 1) {
      fail("integer is longer than 64 bits");
      return 0;
    }
    value |= group << shift;
    if ((*p & 0x80) == 0) return value;
    // A tenth byte with its high bit set would announce an eleventh byte, which no 64-bit value
    // needs.
    if (shift == 63) {
      fail("integer is longer than 64 bits");
      return 0;
    }
  }
}

std::uint64_t Decoder::bounded(std::uint64_t max, std::string_view bits) {
  const std::uint64_t value = varint();
  if (value <= max) return value;
  fail("integer " + std::to_string(value) + " does not fit " + std::string(bits) + " bits");
  return 0;
}

std::uint8_t Decoder::u8() {
  const std::uint8_t* p = take(1);
  return p ? *p : 0;
}

bool Decoder::flag() {
  const std::uint8_t b = u8();
  if (b > 1) fail("invalid flag byte " + std::to_string(b));
  return b == 1;
}

std::uint32_t Decoder::variant(std::uint32_t last) {
  const std::uint64_t index = varint();
  // ok() keeps a failed varint's zero from being judged as an index; past this check the index is
  // at most last, so the cast keeps it whole.
  if (ok() && index > last) {
    fail("unknown variant " + std::to_string(index));
    return 0;
  }
  return static_cast<std::uint32_t>(index);
}

std::vector<std::uint8_t> Decoder::bytes() {
  const std::uint64_t length = varint();
  // Comparing before take gives the more telling message and makes the size_t cast below lossless;
  // after an earlier failure, take returns null and the result is empty.
  if (ok() && length > remaining()) {
    fail("byte string of " + std::to_string(length) + " bytes is longer than its input");
    return {};
  }
  const std::uint8_t* p = take(static_cast<std::size_t>(length));
  if (p == nullptr) return {};
  return std::vector<std::uint8_t>(p, p + length);
}

std::string Decoder::byte_text() {
  const std::vector<std::uint8_t> raw = bytes();
  return std::string(raw.begin(), raw.end());
}

std::string Decoder::string() {
  const std::vector<std::uint8_t> raw = bytes();
  // Strings are only checked here, never converted.
  if (!sys::is_valid_utf8(
          std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()))) {
    fail("string is not valid UTF-8");
    return {};
  }
  return std::string(raw.begin(), raw.end());
}

std::expected<void, DecodeError> Decoder::finish_status() const {
  // A recorded failure wins over trailing bytes, since a failed read leaves the cursor where the
  // failure happened.
  if (error_) return std::unexpected(*error_);
  if (remaining() > 0) {
    return std::unexpected(
        DecodeError{std::to_string(remaining()) + " trailing bytes after value"});
  }
  return {};
}

}  // namespace wire_frame
