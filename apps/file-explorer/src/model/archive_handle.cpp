#include "model/archive_handle.h"

#include <archive.h>
#include <archive_entry.h>

namespace files::model {
namespace {

// Large reads keep the system calls few on big archives; 128 KiB is where the gain flattens.
constexpr std::size_t kReadBlock = 128 * 1024;

ArchiveReader new_reader(ArchiveFormat format) {
  ArchiveReader a(archive_read_new());
  if (!a) return a;
  switch (format) {
    case ArchiveFormat::Zip:
      // The seekable reader trusts the central directory, as every ZIP tool does; the
      // streaming reader would list members the directory no longer contains.
      archive_read_support_format_zip_seekable(a.get());
      break;
    case ArchiveFormat::TarGzip:
      archive_read_support_filter_gzip(a.get());
      archive_read_support_format_tar(a.get());
      break;
    case ArchiveFormat::Tar:
      archive_read_support_format_tar(a.get());
      break;
  }
  return a;
}

// Opens a new reader for `format` with `open`, which returns libarchive's status.
template <class Open>
std::expected<ArchiveReader, std::string> open_with(ArchiveFormat format, Open open) {
  ArchiveReader a = new_reader(format);
  if (!a) return std::unexpected(std::string("out of memory"));
  if (open(a.get()) != ARCHIVE_OK) {
    return std::unexpected(reader_error(a.get(), "archive cannot be opened"));
  }
  return a;
}

}  // namespace

void ArchiveReadFree::operator()(archive* a) const {
  archive_read_free(a);
}

std::expected<ArchiveReader, std::string> open_archive_reader(const std::filesystem::path& path,
                                                              int fd) {
  return open_with(archive_format_for(path),
                   [&](archive* a) { return archive_read_open_fd(a, fd, kReadBlock); });
}

std::expected<ArchiveReader, std::string> open_archive_reader(const std::filesystem::path& path) {
  return open_with(archive_format_for(path), [&](archive* a) {
    return archive_read_open_filename(a, path.c_str(), kReadBlock);
  });
}

std::expected<ArchiveReader, std::string> open_archive_reader(std::span<const std::byte> bytes,
                                                              ArchiveFormat format) {
  return open_with(
      format, [&](archive* a) { return archive_read_open_memory(a, bytes.data(), bytes.size()); });
}

bool is_link_member(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry) != nullptr;
}

std::string reader_error(archive* a, std::string_view fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
}

}  // namespace files::model
