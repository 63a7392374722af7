/*
 * Tests host services: ProgramOpener runs an external opener or starts a program in a folder, and
 * returns the opener's own error text on failure. host::install swaps the HostServices that
 * host::current returns, and RegionMap keeps only the regions reported since the last begin_frame.
 * The OpenerScripts fixture writes small shell scripts into a temporary folder that the opener
 * runs in place of a desktop opener. The last test checks the gesture interval, file drags and the
 * manual UI clock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "temp_folder.h"
#include "vask_ui/clock.h"
#include "vask_ui/dnd.h"
#include "vask_ui/gesture.h"
#include "vask_ui/host.h"
#include "vask_ui/regions.h"

namespace vask_ui {
namespace {

/// A folder of small opener scripts that stand in for xdg-open.
class OpenerScripts : public ::testing::Test {
 protected:
  // Writes an sh script with the given body and returns its path; mode 0755 lets the opener
  // execute it.
  std::string script(const std::string& name, const std::string& body) {
    auto path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
  }
  files::testing::TempFolder folder_;
  // Declared after folder_, so folder_ is constructed first and its path is valid here.
  std::filesystem::path dir_ = folder_.path();
};

// The script writes "$#|$1". "1|..." shows the path with spaces and quotes arrived as exactly one
// argument, unchanged.
TEST_F(OpenerScripts, HandsThePathToTheOpenerAsOneArgument) {
  auto log = dir_ / "args";
  host::ProgramOpener opener(script("ok", "printf '%s|%s' \"$#\" \"$1\" > '" + log.string() + "'"));
  ASSERT_TRUE(opener.open_path("/tmp/a folder/it's \"here\".txt").has_value());
  std::ifstream in(log);
  std::string seen((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(seen, "1|/tmp/a folder/it's \"here\".txt");
}

// The opener's stderr text becomes the error without echo's trailing newline. An opener that
// prints nothing gets a message naming its exit status instead.
TEST_F(OpenerScripts, ReportsTheOpenersOwnMessage) {
  host::ProgramOpener opener(
      script("missing", "echo 'xdg-open: file '\\''/nope'\\'' does not exist' >&2; exit 2"));
  auto result = opener.open_uri("/nope");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "xdg-open: file '/nope' does not exist");

  host::ProgramOpener silent(script("silent", "exit 4"));
  auto quiet = silent.open_uri("/x");
  ASSERT_FALSE(quiet.has_value());
  EXPECT_NE(quiet.error().find("status 4"), std::string::npos);
}

// The script sleeps 2 s but the opener waits only 100 ms; still running at that point counts as
// success.
TEST_F(OpenerScripts, AnOpenerThatKeepsRunningCountsAsSuccess) {
  host::ProgramOpener opener(script("slow", "sleep 2"), std::chrono::milliseconds(100));
  EXPECT_TRUE(opener.open_uri("https://example.org/").has_value());
}

// A path that is not UTF-8 is refused with its own message, and a URI such as "--help" or an empty
// one is refused too.
TEST_F(OpenerScripts, RefusesWhatTheOpenerCannotTakeSafely) {
  host::ProgramOpener opener(script("ok", "exit 0"));
  std::string not_utf8 = "/tmp/caf\xE9.txt";
  auto bad = opener.open_path(not_utf8);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "the desktop opener takes UTF-8 paths");
  EXPECT_FALSE(opener.open_uri("--help").has_value());
  EXPECT_FALSE(opener.open_uri("").has_value());
}

TEST(HostOpener, AMissingOpenerIsAnError) {
  host::ProgramOpener opener("/nonexistent/xdg-open");
  auto result = opener.open_uri("/tmp");
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("could not start /nonexistent/xdg-open"), std::string::npos);
}

// start_in_folder returns once the program is started without waiting for it, hence the poll of up
// to 200 x 10 ms. A missing program and a missing folder both report strerror(ENOENT).
TEST_F(OpenerScripts, StartsAProgramInAFolder) {
  auto seen = dir_ / "seen";
  std::filesystem::create_directory(dir_ / "work place");
  auto program = script("term", "pwd > '" + seen.string() + "'");
  host::ProgramOpener host;
  ASSERT_TRUE(host.start_in_folder(program, dir_ / "work place").has_value());
  // The program runs on by itself; give it a moment to write where it started.
  std::string where;
  for (int i = 0; i < 200 && where.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    std::getline(in, where);
  }
  EXPECT_EQ(where, (dir_ / "work place").string());

  auto missing = host.start_in_folder("/nonexistent/terminal", dir_);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::strerror(ENOENT));
  auto gone = host.start_in_folder(program, dir_ / "gone");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), std::strerror(ENOENT));
}

// Recorder overrides only open_uri, yet open_path reached it with the path unchanged. Installing
// nullptr makes current() return something other than the recorder.
TEST(HostOpener, InstalledServicesReplaceTheDefault) {
  struct Recorder final : host::HostServices {
    std::vector<std::string> opened;
    std::expected<void, std::string> open_uri(std::string_view uri) override {
      opened.emplace_back(uri);
      return {};
    }
  } recorder;
  host::install(&recorder);
  EXPECT_TRUE(host::current().open_path("/srv/file.txt").has_value());
  host::install(nullptr);
  EXPECT_EQ(recorder.opened, std::vector<std::string>{"/srv/file.txt"});
  EXPECT_NE(&host::current(), &recorder);
}

// begin_frame drops the previous frame's regions. file_row_id("notes.txt") is found under
// "file_row:notes.txt", and an empty name matches nothing.
TEST(Regions, AFrameReplacesThePreviousFramesRegions) {
  RegionMap map;
  map.begin_frame();
  map.report(regions::file_row_id("notes.txt"), Rect{10, 20, 110, 54});
  map.report(regions::file_row_id("old.txt"), Rect{10, 60, 110, 94});
  EXPECT_EQ(map.find("file_row:notes.txt"), (Rect{10, 20, 110, 54}));
  map.begin_frame();
  map.report(regions::file_row_id("notes.txt"), Rect{10, 0, 110, 34});
  EXPECT_EQ(map.find("file_row:notes.txt"), (Rect{10, 0, 110, 34}));
  // Scrolled out of view: no longer drawn, so no region.
  EXPECT_FALSE(map.find("file_row:old.txt").has_value());
  EXPECT_FALSE(map.find("file_row:").has_value());
}

// While a ManualClock exists, ui_clock::now moves only by advance, so the difference is exactly 3
// s. After it goes, now() reads a time past the epoch. start_file_drag returns false for this path
// list in the test.
TEST(Services, GestureIntervalDragAndClock) {
  auto interval = gesture::multi_click_interval();
  EXPECT_GE(interval.count(), 100);
  EXPECT_LE(interval.count(), 2000);
  std::vector<std::filesystem::path> paths{"/tmp/a"};
  EXPECT_FALSE(dnd::start_file_drag(paths));
  {
    ui_clock::ManualClock clock;
    auto start = ui_clock::now();
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(ui_clock::now() - start, std::chrono::seconds(3));
  }
  auto a = ui_clock::now();
  EXPECT_GT(a.time_since_epoch().count(), 0);
}

}  // namespace
}  // namespace vask_ui
