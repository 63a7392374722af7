/*
 * Tests the archive model: which file names count as archives, how a path inside an archive splits
 * into the archive file and a member path, how members are listed and their names sanitised, the
 * member-count and expanded-size limits, and how archive folders appear in folder listings.
 * Fixtures are written with libarchive's writer, or by hand as GNU tar headers over a sparse file
 * when a member must declare a huge size. Tests that need files write them into a TempFolder.
 */
#include "model/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/archive_handle.h"
#include "model/folder_listing.h"
#include "model_test_support.h"
#include "scoped_locale.h"
#include "temp_folder.h"

namespace files::model {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using testing::write_file;

// Hardlink is written as a regular-file entry that carries a hardlink target; the listing tests
// expect both link kinds to be left out.
enum class Kind { File, Folder, Symlink, Hardlink };

// One entry to write: data is used only for File members, and target only for the two link kinds.
struct Member {
  std::string name;
  Kind kind = Kind::File;
  std::string data;
  std::string target;  ///< for links
};

// Writes a real archive with libarchive's writer, in the format its name asks for, with the
// names as UTF-8 whatever the locale the test runs under.
void write_archive(const fs::path& path, const std::vector<Member>& members) {
  const Utf8NameScope utf8_names;
  archive* a = archive_write_new();
  // The format follows the name the test picks; anything that is not Zip becomes restricted pax
  // tar, with a gzip filter added for TarGzip.
  const ArchiveFormat format = archive_format_for(path);
  if (format == ArchiveFormat::Zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    if (format == ArchiveFormat::TarGzip) archive_write_add_filter_gzip(a);
  }
  // A failing ASSERT here returns only from this helper; the calling test keeps running on
  // whatever was written.
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
  // One entry object serves every member; archive_entry_clear wipes the previous member's fields,
  // so a size or link target cannot carry over to the next header.
  archive_entry* e = archive_entry_new();
  for (const auto& m : members) {
    archive_entry_clear(e);
    archive_entry_set_pathname(e, m.name.c_str());
    // A fixed mtime makes the archive identical for identical members.
    archive_entry_set_mtime(e, 1700000000, 0);
    switch (m.kind) {
      case Kind::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // The declared size must equal the bytes written after the header.
        archive_entry_set_size(e, static_cast<la_int64_t>(m.data.size()));
        break;
      case Kind::Folder:
        archive_entry_set_filetype(e, AE_IFDIR);
        archive_entry_set_perm(e, 0755);
        break;
      case Kind::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_perm(e, 0777);
        archive_entry_set_symlink(e, m.target.c_str());
        break;
      case Kind::Hardlink:
        // A hard link gets no size and no data: the data step below runs only for File members.
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_hardlink(e, m.target.c_str());
        break;
    }
    ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK) << m.name << ": " << archive_error_string(a);
    // Folders, links and empty files are header-only entries.
    if (m.kind == Kind::File && !m.data.empty()) {
      ASSERT_EQ(archive_write_data(a, m.data.data(), m.data.size()),
                static_cast<la_ssize_t>(m.data.size()));
    }
  }
  archive_entry_free(e);
  // Closing flushes the gzip filter and the archive trailer, so write errors that surface only
  // then are still checked.
  ASSERT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

// A GNU tar whose members declare any size: the size field is written in base-256 and the
// data is left as a hole, so a 16 GiB member costs a few blocks of disk.
void write_sparse_tar(const fs::path& path,
                      const std::vector<std::pair<std::string, std::uint64_t>>& members) {
  // O_TRUNC matters because the same path is written again on each loop round.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  std::uint64_t offset = 0;
  for (const auto& [name, size] : members) {
    // One 512-byte header, zeroed so every unused field and the name's terminator are NUL.
    char h[512] = {};
    // The name field is 100 bytes; at most 99 are copied so it stays NUL-terminated.
    std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 99));
    std::memcpy(h + 100, "0000644", 7);
    std::memcpy(h + 108, "0000000", 7);
    std::memcpy(h + 116, "0000000", 7);
    // Setting the high bit of the size field's first byte (offset 124) selects base-256; the loop
    // then writes the size big-endian into bytes 128 to 135, so size 1 sets only h[135] to 1.
    h[124] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i)
      h[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    std::memcpy(h + 136, "14500000000", 11);
    // Typeflag '0' marks a regular file.
    h[156] = '0';
    std::memcpy(h + 257, "ustar  ", 8);  // GNU magic and version
    // The tar checksum is the sum of all 512 bytes taken with its own eight bytes as spaces;
    // snprintf then writes six octal digits and a NUL, leaving the eighth byte a space.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h)
      sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    // pwrite at an offset never touches the data region, which is what keeps the file sparse.
    ASSERT_EQ(::pwrite(fd, h, sizeof h, static_cast<off_t>(offset)), 512);
    // The next header follows the data rounded up to 512 bytes: size 1 gives 512 + 512 = 1024,
    // size 0 gives just 512.
    offset += 512 + (size + 511) / 512 * 512;
  }
  // Two zero blocks end the archive; everything between headers stays a hole.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(offset + 1024)), 0);
  ::close(fd);
}

