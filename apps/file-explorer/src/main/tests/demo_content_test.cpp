/*
 * Checks the demonstration content generator. The DemoContent fixture builds each demo folder
 * inside a temporary directory, and the test reads it back with the same readers the application
 * uses: extended attributes through the model, archives through libarchive, thumbnails through the
 * image decoder. It then compares names, timestamps and metadata. Three helpers do the reading:
 * the whole of a file, one extended attribute, and the stored member order of a ZIP. Tests without
 * the fixture call the picture and one-page PDF builders directly and check the decoded sizes and
 * the PDF's cross-reference offsets.
 */
#include "main/demo_content.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "history/conflict_resolution.h"
#include "main/demo_files.h"
#include "model/collab_state.h"
#include "sharing/share_control.h"
#include "temp_folder.h"
#include "vask_ui/canvas.h"

namespace files::demo {
namespace {

namespace fs = std::filesystem;

/// 12 June 2024, 11:00 UTC: the date every demonstration item carries.
constexpr time_t kDemoTime = 1718190000;

class DemoContent : public ::testing::Test {
 protected:
  // Builds the demonstration inside the fixture's temporary folder. A failure is recorded as a
  // non-fatal expectation with the error text, and an empty path is returned so that later checks
  // fail rather than crash.
  fs::path create(DemoFolder folder) {
    auto made = create_demo(folder, dir_);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
    return made.value_or(fs::path());
  }
  files::testing::TempFolder folder_;
  // Initialised from folder_, which is declared first and so constructed first; reversing the two
  // declarations would read the path of an object not yet built.
  fs::path dir_ = folder_.path();
};

// Reads the raw bytes in binary mode. A file that cannot be opened gives an empty string, which
// callers then catch with their size assertions.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads one attribute without following a symlink, into a 64 KiB buffer. Any failure, such as a
// missing attribute or a value too large for the buffer, returns an empty string, so callers
// either assert it is non-empty or print it as context.
std::string attribute(const fs::path& path, const char* name) {
  std::string value(65536, '\0');
  ssize_t n = ::lgetxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return {};
  // Trims the buffer to the byte count the call reported.
  value.resize(static_cast<std::size_t>(n));
  return value;
}

/// The member names of an archive in the order they are stored.
std::vector<std::string> archive_members(const fs::path& path) {
  std::vector<std::string> names;
  archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  // Only ZIP support is enabled. If the file cannot be opened, the list comes back empty and then
  // fails the comparison with the expected members.
  if (archive_read_open_filename(a, path.c_str(), 10240) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    // Stops at the end or at the first header that cannot be read, so a damaged archive shows up
    // as a shorter list.
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK)
      names.emplace_back(archive_entry_pathname(entry));
  }
  // Runs on both paths, including a failed open.
  archive_read_free(a);
  return names;
}

TEST_F(DemoContent, EachFolderHoldsItsFilesAndIsMadeAfresh) {
  struct Case {
    DemoFolder folder;
    std::vector<std::string> files;
  };
  // Names with a slash are checked inside the subfolder the demo makes.
  const std::vector<Case> cases = {
      {DemoFolder::Sync,
       {"Design brief.md", "meeting-notes.txt", "Q3 budget.ods", "architecture.pdf",
        "launch-video.mp4", "dataset.parquet"}},
      {DemoFolder::Thumbnails,
       {"Camera Roll/sunset.png", "Camera Roll/harbour.jpg", "Camera Roll/forest-path.png",
        "Camera Roll/bloom.jpg", "Camera Roll/study.png", "Field guide.pdf",
        "The Lantern-Keeper.epub", "shared-assets"}},
      {DemoFolder::ThumbnailsFs,
       {"Sunset over bay.png", "Studio.jpg", "render_loop.cpp", "README.md", "Voice memo.wav",
        "Campaign letter.odt", "Budget.ods", "settings.json", "Display Sans.ttf"}},
      {DemoFolder::History, {"Launch brief.md"}},
      {DemoFolder::Sharing, {"Launch plan.txt", "Budget 2025.ods", "Team notes.md"}},
  };
  for (const Case& c : cases) {
    fs::path folder = create(c.folder);
    EXPECT_EQ(folder, dir_ / demo_folder_name(c.folder));
    for (const std::string& name : c.files) {
      struct stat st {};
      // lstat examines the entry itself, so for a symlink the link's own timestamp is compared,
      // not its target's.
      ASSERT_EQ(::lstat((folder / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mtime, kDemoTime) << name << ": every run shows the same date";
    }
    // A stray file from an earlier run disappears when the demonstration is made again.
    std::ofstream(folder / "left over.txt") << "x";
    // The second build of the same folder must remove what the first run did not create.
    create(c.folder);
    EXPECT_FALSE(fs::exists(folder / "left over.txt")) << demo_folder_name(c.folder);
  }
}

TEST_F(DemoContent, ArchiveHoldsTheFiveMembersAndReplacesAnOlderFile) {
  // Something that is not an archive already sits at the archive's name. The member listing below
  // only matches if the demo replaced it.
  std::ofstream(dir_ / "vask-files-archive-demo.zip") << "not an archive";
  fs::path zip = create(DemoFolder::Archive);
  struct stat st {};
  ASSERT_EQ(::lstat(zip.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kDemoTime);
  std::vector<std::string> expected = {"Photos/Coast/IMG_2048.jpg", "Photos/Coast/IMG_2051.jpg",
                                       "Documents/Itinerary.pdf", "Documents/Packing list.txt",
                                       "Read me.txt"};
  // Compared as a vector, so the stored order matters as well as the names.
  EXPECT_EQ(archive_members(zip), expected);
}

TEST_F(DemoContent, SyncValuesReadBackThroughTheModel) {
  fs::path folder = create(DemoFolder::Sync);
  std::map<model::SyncState, int> seen;
  for (const auto& item : fs::directory_iterator(folder)) {
    auto state = model::read_sync_state(item.path());
    ASSERT_TRUE(state.has_value()) << item.path();
    // Counts entries per state. A size of 3 means three distinct states occur among the six files.
    ++seen[*state];
    auto collab =
        model::read_collab_state(item.path(), model::InWorkspace::Yes, model::ItemKind::File);
    // The combined collaboration reader must agree with the direct sync reader for every entry.
    EXPECT_EQ(collab.sync, state);
  }
  EXPECT_EQ(seen.size(), 3u) << "every sync state appears";
}

TEST_F(DemoContent, SyncNotesAreInConflictAndOfferTheirResolutions) {
  fs::path notes = create(DemoFolder::Sync) / kConflictDemoFile;
  auto collab = model::read_collab_state(notes, model::InWorkspace::Yes, model::ItemKind::File);
  ASSERT_TRUE(collab.history.has_value()) << attribute(notes, model::kHistoryAttribute);
  ASSERT_TRUE(collab.content_hash.has_value());
  EXPECT_TRUE(model::has_open_conflict(collab));
  // The file's content is exactly one side of the conflict, so the menu offers to keep it or
  // to take the other side.
  auto offers = history::conflict_offers(*collab.history, *collab.content_hash);
  // Exactly one open conflict is offered, and the file's current content is the first head.
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].conflict.to_string(), kConflictDemoId);
  EXPECT_EQ(offers[0].current.to_string(), collab.history->heads.front());
  ASSERT_EQ(offers[0].others.size(), 1u);
  // The single alternative is the other head, the last one in the list.
  EXPECT_EQ(offers[0].others[0].id.to_string(), collab.history->heads.back());
}

TEST_F(DemoContent, SharingValuesReadBackThroughTheModel) {
  const fs::path folder = create(DemoFolder::Sharing);
  const std::vector<fs::path> roots = {folder};
  // The demo folder is the only root, so the share control is found at that root.
  EXPECT_TRUE(sharing::read_share_control(roots, folder / kSharingDemoFile))
      << "the demonstration's root names its share service";
  struct Case {
    const char* name;
    std::size_t grants;
    std::size_t active;
  };
  // The launch plan has three grants, two of them active; the budget has one grant, and it is
  // active.
  for (const Case& c : {Case{"Launch plan.txt", 3, 2}, Case{"Budget 2025.ods", 1, 1}}) {
    auto collab =
        model::read_collab_state(folder / c.name, model::InWorkspace::Yes, model::ItemKind::File);
    ASSERT_TRUE(collab.share.has_value()) << c.name;
    ASSERT_TRUE(collab.record_id.has_value()) << c.name;
    EXPECT_EQ(collab.share->grants.size(), c.grants) << c.name;
    EXPECT_EQ(model::active_grant_count(*collab.share), c.active) << c.name;
  }
  auto plan = model::read_collab_state(folder / kSharingDemoFile, model::InWorkspace::Yes,
                                       model::ItemKind::File);
  EXPECT_TRUE(model::has_open_conflict(plan));
  // The second grant has been redeemed 3 times out of a limit of 10.
  EXPECT_EQ(plan.share->grants[1].redemptions, 3u);
  EXPECT_EQ(plan.share->grants[1].max_redemptions, 10u);
  // The people the sharing scenarios offer, and the user among them.
  const auto people = sharing_demo_people();
  ASSERT_EQ(people.persons.size(), 3u);
  // The first person listed is the demo's own user.
  EXPECT_EQ(people.persons[0].root_key, sharing_demo_user());
  // std::get throws if the first grant's subject is not a person, which fails the test.
  const auto grace = std::get<collab_types::ShareSubjectPerson>(plan.share->grants[0].subject);
  ASSERT_NE(identity::find_person(people, grace.person), nullptr);
  EXPECT_EQ(identity::find_person(people, grace.person)->display_name, "Grace Hopper");
}

TEST_F(DemoContent, HistoryProjectionPassesTheStrictReader) {
  fs::path file = create(DemoFolder::History) / kHistoryDemoFile;
  auto history = model::read_history(file);
  ASSERT_TRUE(history.has_value()) << attribute(file, model::kHistoryAttribute);
  EXPECT_EQ(history->record_id, kHistoryDemoRecordId);
  EXPECT_TRUE(history->conflicts.empty());
  // The strict reader must find every version listed, not a partial projection.
  EXPECT_EQ(history->total_versions, history->versions.size());
  ASSERT_FALSE(history->versions.empty());
  using Kind = collab_types::FileProvenance::Kind;
  EXPECT_EQ(history->versions.front().provenance.kind, Kind::Create);
  EXPECT_EQ(history->versions.back().provenance.kind, Kind::Edit);
  ASSERT_EQ(history->heads.size(), 1u);
  // The single head is the newest version, the edit.
  EXPECT_EQ(history->heads.front(), history->versions.back().id);
}

TEST_F(DemoContent, EmbeddedThumbnailsAreImages) {
  fs::path folder = create(DemoFolder::ThumbnailsFs);
  for (const char* name : {"Sunset over bay.png", "Studio.jpg"}) {
    std::string thumb = attribute(folder / name, "user.vask.thumb");
    ASSERT_FALSE(thumb.empty()) << name;
    auto image =
        vask_ui::Image::decode({reinterpret_cast<const std::uint8_t*>(thumb.data()), thumb.size()});
    ASSERT_TRUE(image.has_value()) << name;
    // Both embedded thumbnails decode to 96 by 72, whatever size the picture itself has.
    EXPECT_EQ(image->width(), 96);
    EXPECT_EQ(image->height(), 72);
  }
}

TEST(DemoPictures, DecodeAtTheRequestedSizeInBothFormats) {
  for (auto format : {PictureFormat::Png, PictureFormat::Jpeg}) {
    for (auto scene : {Scene::Sunset, Scene::Harbour, Scene::Forest, Scene::Bloom, Scene::Study,
                       Scene::Coast, Scene::Cover}) {
      auto bytes = picture(scene, 120, 80, format);
      ASSERT_TRUE(bytes.has_value()) << bytes.error();
      auto image = vask_ui::Image::decode(*bytes);
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width(), 120);
      EXPECT_EQ(image->height(), 80);
    }
  }
  // A zero width yields an error instead of an empty image.
  EXPECT_FALSE(picture(Scene::Sunset, 0, 10, PictureFormat::Png).has_value());
}

TEST(DemoPdf, CrossReferenceTablePointsAtEveryObject) {
  // The parentheses in the title and the backslash in the second line test the escaping of PDF
  // string literals.
  std::string pdf = one_page_pdf("A (title)", {"first line", "back\\slash"});
  ASSERT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  ASSERT_TRUE(pdf.ends_with("%%EOF\n"));
  std::smatch m;
  // The number after startxref is the byte offset of the xref keyword.
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
  std::size_t xref = std::stoul(m[1]);
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  std::istringstream table(pdf.substr(xref + 5));
  std::size_t first = 0, count = 0;
  // The subsection header "0 7" covers objects 0 through 6.
  table >> first >> count;
  ASSERT_EQ(first, 0u);
  ASSERT_EQ(count, 7u);
  table.ignore(1);
  std::string line;
  std::getline(table, line);
  // Entry 0 is the head of the free list, as every PDF cross-reference table requires.
  EXPECT_EQ(line, "0000000000 65535 f ");
  for (std::size_t object = 1; object < count; ++object) {
    std::getline(table, line);
    // Each entry is a 10-digit offset, a space, a 5-digit generation number, a space, n or f, and
    // a two-byte end of line. getline strips the final newline, which leaves 19 characters.
    ASSERT_EQ(line.size(), 19u) << "entries are 20 bytes with their line break";
    std::size_t offset = std::stoul(line.substr(0, 10));
    std::string header = std::to_string(object) + " 0 obj\n";
    // Each offset must land exactly on that object's "N 0 obj" line.
    EXPECT_EQ(pdf.compare(offset, header.size(), header), 0) << "object " << object;
  }
  EXPECT_NE(pdf.find("/MediaBox [0 0 300 400]"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseFont /Helvetica"), std::string::npos);
  EXPECT_NE(pdf.find("(A \\(title\\))"), std::string::npos) << "parentheses are escaped";
  // The stream's declared length is the exact number of bytes between its keywords.
  ASSERT_TRUE(std::regex_search(pdf, m, std::regex("/Length (\\d+) >>\nstream\n")));
  // start is the first byte after "stream" and its newline.
  std::size_t start = static_cast<std::size_t>(m.position(0) + m.length(0));
  // Skipping exactly Length bytes must reach "endstream". A Length that is one byte off in either
  // direction fails this check.
  EXPECT_EQ(pdf.compare(start + std::stoul(m[1]), 9, "endstream"), 0);
}

TEST_F(DemoContent, EpubStartsWithTheStoredMimetype) {
  fs::path epub = create(DemoFolder::Thumbnails) / "The Lantern-Keeper.epub";
  std::string bytes = read_all(epub);
  ASSERT_GT(bytes.size(), 30u);
  // Reads a little-endian 16-bit field at the given byte offset, as ZIP headers store them.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  // The first local file header, read field by field as a sniffing reader does.
  ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
  // Offset 8 of a local file header holds the compression method, and 0 means stored.
  EXPECT_EQ(u16(8), 0u) << "compression method: stored";
  // Offset 26 holds the file name length, which is 8 for "mimetype".
  ASSERT_EQ(u16(26), 8u);
  EXPECT_EQ(bytes.compare(30, 8, "mimetype"), 0);
  // The content begins after the 30-byte fixed header, the 8-byte name and the extra field, whose
  // length is at offset 28. With no extra field, it begins at byte 38.
  EXPECT_EQ(bytes.compare(30 + 8 + u16(28), 20, "application/epub+zip"), 0);
  std::vector<std::string> expected = {"mimetype", "META-INF/container.xml", "OEBPS/content.opf",
                                       "OEBPS/ch1.xhtml", "OEBPS/cover.png"};
  EXPECT_EQ(archive_members(epub), expected);
}

}  // namespace
}  // namespace files::demo
