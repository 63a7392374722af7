#include "model/archive_handle.h"

#include <archive.h>
#include <archive_entry.h>

namespace files::model {
namespace {

// Large reads keep the system calls few on big archives; 128 KiB is where the gain flattens.
constexpr std::size_t kReadBlock = 128 * 1024;

/// A character type locale that is UTF-8 (glibc always has C.UTF-8 on our systems); made once
/// and kept for the life of the process. Null when the system has none.
locale_t utf8_names_locale() {
  static const locale_t locale = [] {
    locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) {
      made = ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }
    return made;
  }();
  return locale;
}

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

Utf8NameScope::Utf8NameScope() {
  if (const locale_t utf8 = utf8_names_locale(); utf8 != static_cast<locale_t>(nullptr)) {
    previous_ = ::uselocale(utf8);
  }
}

Utf8NameScope::~Utf8NameScope() {
  if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
}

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

std::expected<std::optional<AdmittedMember>, std::string> next_admitted_member(
    archive* a, ArchiveBudget& budget) {
  for (;;) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) return std::nullopt;
    // A warning still comes with a usable header; anything else, ARCHIVE_RETRY for a damaged
    // tar header included, is a header that could not be read.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
      return std::unexpected(reader_error(a, "archive is unreadable"));
    }
    if (is_link_member(entry)) continue;
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    const std::uint64_t declared = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    if (auto admitted = budget.admit(declared); !admitted) {
      return std::unexpected(std::move(admitted.error()));
    }
    const char* stored = archive_entry_pathname(entry);
    // No name at all is a name the reader could not decode; its own text says why.
    if (stored == nullptr) return std::unexpected(reader_error(a, kArchiveEntryEmpty));
    auto path = sanitize_member_name(stored);
    if (!path) return std::unexpected(std::move(path.error()));
    return AdmittedMember{entry, std::move(*path), declared};
  }
}

}  // namespace files::model
