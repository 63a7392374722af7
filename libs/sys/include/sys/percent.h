#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The one percent-encoder and decoder (URI escaping) of the program, the libraries and the
/// tools. What stays unescaped differs between uses and is always named by the caller.
namespace sys {

/// The bytes that `percent_encode` leaves as they are; every other byte becomes "%XX".
class PercentKeep {
 public:
  /// Letters and digits (ASCII) and the bytes of `also`.
  static constexpr PercentKeep alphanumeric_and(std::string_view also) {
    PercentKeep keep;
    for (unsigned c = 0; c < 256; ++c) {
      const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if (alnum || also.find(static_cast<char>(c)) != std::string_view::npos) keep.add(c);
    }
    return keep;
  }

  constexpr bool contains(unsigned char byte) const {
    return (bits_[byte / 64] >> (byte % 64)) & 1u;
  }

 private:
  constexpr void add(unsigned byte) { bits_[byte / 64] |= std::uint64_t{1} << (byte % 64); }

  std::array<std::uint64_t, 4> bits_{};
};

/// The unreserved characters of URIs: letters, digits, "-", ".", "_" and "~". What one path
/// segment keeps, so that a "/" in a name never splits it.
inline constexpr PercentKeep kPercentUnreserved = PercentKeep::alphanumeric_and("-._~");
/// The unreserved characters and "/": a whole path whose separators stay separators.
inline constexpr PercentKeep kPercentUnreservedAndSlash = PercentKeep::alphanumeric_and("-._~/");
/// Everything a URI path may hold unescaped (the unreserved characters, "!$&'()*+,;=", ":", "@"
/// and "/"), as GLib writes file URIs.
inline constexpr PercentKeep kPercentPathCharacters =
    PercentKeep::alphanumeric_and("-._~!$&'()*+,;=:@/");

/// `text` with every byte outside `keep` written as "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text, const PercentKeep& keep);

/// What a "%" that is not followed by two hex digits does.
enum class BrokenEscape {
  Refuse,  ///< the whole text is refused
  Keep,    ///< the "%" stays as it is and decoding goes on after it
};

/// Undoes any percent escapes (hex digits of either case). Every other byte, "%00" included,
/// is taken as it is; nullopt only for a broken escape when `broken` is Refuse.
std::optional<std::string> percent_decode(std::string_view text,
                                          BrokenEscape broken = BrokenEscape::Refuse);

}  // namespace sys
