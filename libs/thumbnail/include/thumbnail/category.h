#pragma once

#include <filesystem>
#include <string_view>

/// What kind of file a path names, judged by its extension alone (no file access), so that a
/// view can colour a file's tile and the service can tell quickly whether a preview is possible.
namespace thumbnail::category {

enum class Category {
  Image,
  Pdf,
  Ebook,
  Video,
  Audio,
  Document,
  Spreadsheet,
  Presentation,
  Archive,
  Code,
  Text,
  Font,
  Other,
};

Category category_for_path(const std::filesystem::path& path);
/// The same from a file name, for views that hold names and ask for many items a frame.
Category category_for_name(std::string_view file_name);

/// True when the library can make a preview from a file's content: the raster formats it
/// decodes (JPEG, PNG, WebP, GIF), PDF and EPUB. Everything else keeps its icon unless it
/// carries an embedded thumbnail.
bool decodable(const std::filesystem::path& path);

}  // namespace thumbnail::category