// Folders get a trailing "/", so one expected list tells folders from files.
std::vector<std::string> paths_of(const std::vector<ArchiveMember>& members) {
  std::vector<std::string> out;
  for (const auto& m : members)
    out.push_back(m.path.string() + (m.is_dir ? "/" : ""));
  return out;
}

using Paths = std::vector<std::string>;

// Support and format are checked separately because archive_format_for answers even for
// unsupported names: "notes.gz" maps to TarGzip and ".zip" to Tar, yet neither is supported, nor
// is a bare "tar.gz". Upper-case extensions are accepted.
TEST(ArchiveNamesTest, SupportedNamesAndFormats) {
  struct Case {
    const char* name;
    bool supported;
    ArchiveFormat format;
  };
  for (const Case& c : std::vector<Case>{
           {"BACKUP.ZIP", true, ArchiveFormat::Zip},
           {"notes.gz", false, ArchiveFormat::TarGzip},
           {"photos.tar.gz", true, ArchiveFormat::TarGzip},
           {"PHOTOS.TAR.GZ", true, ArchiveFormat::TarGzip},
           {"data.tgz", true, ArchiveFormat::TarGzip},
           {"plain.tar", true, ArchiveFormat::Tar},
           {"tar.gz", false, ArchiveFormat::TarGzip},
           {".zip", false, ArchiveFormat::Tar},
           {"a.tar.bz2", false, ArchiveFormat::Tar},
           {"zip", false, ArchiveFormat::Tar},
       }) {
    EXPECT_EQ(is_supported_archive(fs::path("/home/u") / c.name), c.supported) << c.name;
    EXPECT_EQ(archive_format_for(c.name), c.format) << c.name;
  }
}

// Only an existing archive file, reached directly or through a symlink, splits a path; the archive
// path itself, a folder with an archive name, an unsupported ".gz", a missing file and "/" all
// give none.
TEST(ArchiveContainingTest, WalksUpToTheNearestArchiveFile) {
  TempFolder dir;
  write_file(dir / "a.zip", "not read here");
  fs::create_symlink(dir / "a.zip", dir / "link.zip");
  fs::create_directory(dir / "folder.zip");
  write_file(dir / "notes.gz");

  EXPECT_EQ(archive_containing(dir / "a.zip/docs/x.txt"),
            (ArchiveLocation{dir / "a.zip", "docs/x.txt"}));
  EXPECT_EQ(archive_containing(dir / "a.zip/docs"), (ArchiveLocation{dir / "a.zip", "docs"}));
  EXPECT_EQ(archive_containing(dir / "link.zip/x"), (ArchiveLocation{dir / "link.zip", "x"}));
  EXPECT_EQ(archive_containing(dir / "a.zip"), std::nullopt);
  EXPECT_EQ(archive_containing(dir / "folder.zip/x"), std::nullopt);
  EXPECT_EQ(archive_containing(dir / "notes.gz/x"), std::nullopt);
  EXPECT_EQ(archive_containing(dir / "missing.zip/x"), std::nullopt);
  EXPECT_EQ(archive_containing("/"), std::nullopt);
  // The folder view also opens the archive file itself, as its top-level folder.
  EXPECT_EQ(archive_view_location(dir / "a.zip"), (ArchiveLocation{dir / "a.zip", ""}));
  // A plain folder is not an archive view.
  EXPECT_EQ(archive_view_location(dir.path()), std::nullopt);
}

