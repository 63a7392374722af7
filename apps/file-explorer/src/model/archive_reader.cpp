/*
 * Decides from a file name whether an archive can be read and in which format, finds the archive a
 * path points into, keeps a per-archive count and size budget, cleans member names, and lists
 * members either for a whole archive or for one folder inside it. A listing opens a reader inside
 * a Utf8NameScope, then pulls members one header at a time through next_admitted_member, which
 * takes the budget by reference. members_in_folder works on that flat list afterwards, showing one
 * level and adding folder rows for folders that only deeper paths imply.
 */
#include "model/archive_reader.h"

#include "model/archive_handle.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <unordered_map>

namespace files::model {
namespace {

namespace fs = std::filesystem;

// Only A-Z change; bytes of multibyte UTF-8 names pass through untouched, so ".ZIP" matches "zip"
// whatever the locale.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The extension of a file name as the rest of the program sees it: after the last dot,
// unless the name starts with its only dot (".profile" has none).
std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  // "archive." yields an empty extension, as do "..", ".profile" and names without a dot;
  // "a.tar.gz" yields "gz".
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
  return name.substr(dot + 1);
}

std::expected<std::vector<ArchiveMember>, std::string> read_members(archive* a) {
  std::vector<ArchiveMember> members;
  members.reserve(4096);
  // A fresh budget for each listing, so the limits count members of this archive only.
  ArchiveBudget budget;
  for (;;) {
    auto member = next_admitted_member(a, budget);
    // The first unreadable or refused header ends the listing; no partial list comes back.
    if (!member) return std::unexpected(std::move(member.error()));
    if (!*member) return members;
    // The directory flag is read here because `entry` is only valid until the next header is read.
    members.push_back(ArchiveMember{std::move((*member)->path), (*member)->declared_size,
                                    archive_entry_filetype((*member)->entry) == AE_IFDIR});
  }
}

}  // namespace

bool is_supported_archive(const fs::path& path) {
  const std::string name = ascii_lower(path.filename().string());
  const std::string_view ext = extension_of(name);
  if (ext == "zip" || ext == "tar" || ext == "tgz") return true;
  if (ext != "gz") return false;
  // `ext` is "gz" only after a dot, so dropping 3 bytes removes ".gz": "backup.tar.gz" leaves
  // "backup.tar", which passes, while "notes.gz" leaves "notes", which does not.
  const std::string_view stem = std::string_view(name).substr(0, name.size() - 3);
  return extension_of(stem) == "tar";
}

ArchiveFormat archive_format_for(const fs::path& path) {
  const std::string ext = ascii_lower(extension_of(path.filename().string()));
  if (ext == "zip") return ArchiveFormat::Zip;
  // A plain ".gz" name also maps to TarGzip, and every other extension falls to Tar.
  if (ext == "gz" || ext == "tgz") return ArchiveFormat::TarGzip;
  return ArchiveFormat::Tar;
}

