#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/archive_reader.h"

struct archive;
struct archive_entry;

/// The libarchive reader every archive read goes through, so that listing and extraction can
/// never disagree about what an archive holds: the format comes from the name, ZIP is read
/// through its central directory, and link members are recognised the same way.
namespace files::model {

struct ArchiveReadFree {
  void operator()(archive* a) const;
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadFree>;

/// A reader positioned before the first member, reading through the open descriptor `fd`
/// (which must outlive the reader); the format comes from `path`. The error is the reader's
/// text.
std::expected<ArchiveReader, std::string> open_archive_reader(const std::filesystem::path& path,
                                                              int fd);
/// The same over the archive file at `path`.
std::expected<ArchiveReader, std::string> open_archive_reader(const std::filesystem::path& path);
/// The same over archive bytes in memory (which must outlive the reader).
std::expected<ArchiveReader, std::string> open_archive_reader(std::span<const std::byte> bytes,
                                                              ArchiveFormat format);

/// Links are skipped, never listed nor extracted: symbolic links (ZIP members whose Unix mode
/// says so, tar symbolic links) and tar hard links.
bool is_link_member(archive_entry* entry);

/// The reader's own text for its last failure, or `fallback` when it gave none.
std::string reader_error(archive* a, std::string_view fallback);

}  // namespace files::model
