#pragma once

#include <compare>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace files::model {

/// A MIME type as an entry carries it. Every type the program gives an entry is a text of the
/// program itself (the compiled extension table or a literal), so an entry keeps only a view of
/// it: listing 100,000 entries then makes no copy of "application/octet-stream" per entry. The
/// constructors take only such texts, so a view can never outlive what it shows.
class MimeType {
 public:
  /// application/octet-stream, the type of anything the table does not know.
  constexpr MimeType() = default;
  template <std::size_t N>
  consteval MimeType(const char (&literal)[N]) : text_(literal, N - 1) {}

  constexpr std::string_view text() const { return text_; }
  std::string str() const { return std::string(text_); }

  friend constexpr bool operator==(MimeType a, MimeType b) { return a.text_ == b.text_; }
  friend constexpr bool operator==(MimeType a, std::string_view b) { return a.text_ == b; }
  template <std::size_t N>
  friend constexpr bool operator==(MimeType a, const char (&b)[N]) {
    return a.text_ == std::string_view(b, N - 1);
  }
  /// Byte order, case-sensitive, as the Type sort compares.
  friend constexpr std::strong_ordering operator<=>(MimeType a, MimeType b) {
    return a.text_ <=> b.text_;
  }

 private:
  friend MimeType guess_mime_type(std::string_view file_name);
  struct FromTable {};
  constexpr MimeType(FromTable, std::string_view text) : text_(text) {}

  std::string_view text_ = "application/octet-stream";
};

inline constexpr MimeType kOctetStream = "application/octet-stream";
inline constexpr MimeType kFolderMimeType = "inode/directory";

/// The MIME type of a name's extension (after its last dot, ignoring ASCII case) from the
/// standard extension table compiled into the program; application/octet-stream when there
/// is no extension or the table does not know it.
MimeType guess_mime_type(std::string_view file_name);
MimeType guess_mime_type(const std::filesystem::path& path);

}  // namespace files::model
