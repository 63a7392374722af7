/*
 * Checks the conversion between local paths and file URIs, and the two list formats built on it: a
 * plain URI list with CR LF line ends, and a "copy" or "cut" header followed by URIs.
 * path_from_file_uri is tested on URIs it must accept and on URIs it must refuse, with the exact
 * error texts. file_uri is tested by round trips of awkward paths. Parsed lists give a
 * ForeignFiles of paths, a count of skipped entries and a cut flag, which drop_missing then prunes
 * against the real file system.
 */
#include "fileops/uri_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "fileops/file_uri.h"
#include "test_folder.h"

namespace files::fileops {
namespace {

namespace fs = std::filesystem;
using files::testing::TempFolder;
using testing::write_file;

// Returns this machine's host name, so that a URI naming it counts as local; passing the size
// minus one keeps the zero-filled last byte as a terminator even if the name is truncated.
std::string this_host() {
  std::array<char, 256> name{};
  EXPECT_EQ(::gethostname(name.data(), name.size() - 1), 0);
  return name.data();
}

// The host may be empty, "localhost" in any letter case, or this host, the scheme is matched
// without regard to case, and "file:/x" with no authority is also accepted.
TEST(FileUri, NamesTheBytesOfALocalPath) {
  struct Case {
    std::string uri;
    std::string path;
  };
  const Case cases[] = {
      {"file:///tmp/a%20b", "/tmp/a b"},
      {"FILE://localhost/tmp/x", "/tmp/x"},
      {"file://LocalHost/tmp/x", "/tmp/x"},
      {"file://" + this_host() + "/tmp/x", "/tmp/x"},
      {"file:/tmp/x", "/tmp/x"},
      {"file:///", "/"},
      // Escapes are bytes: a name need not be UTF-8; "?" has no special meaning in a file URI.
      {"file:///tmp/%C3%BC%ff", "/tmp/\xc3\xbc\xff"},
      {"file:///tmp/%3f%23%25?x", "/tmp/?#%?x"},
      {"file:///tmp/Überblick", "/tmp/Überblick"},
  };
  for (const auto& c : cases) {
    auto path = path_from_file_uri(c.uri);
    ASSERT_TRUE(path.has_value()) << c.uri << ": " << path.error();
    EXPECT_EQ(path->native(), c.path) << c.uri;
  }
}

// Each refused URI must give exactly this message; an escaped "/" is refused in either hex case,
// and a host with no path counts as not absolute.
TEST(FileUri, RefusesWhatNamesNoLocalFile) {
  struct Case {
    std::string uri;
    std::string error;
  };
  const Case cases[] = {
      {"https://example.com/a", "not a file URI: https://example.com/a"},
      {"/tmp/a", "not a file URI: /tmp/a"},
      {"file://example.invalid/tmp/x", "not a file on this computer: file://example.invalid/tmp/x"},
      {"file:///tmp/a%2Fb", "file URI escapes a NUL or \"/\" byte: file:///tmp/a%2Fb"},
      {"file:///tmp/a%2f", "file URI escapes a NUL or \"/\" byte: file:///tmp/a%2f"},
      {"file:///tmp/a%00", "file URI escapes a NUL or \"/\" byte: file:///tmp/a%00"},
      {"file:///tmp/a%4", "broken escape in file URI: file:///tmp/a%4"},
      {"file:///tmp/a%zz", "broken escape in file URI: file:///tmp/a%zz"},
      {"file:///tmp/a#b", "not a file URI (it has a fragment): file:///tmp/a#b"},
      {"file:tmp/a", "not an absolute file URI: file:tmp/a"},
      {"file://localhost", "not an absolute file URI: file://localhost"},
  };
  for (const auto& c : cases) {
    auto path = path_from_file_uri(c.uri);
    ASSERT_FALSE(path.has_value()) << c.uri;
    EXPECT_EQ(path.error(), c.error);
  }
}

const std::vector<fs::path> kAwkwardPaths = {
    "/tmp/plain.txt",
    "/tmp/a b/c d",
    "/tmp/Überblick",
    "/tmp/\xff\xfe raw",
    "/tmp/100% #1?.txt",
    "/tmp/semi;colon&",
    "/",
    "/tmp/line\nbreak",
};

// Each URI must start with an empty authority, hold only ASCII with no blank, line break, "#" or
// "?", and decode back to the same bytes; the last check pins the escaping of a blank, a non-ASCII
// letter and "%".
TEST(UriList, EveryPathComesBackFromItsUri) {
  for (const fs::path& path : kAwkwardPaths) {
    const std::string uri = file_uri(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    // Nothing in a URI may be a blank, a line break or a byte above ASCII.
    EXPECT_EQ(uri.find_first_of(" \r\n#?"), std::string::npos) << uri;
    for (const char c : uri)
      EXPECT_LT(static_cast<unsigned char>(c), 0x80) << uri;
    auto back = path_from_file_uri(uri);
    ASSERT_TRUE(back) << uri << ": " << back.error();
    EXPECT_EQ(back->native(), path.native());
  }
  EXPECT_EQ(file_uri("/tmp/a b/Ü%"), "file:///tmp/a%20b/%C3%9C%25");
}

// Only the URI list ends its last entry with a break; the copied-files text joins with LF and
// stops at its last URI, so an empty list is the header alone.
TEST(UriList, ListsForTheClipboardAndDrags) {
  const std::vector<fs::path> paths = {"/tmp/a", "/tmp/b c"};
  EXPECT_EQ(uri_list_text(paths), "file:///tmp/a\r\nfile:///tmp/b%20c\r\n");
  EXPECT_EQ(uri_list_text({}), "");
  EXPECT_EQ(gnome_copied_files_text(paths, false), "copy\nfile:///tmp/a\nfile:///tmp/b%20c");
  EXPECT_EQ(gnome_copied_files_text(paths, true), "cut\nfile:///tmp/a\nfile:///tmp/b%20c");
  EXPECT_EQ(gnome_copied_files_text({}, true), "cut");
  // What one side writes the other side reads back.
  EXPECT_EQ(parse_uri_list(uri_list_text(kAwkwardPaths)).paths, kAwkwardPaths);
  auto cut = parse_gnome_copied_files(gnome_copied_files_text(kAwkwardPaths, true));
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, (ForeignFiles{kAwkwardPaths, 0, true}));
}

struct ListCase {
  std::string text;
  std::vector<fs::path> paths;
  std::size_t skipped;
};
const ListCase kUriLists[] = {
    {"", {}, 0},
    {"file:///tmp/a\n", {"/tmp/a"}, 0},
    // Lines end in CR LF, LF or nothing; comments and blank lines are not entries.
    {"# from a browser\r\nfile:///tmp/a\r\n\r\nfile:///tmp/b", {"/tmp/a", "/tmp/b"}, 0},
    {"file://localhost/tmp/a%20b\r\n", {"/tmp/a b"}, 0},
    // Links of the web, other computers and broken entries are counted, never guessed at.
    {"https://example.com/x.png\r\nfile:///tmp/a\r\n", {"/tmp/a"}, 1},
    {"file://example.invalid/tmp/a\nfile:///tmp/%zz\nfile:///tmp/a%2Fb\n/tmp/plain\n", {}, 4},
    {"  file:///tmp/indented  \n", {"/tmp/indented"}, 0},
};

TEST(UriList, ReadsWhatOtherApplicationsWrite) {
  for (const ListCase& c : kUriLists) {
    ForeignFiles files = parse_uri_list(c.text);
    EXPECT_EQ(files.paths, c.paths) << c.text;
    EXPECT_EQ(files.skipped, c.skipped) << c.text;
    EXPECT_FALSE(files.cut);
  }
}

struct CopiedCase {
  std::string text;
  std::optional<ForeignFiles> files;
};
// Unlike in a plain URI list, a commented line here counts as skipped (2 here); nullopt marks text
// rejected as a whole: an unknown header, no header, or empty text.
const CopiedCase kCopiedFiles[] = {
    {"copy\nfile:///tmp/a\nfile:///tmp/b", ForeignFiles{{"/tmp/a", "/tmp/b"}, 0, false}},
    {"cut\r\nfile:///tmp/a\r\n", ForeignFiles{{"/tmp/a"}, 0, true}},
    {"cut", ForeignFiles{{}, 0, true}},
    {"copy\n#file:///tmp/a\nsftp://host/tmp/b\n", ForeignFiles{{}, 2, false}},
    {"move\nfile:///tmp/a", std::nullopt},
    {"file:///tmp/a", std::nullopt},
    {"", std::nullopt},
};

TEST(UriList, ReadsCopiedOrCutFiles) {
  for (const CopiedCase& c : kCopiedFiles)
    EXPECT_EQ(parse_gnome_copied_files(c.text), c.files) << c.text;
}

// The skip count starts at 1 and becomes 2 once the missing file is dropped; the dangling link is
// kept, so the check looks at the link itself, not its target.
TEST(UriList, MissingItemsAreSkipped) {
  TempFolder dir;
  write_file(dir / "here.txt", "x");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  ForeignFiles files{{dir / "here.txt", dir / "gone.txt", dir / "dangling"}, 1, true};
  drop_missing(files);
  EXPECT_EQ(files, (ForeignFiles{{dir / "here.txt", dir / "dangling"}, 2, true}));
}

}  // namespace
}  // namespace files::fileops