// Walks up one component at a time, collecting what lies below. For "/d/a.zip/x/y.txt", the first
// step gives inner "y.txt" at "/d/a.zip/x", and the second gives inner "x/y.txt" at "/d/a.zip",
// which is returned if it is a regular file. The walk stops at the root, where parent equals
// current, or at an empty parent for relative paths.
std::optional<ArchiveLocation> archive_containing(const fs::path& path) {
  fs::path inner;
  fs::path current = path;
  for (;;) {
    fs::path parent = current.parent_path();
    if (parent.empty() || parent == current) return std::nullopt;
    inner = inner.empty() ? current.filename() : current.filename() / inner;
    current = std::move(parent);
    if (!is_supported_archive(current)) continue;
    struct stat st {};
    // A directory named like an archive is passed over and the walk continues upward; stat follows
    // symbolic links.
    if (::stat(current.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return ArchiveLocation{current, inner};
    }
  }
}

std::optional<ArchiveLocation> archive_view_location(const fs::path& path) {
  if (is_supported_archive(path)) {
    struct stat st {};
    // The path itself is the archive, so the view starts at its root with an empty inner path.
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return ArchiveLocation{path, {}};
  }
  return archive_containing(path);
}

std::expected<void, std::string> ArchiveBudget::admit(std::uint64_t declared_size) {
  if (members_ >= kMaxArchiveMembers) return std::unexpected(std::string(kArchiveTooManyEntries));
  // This check comes first so that `total_ + declared_size` below cannot wrap past UINT64_MAX.
  if (declared_size > UINT64_MAX - total_) {
    return std::unexpected(std::string(kArchiveSizeOverflow));
  }
  if (total_ + declared_size > kMaxArchiveExpandedBytes) {
    return std::unexpected(std::string(kArchiveBeyondLimit));
  }
  // The counters move only once every check has passed, so a refused member leaves the budget as
  // it was.
  ++members_;
  total_ += declared_size;
  return {};
}

std::expected<fs::path, std::string> sanitize_member_name(std::string_view stored) {
  if (stored.starts_with('/')) return std::unexpected(std::string(kArchiveEntryEscapes));
  fs::path out;
  while (!stored.empty()) {
    const auto slash = stored.find('/');
    const std::string_view part = stored.substr(0, slash);
    stored = slash == std::string_view::npos ? std::string_view() : stored.substr(slash + 1);
    // Only '/' separates parts: "./a//b/" becomes "a/b", while "./" or "" ends empty and is
    // refused below.
    if (part.empty() || part == ".") continue;
    // Any "..", even one that would stay inside such as "a/../b", refuses the whole name.
    if (part == "..") return std::unexpected(std::string(kArchiveEntryEscapes));
    out /= fs::path(part);
  }
  if (out.empty()) return std::unexpected(std::string(kArchiveEntryEmpty));
  return out;
}

std::expected<std::vector<ArchiveMember>, std::string> list_archive_members(
    const fs::path& archive_path) {
  // The scope is declared before the reader, so the reader is freed first and all reading happens
  // while names are UTF-8.
  const Utf8NameScope utf8_names;
  auto reader = open_archive_reader(archive_path);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return read_members(reader->get());
}

std::expected<std::vector<ArchiveMember>, std::string> list_archive_members_in_memory(
    std::span<const std::byte> bytes, ArchiveFormat format) {
  const Utf8NameScope utf8_names;
  auto reader = open_archive_reader(bytes, format);
  if (!reader) return std::unexpected(std::move(reader.error()));
  return read_members(reader->get());
}

std::vector<ArchiveMember> members_in_folder(const std::vector<ArchiveMember>& members,
                                             const fs::path& inner) {
  std::vector<fs::path> folder;
  // Empty and "." parts from a trailing slash or "./" are dropped, so "a/" and "a" name the same
  // folder.
  for (const auto& part : inner) {
    if (!part.empty() && part != ".") folder.push_back(part);
  }
  std::vector<ArchiveMember> out;
  // Index in `out` of each child folder already shown, by name.
  std::unordered_map<std::string, std::size_t> folders;
  for (const auto& member : members) {
    auto it = member.path.begin();
    bool inside = true;
    for (const auto& part : folder) {
      if (it == member.path.end() || *it != part) {
        inside = false;
        break;
      }
      ++it;
    }
    // Members outside the folder are skipped, and so is the folder's own entry, where nothing
    // follows its prefix.
    if (!inside || it == member.path.end()) continue;
    const fs::path child = *it;
    const bool direct = std::next(it) == member.path.end();
    // Files are not recorded in `folders`, so two files with the same name both appear.
    if (direct && !member.is_dir) {
      out.push_back(member);
      continue;
    }
    // Rows keep the order in which each child first appears. For inner "a" with members
    // "a/c/d.txt" then the folder "a/c", the first adds an implied row "a/c" of size 0, and the
    // second replaces it in place.
    const auto [seen, inserted] = folders.try_emplace(child.string(), out.size());
    if (inserted && direct) {
      out.push_back(member);
    } else if (inserted) {
      fs::path implied;
      for (auto part = member.path.begin(); part != std::next(it); ++part)
        implied /= *part;
      out.push_back(ArchiveMember{std::move(implied), 0, true});
    } else if (direct) {
      out[seen->second] = member;  // the archive's own entry replaces the implied one
    }
  }
  return out;
}

}  // namespace files::model
