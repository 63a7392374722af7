#pragma once

#include <locale.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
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

/// While alive, libarchive on this thread reads and writes member names as UTF-8, whatever the
/// process locale is. libarchive converts names to and from the C library's locale, and under
/// LANG=C (or none) it cannot convert a UTF-8 name at all and hands out none; the toolkit takes
/// LC_CTYPE from the environment at start, so the process locale cannot be relied on. Only this
/// thread's locale changes, and the previous one comes back when the scope ends. Open readers
/// and writers inside the scope and finish with them before it ends.
class Utf8NameScope {
 public:
  Utf8NameScope();
  ~Utf8NameScope();
  Utf8NameScope(const Utf8NameScope&) = delete;
  Utf8NameScope& operator=(const Utf8NameScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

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

/// One member that the reading rules let through. `entry` stays valid until the next header is
/// read.
struct AdmittedMember {
  archive_entry* entry = nullptr;
  std::filesystem::path path;       ///< sanitised
  std::uint64_t declared_size = 0;  ///< 0 when the archive declares none
};

/// Reads headers up to the next member the rules admit, for listing and extraction alike: links
/// are skipped, the budget's limits applied and the name sanitised. nullopt at the end of the
/// archive. A header the reader cannot read fails with the reader's own text (a damaged tar
/// header is "Damaged tar archive"), never as if the member's name were empty.
std::expected<std::optional<AdmittedMember>, std::string> next_admitted_member(
    archive* a, ArchiveBudget& budget);

}  // namespace files::model