// The same members in four formats must list identically: the symlink is dropped, "./a/./b.txt"
// becomes "a/b.txt", the UTF-8 name survives, and order follows the write order.
TEST(ArchiveMembersTest, ListsEveryFormatSkippingLinks) {
  TempFolder dir;
  const std::vector<Member> members = {
      {"docs/", Kind::Folder},
      {"docs/x.txt", Kind::File, "hello"},
      {"./a/./b.txt", Kind::File, "b"},
      {"link", Kind::Symlink, "", "docs/x.txt"},
      {"caf\xc3\xa9.txt", Kind::File, "123"},
  };
  for (const char* name : {"one.zip", "two.tar", "three.tar.gz", "four.TGZ"}) {
    write_archive(dir / name, members);
    const auto listed = list_archive_members(dir / name);
    ASSERT_TRUE(listed.has_value()) << name << ": " << listed.error();
    EXPECT_EQ(paths_of(*listed), (Paths{"docs/", "docs/x.txt", "a/b.txt", "caf\xc3\xa9.txt"}))
        << name;
    // Indices 1 and 3 are x.txt (5 bytes) and the UTF-8 file (3 bytes); the dropped link shifts
    // the café file from 4 to 3.
    EXPECT_EQ((*listed)[1].size, 5u) << name;
    EXPECT_EQ((*listed)[3].size, 3u) << name;
  }
  // A tar hard link is left out, so only its target f.txt is listed.
  write_archive(dir / "hard.tar",
                {{"f.txt", Kind::File, "x"}, {"hard", Kind::Hardlink, "", "f.txt"}});
  const auto hard = list_archive_members(dir / "hard.tar");
  ASSERT_TRUE(hard.has_value());
  EXPECT_EQ(paths_of(*hard), (Paths{"f.txt"}));
}

// One bad name among good members fails the whole listing with that name's error, in both zip and
// tar.
TEST(ArchiveMembersTest, HostileNamesFailTheWholeListing) {
  TempFolder dir;
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"../evil", "archive entry escapes its destination"},
           {"docs/../../evil", "archive entry escapes its destination"},
           {"/etc/passwd", "archive entry escapes its destination"},
           {"./", "empty archive entry"},
           {".", "empty archive entry"},
       }) {
    for (const char* archive : {"x.zip", "x.tar"}) {
      write_archive(dir / archive, {{"fine.txt", Kind::File, "ok"}, {c.name, Kind::File, "x"}});
      const auto listed = list_archive_members(dir / archive);
      ASSERT_FALSE(listed.has_value()) << c.name << " in " << archive;
      EXPECT_EQ(listed.error(), c.error) << c.name << " in " << archive;
    }
  }
}

TEST(ArchiveMembersTest, SanitisingRebuildsPlainComponents) {
  EXPECT_EQ(sanitize_member_name("./a/./b.txt"), fs::path("a/b.txt"));
  EXPECT_EQ(sanitize_member_name("a//b/"), fs::path("a/b"));
  // Dots inside a component are kept; only a whole ".." component escapes, so "a/.." is rejected
  // even though it resolves inside the archive.
  EXPECT_EQ(sanitize_member_name("a..b/..c"), fs::path("a..b/..c"));
  EXPECT_EQ(sanitize_member_name(""), std::unexpected(std::string(kArchiveEntryEmpty)));
  EXPECT_EQ(sanitize_member_name("a/.."), std::unexpected(std::string(kArchiveEntryEscapes)));
}

// Exactly 100000 counted members are accepted; the next one fails the listing.
TEST(ArchiveMembersTest, AtMostOneHundredThousandMembers) {
  TempFolder dir;
  std::vector<Member> members;
  for (int i = 0; i < 100000; ++i)
    members.push_back({"m" + std::to_string(i)});
  write_archive(dir / "full.tar.gz", members);
  const auto full = list_archive_members(dir / "full.tar.gz");
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(full->size(), 100000u);

  // Links do not count towards the limit.
  members.push_back({"link", Kind::Symlink, "", "m0"});
  write_archive(dir / "links.tar.gz", members);
  EXPECT_TRUE(list_archive_members(dir / "links.tar.gz").has_value());

  // The symlink added above is not counted, so this is the 100001st counted member.
  members.push_back({"one-more"});
  write_archive(dir / "over.tar.gz", members);
  const auto over = list_archive_members(dir / "over.tar.gz");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error(), "archive has too many entries");
}

