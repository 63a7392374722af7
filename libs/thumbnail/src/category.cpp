/*
 * Sorts a file into a thumbnail category by its name's extension, and tells which files the
 * decoders can read. The extension after the last dot is lower-cased and looked up by binary
 * search in a table sorted by extension. A name with no usable extension, or with one the table
 * lacks, falls to Other. decodable narrows each category further: every PDF passes, only "epub"
 * among ebooks, and only eight image extensions. kByExtension must stay sorted in plain byte order
 * for the lookup to find its entries.
 */
#include "thumbnail/category.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace thumbnail::category {

namespace {

using Entry = std::pair<std::string_view, Category>;

// Sorted by extension, lower case, without the dot.
constexpr std::array kByExtension = std::to_array<Entry>({
    {"7z", Category::Archive},
    {"aac", Category::Audio},
    {"aif", Category::Audio},
    {"aiff", Category::Audio},
    {"apng", Category::Image},
    {"avi", Category::Video},
    {"avif", Category::Image},
    {"azw3", Category::Ebook},
    {"bmp", Category::Image},
    {"bz2", Category::Archive},
    {"c", Category::Code},
    {"cc", Category::Code},
    {"cpp", Category::Code},
    {"cs", Category::Code},
    {"css", Category::Code},
    {"csv", Category::Spreadsheet},
    {"cxx", Category::Code},
    {"djvu", Category::Document},
    {"doc", Category::Document},
    {"docx", Category::Document},
    {"epub", Category::Ebook},
    {"fb2", Category::Ebook},
    {"flac", Category::Audio},
    {"gif", Category::Image},
    {"go", Category::Code},
    {"gz", Category::Archive},
    {"h", Category::Code},
    {"heic", Category::Image},
    {"heif", Category::Image},
    {"hpp", Category::Code},
    {"htm", Category::Code},
    {"html", Category::Code},
    {"ico", Category::Image},
    {"java", Category::Code},
    {"jfif", Category::Image},
    {"jpe", Category::Image},
    {"jpeg", Category::Image},
    {"jpg", Category::Image},
    {"js", Category::Code},
    {"json", Category::Code},
    {"key", Category::Presentation},
    {"kt", Category::Code},
    {"log", Category::Text},
    {"m4a", Category::Audio},
    {"m4v", Category::Video},
    {"md", Category::Text},
    {"mkv", Category::Video},
    {"mobi", Category::Ebook},
    {"mov", Category::Video},
    {"mp3", Category::Audio},
    {"mp4", Category::Video},
    {"mpeg", Category::Video},
    {"mpg", Category::Video},
    {"numbers", Category::Spreadsheet},
    {"odp", Category::Presentation},
    {"ods", Category::Spreadsheet},
    {"odt", Category::Document},
    {"oga", Category::Audio},
    {"ogg", Category::Audio},
    {"ogv", Category::Video},
    {"opus", Category::Audio},
    {"otf", Category::Font},
    {"pages", Category::Document},
    {"parquet", Category::Spreadsheet},
    {"pdf", Category::Pdf},
    {"php", Category::Code},
    {"png", Category::Image},
    {"ppt", Category::Presentation},
    {"pptx", Category::Presentation},
    {"psd", Category::Image},
    {"py", Category::Code},
    {"rar", Category::Archive},
    {"rb", Category::Code},
    {"rs", Category::Code},
    {"rst", Category::Text},
    {"rtf", Category::Document},
    {"sh", Category::Code},
    {"svg", Category::Image},
    {"swift", Category::Code},
    {"tar", Category::Archive},
    {"tgz", Category::Archive},
    {"tif", Category::Image},
    {"tiff", Category::Image},
    {"toml", Category::Code},
    {"ts", Category::Code},
    {"tsv", Category::Spreadsheet},
    {"ttc", Category::Font},
    {"ttf", Category::Font},
    {"txt", Category::Text},
    {"wav", Category::Audio},
    {"webm", Category::Video},
    {"webp", Category::Image},
    {"woff", Category::Font},
    {"woff2", Category::Font},
    {"xls", Category::Spreadsheet},
    {"xlsx", Category::Spreadsheet},
    {"xml", Category::Code},
    {"xz", Category::Archive},
    {"yaml", Category::Code},
    {"yml", Category::Code},
    {"zip", Category::Archive},
    {"zst", Category::Archive},
});

// The image extensions whose content one of our decoders reads.
constexpr std::array<std::string_view, 8> kDecodableImages = {"apng", "gif", "jfif", "jpe",
                                                              "jpeg", "jpg", "png",  "webp"};

/// The extension after the last dot, lower case; empty for names without one and for names
/// whose only dot leads (".bashrc"), as the file views treat them.
std::string lower_extension(std::string_view name) {
  // The last dot wins, so "photos.tar.gz" yields "gz" and is an Archive; "tar.gz" is never looked
  // up whole.
  const auto dot = name.rfind('.');
  // Three cases give an empty extension: no dot, a dot at index 0 (".bashrc"), and a trailing dot
  // ("notes."). For "a.b", dot is 1 and size is 3, so "b" is returned.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  std::string ext(name.substr(dot + 1));
  // Only ASCII A to Z are lowered. Every other byte, including UTF-8 multibyte sequences, passes
  // unchanged, so "PHOTO.JPG" gives "jpg" while non-ASCII letters keep their case.
  std::ranges::transform(ext, ext.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return ext;
}

}  // namespace

Category category_for_name(std::string_view file_name) {
  const std::string ext = lower_extension(file_name);
  // lower_bound projects each entry to its extension and returns the first entry not less than
  // ext. An empty ext lands on "7z" and then fails the equality test below.
  const auto found =
      std::ranges::lower_bound(kByExtension, std::string_view(ext), {}, &Entry::first);
  // lower_bound gives an insertion point even for absent keys, so the exact match must be checked:
  // "jp" lands on "jpe" and yields Other.
  if (found == kByExtension.end() || found->first != ext) return Category::Other;
  return found->second;
}

Category category_for_path(const std::filesystem::path& path) {
  // filename() of a path ending in a slash is empty, so such a path yields Other.
  return category_for_name(path.filename().native());
}

// The extension is taken again here because the per-category rules below need the text itself, not
// just the category.
bool decodable(const std::filesystem::path& path) {
  const std::string ext = lower_extension(path.filename().native());
  switch (category_for_name(path.filename().native())) {
    case Category::Pdf:
      return true;
    // Among ebooks, "mobi", "azw3" and "fb2" give false.
    case Category::Ebook:
      return ext == "epub";
    // An image is decodable only if its extension is in the eight-entry list, so "heic", "svg" and
    // "psd" give false. Code, Text, Other and the remaining categories all fall to default.
    case Category::Image:
      return std::ranges::find(kDecodableImages, ext) != kDecodableImages.end();
    default:
      return false;
  }
}

}  // namespace thumbnail::category
