#pragma once

/// The compact binary encoding of service messages: fields in declaration order, no names, no
/// padding.
///   - unsigned 16/32/64-bit integers and enum variant indices: LEB128 (7 bits a byte, least
///     significant group first, the high bit set on every byte but the last);
///   - a single byte (u8, flags, one-byte enums): the byte itself;
///   - text and byte strings: the length as a LEB128 integer, then the bytes;
///   - fixed arrays (32-byte keys): the bytes, no length;
///   - sequences: the element count, then the elements;
///   - optionals: one byte 0 (absent) or 1 followed by the value;
///   - enums: the variant index, then the variant's fields.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire_frame {

class Encoder {
 public:
  Encoder& varint(std::uint64_t value);
  Encoder& u8(std::uint8_t value);
  /// A flag: one byte 0 or 1.
  Encoder& flag(bool value) { return u8(value ? 1 : 0); }
  Encoder& bytes(std::span<const std::uint8_t> value);
  /// A byte string given as chars (paths and other byte texts).
  Encoder& bytes(std::string_view value);
  Encoder& string(std::string_view value) { return bytes(value); }
  template <std::size_t N>
  Encoder& fixed(const std::array<std::uint8_t, N>& value) {
    out_.insert(out_.end(), value.begin(), value.end());
    return *this;
  }
  /// The optional's tag byte, then the value through `put` when present.
  template <typename T, typename Put>
  Encoder& optional(const std::optional<T>& value, Put put) {
    u8(value ? 1 : 0);
    if (value) put(*this, *value);
    return *this;
  }
  /// The count, then every element through `put`.
  template <typename Range, typename Put>
  Encoder& sequence(const Range& range, Put put) {
    varint(static_cast<std::uint64_t>(std::size(range)));
    for (const auto& element : range)
      put(*this, element);
    return *this;
  }

  const std::vector<std::uint8_t>& bytes_so_far() const { return out_; }
  std::vector<std::uint8_t> take() { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

/// Why a payload could not be decoded, in a short text ("3 trailing bytes after value").
struct DecodeError {
  std::string text;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

/// Reads values from the front of a payload. The first failure sticks: later reads return
/// zero values and leave the input alone, so a message decoder reads all its fields and asks
/// `finish` once at the end.
class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> input) : input_(input) {}

  std::uint64_t varint();
  std::uint16_t u16() { return static_cast<std::uint16_t>(bounded(0xFFFF, "16")); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(bounded(0xFFFF'FFFF, "32")); }
  std::uint64_t u64() { return varint(); }
  std::uint8_t u8();
  bool flag();
  /// An enum's variant index; an index above `last` fails as an unknown variant.
  std::uint32_t variant(std::uint32_t last);
  std::vector<std::uint8_t> bytes();
  /// A byte string as chars (no text check).
  std::string byte_text();
  /// A string that must be valid UTF-8.
  std::string string();
  template <std::size_t N>
  std::array<std::uint8_t, N> fixed() {
    std::array<std::uint8_t, N> out{};
    if (const auto* p = take(N)) std::copy_n(p, N, out.begin());
    return out;
  }
  /// Reads the tag byte and, when it is 1, the value through `get`.
  template <typename Get>
  auto optional(Get get) -> std::optional<decltype(get(*this))> {
    const std::uint8_t tag = u8();
    if (tag == 1) return get(*this);
    if (tag != 0) fail("invalid option tag " + std::to_string(tag));
    return std::nullopt;
  }
  /// Reads the count and that many elements through `get`; a count larger than the bytes left
  /// fails before anything is allocated for it (every element takes at least one byte).
  template <typename Get>
  auto sequence(Get get) -> std::vector<decltype(get(*this))> {
    std::vector<decltype(get(*this))> out;
    const std::uint64_t count = varint();
    if (count > remaining()) {
      fail("sequence of " + std::to_string(count) + " elements is longer than its input");
      return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count && ok(); ++i)
      out.push_back(get(*this));
    return out;
  }

  bool ok() const { return !error_; }
  std::size_t remaining() const { return input_.size() - at_; }
  /// Records a failure of the caller's own rules (an identifier of the wrong length).
  void fail(std::string text);
  /// The value when every byte was used: "N trailing bytes after value" otherwise.
  template <typename T>
  std::expected<T, DecodeError> finish(T value) {
    if (auto status = finish_status(); !status) return std::unexpected(status.error());
    return value;
  }
  std::expected<void, DecodeError> finish_status() const;

 private:
  std::uint64_t bounded(std::uint64_t max, std::string_view bits);
  const std::uint8_t* take(std::size_t n);

  std::span<const std::uint8_t> input_;
  std::size_t at_ = 0;
  std::optional<DecodeError> error_;
};

}  // namespace wire_frame