// The limit is 17179869184 bytes (16 GiB) over the sum of declared sizes: the exact limit passes,
// a + b summing to it passes, and a zero-size member costs nothing; one byte over, alone or as a
// sum, fails.
TEST(ArchiveMembersTest, DeclaredSizesAtMostSixteenGibibytes) {
  TempFolder dir;
  constexpr std::uint64_t kGiB16 = 17179869184;
  write_sparse_tar(dir / "exact.tar", {{"big", kGiB16}});
  const auto exact = list_archive_members(dir / "exact.tar");
  ASSERT_TRUE(exact.has_value()) << exact.error();
  ASSERT_EQ(exact->size(), 1u);
  EXPECT_EQ((*exact)[0].size, kGiB16);

  write_sparse_tar(dir / "sum.tar", {{"a", kGiB16 - 1}, {"b", 1}, {"empty", 0}});
  EXPECT_TRUE(list_archive_members(dir / "sum.tar").has_value());

  for (const auto& members : std::vector<std::vector<std::pair<std::string, std::uint64_t>>>{
           {{"big", kGiB16 + 1}}, {{"a", kGiB16 - 1}, {"b", 2}}}) {
    write_sparse_tar(dir / "over.tar", members);
    const auto over = list_archive_members(dir / "over.tar");
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "archive expands beyond the safety limit");
  }
}

TEST(ArchiveBudgetTest, OverflowIsCaughtBeforeTheLimit) {
  ArchiveBudget budget;
  // The whole limit fits in a single admit.
  ASSERT_TRUE(budget.admit(kMaxArchiveExpandedBytes).has_value());
  // UINT64_MAX added to the running total would wrap, so it is reported as overflow, not as the
  // limit.
  EXPECT_EQ(budget.admit(UINT64_MAX).error(), "archive size overflow");
  EXPECT_EQ(budget.admit(1).error(), "archive expands beyond the safety limit");
  // Zero still fits at the limit.
  EXPECT_TRUE(budget.admit(0).has_value());
  // Only the two admits that succeeded are counted.
  EXPECT_EQ(budget.members(), 2u);
}

TEST(ArchiveMembersTest, Utf8NamesAreReadWhateverTheProcessLocale) {
  TempFolder dir;
  // The literal is split so "\x9f" does not swallow the following 'e', which is itself a hex
  // digit.
  const std::string folder =
      "gr\xc3\xbc\xc3\x9f"
      "e";
  const std::string file = folder + "/\xe2\x9c\x93 caf\xc3\xa9.txt";
  for (const char* name : {"names.zip", "names.tar.gz"}) {
    write_archive(dir / name, {{folder + "/", Kind::Folder}, {file, Kind::File, "x"}});
  }
  // As under LANG=C, LANG unset or POSIX: names must not depend on the process locale.
  files::testing::ScopedLocale c_locale("C");
  for (const char* name : {"names.zip", "names.tar.gz"}) {
    const auto listed = list_archive_members(dir / name);
    ASSERT_TRUE(listed.has_value()) << name << ": " << listed.error();
    EXPECT_EQ(paths_of(*listed), (Paths{folder + "/", file})) << name;
  }
}

// Four inputs that cannot be read: bytes that are not a zip, a .tar.gz that is not a valid gzip
// stream, a real .tar.gz cut to half its size, and a missing file; each must fail with some text.
TEST(ArchiveMembersTest, UnreadableArchivesFailWithTheReadersText) {
  TempFolder dir;
  write_file(dir / "junk.zip", std::string(4096, 'j'));
  write_file(dir / "junk.tar.gz", "\x1f\x8b not really gzip");
  write_archive(dir / "good.tar.gz", {{"a.txt", Kind::File, std::string(100000, 'a')}});
  const auto size = fs::file_size(dir / "good.tar.gz");
  fs::resize_file(dir / "good.tar.gz", size / 2);
  for (const char* name : {"junk.zip", "junk.tar.gz", "good.tar.gz", "absent.zip"}) {
    const auto listed = list_archive_members(dir / name);
    ASSERT_FALSE(listed.has_value()) << name;
    EXPECT_FALSE(listed.error().empty()) << name;
  }
}

// A member below the folder shows its first component under the folder as a folder, once, even
// where an explicit entry exists ("docs" is both explicit and implied by docs/x.txt); order
// follows first appearance, the folder argument is normalised ("./docs/" equals "docs"), and a
// file or missing folder gives an empty list.
TEST(ArchiveFolderTest, ImpliedFoldersAreShownOnce) {
  const std::vector<ArchiveMember> members = {{"docs/x.txt", 5, false},
                                              {"top.txt", 1, false},
                                              {"docs", 0, true},
                                              {"docs/sub/y.txt", 2, false},
                                              {"other/deep/z", 3, false}};
  EXPECT_EQ(paths_of(members_in_folder(members, "")), (Paths{"docs/", "top.txt", "other/"}));
  EXPECT_EQ(paths_of(members_in_folder(members, "docs")), (Paths{"docs/x.txt", "docs/sub/"}));
  EXPECT_EQ(paths_of(members_in_folder(members, "./docs/")), (Paths{"docs/x.txt", "docs/sub/"}));
  EXPECT_EQ(paths_of(members_in_folder(members, "other")), (Paths{"other/deep/"}));
  EXPECT_TRUE(members_in_folder(members, "top.txt").empty());
  EXPECT_TRUE(members_in_folder(members, "missing").empty());
}

// Listing inside an archive must never consult the workspace callback; folders come first, the
// MIME type comes from the extension whatever its case, no modification time is known, and hidden
// members are shown only with show_hidden.
TEST(ArchiveFolderTest, LoadFolderEntriesShowsArchiveFolders) {
  TempFolder dir;
  write_archive(dir / "a.tgz", {{"docs/x.txt", Kind::File, "hello"},
                                {"docs/sub/", Kind::Folder},
                                {"top.TXT", Kind::File, "1"},
                                {".hidden", Kind::File, ""}});
  auto never_asked = [](const fs::path& p) {
    ADD_FAILURE() << "workspace flag asked for " << p;
    // The return value only satisfies the signature; ADD_FAILURE already marks the call.
    return InWorkspace::Yes;
  };
  const ListingView shown{.show_hidden = true};
  const auto top = load_folder_entries(dir / "a.tgz", never_asked, shown);
  ASSERT_TRUE(top.has_value()) << top.error();
  ASSERT_EQ(top->size(), 3u);
  EXPECT_EQ((*top)[0].name, "docs");
  EXPECT_EQ((*top)[0].path, dir / "a.tgz" / "docs");
  EXPECT_TRUE((*top)[0].is_dir);
  EXPECT_EQ((*top)[0].mime_type, "inode/directory");
  EXPECT_EQ((*top)[1].name, ".hidden");
  EXPECT_EQ((*top)[2].name, "top.TXT");
  EXPECT_EQ((*top)[2].mime_type, "text/plain");
  EXPECT_FALSE((*top)[2].modified.has_value());
  const auto without_hidden = load_folder_entries(dir / "a.tgz", never_asked, ListingView{});
  ASSERT_TRUE(without_hidden.has_value());
  EXPECT_EQ(without_hidden->size(), 2u);

  const auto docs = load_folder_entries(dir / "a.tgz" / "docs", never_asked, shown);
  ASSERT_TRUE(docs.has_value());
  ASSERT_EQ(docs->size(), 2u);
  EXPECT_EQ((*docs)[0].name, "sub");
  EXPECT_EQ((*docs)[1].path, dir / "a.tgz" / "docs" / "x.txt");
  EXPECT_EQ((*docs)[1].size, 5u);
  EXPECT_FALSE((*docs)[1].record_id.has_value());

  // A path inside a broken archive fails the listing with some text.
  write_file(dir / "bad.zip", "not a zip");
  const auto bad = load_folder_entries(dir / "bad.zip" / "x", never_asked, shown);
  ASSERT_FALSE(bad.has_value());
  EXPECT_FALSE(bad.error().empty());
}

}  // namespace
}  // namespace files::model
