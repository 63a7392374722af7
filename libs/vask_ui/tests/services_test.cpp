/*
 * Tests sysdirs::UserDirs, which reads a user-dirs file against a given home, and the user-home
 * override read from VASK_USER_HOME. It also tests the state document opened by
 * open_state_document, which always comes with an actor id. An actor is created once and read back
 * on later opens, replaced when the file cannot be parsed, and kept in memory even when its folder
 * cannot be made; a failed save reports the code, the OS error and the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "scoped_env.h"
#include "temp_folder.h"
#include "vask_ui/persist.h"
#include "vask_ui/sysdirs.h"

namespace vask_ui {
namespace {

using files::testing::ScopedEnv;
using files::testing::TempFolder;

// $HOME expands to the given home, and a later line for the same key wins (Documents ends at
// Docs). Escaped quotes are kept, and an unquoted value is ignored. Desktop and Music both resolve
// to the home itself, so only three content places remain.
TEST(UserDirs, ReadsTheUserDirsFile) {
  TempFolder dir;
  auto file = dir.path() / "user-dirs.dirs";
  std::ofstream(file) << "# written by xdg-user-dirs-update\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                         "XDG_DOWNLOAD_DIR=\"/data/downloads\"\n"
                         "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                         "XDG_MUSIC_DIR=\"$HOME\"\n"
                         "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
                         "XDG_VIDEOS_DIR=unquoted\n"
                         "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  auto dirs = sysdirs::UserDirs::from_file(file, "/home/ada");
  EXPECT_EQ(dirs.get(sysdirs::UserDirKind::Documents), std::filesystem::path("/home/ada/Docs"));
  EXPECT_EQ(dirs.get(sysdirs::UserDirKind::Downloads), std::filesystem::path("/data/downloads"));
  EXPECT_EQ(dirs.get(sysdirs::UserDirKind::Pictures),
            std::filesystem::path("/home/ada/My \"Pics\""));
  EXPECT_FALSE(dirs.get(sysdirs::UserDirKind::Videos).has_value());
  // A trailing slash on the queried path still matches the stored folder.
  EXPECT_EQ(dirs.classify("/data/downloads/"), sysdirs::UserDirKind::Downloads);
  // A folder set to the home itself is switched off, never a place.
  EXPECT_FALSE(dirs.classify("/home/ada").has_value());
  auto places = dirs.content_places();
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].first, sysdirs::UserDirKind::Documents);
  EXPECT_EQ(places[1].first, sysdirs::UserDirKind::Downloads);
  EXPECT_EQ(places[2].first, sysdirs::UserDirKind::Pictures);
}

// ScopedEnv sets the variable only for its block; a relative value is ignored rather than used.
TEST(UserDirs, HomeOverrideMustBeAbsolute) {
  {
    ScopedEnv home("VASK_USER_HOME", "/srv/home");
    EXPECT_EQ(sysdirs::user_home_override(), std::filesystem::path("/srv/home"));
  }
  {
    ScopedEnv home("VASK_USER_HOME", "relative");
    EXPECT_FALSE(sysdirs::user_home_override().has_value());
  }
}

// The "state" folder does not exist yet. A second open seeing the same 16-byte actor shows the
// first open wrote it to disk.
TEST(StateDocument, CreatesAnActorOnceAndKeepsIt) {
  TempFolder dir;
  auto path = dir.path() / "state" / "state.json";
  auto first = open_state_document(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->actor().size(), 16u);
  EXPECT_EQ(first->actor_hex().size(), 32u);
  auto second = open_state_document(path);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->actor(), first->actor());

  // set_actor accepts a length other than 16; the five bytes read back as ten hex digits.
  second->set_actor({'f', 'i', 'l', 'e', 's'});
  ASSERT_TRUE(second->save().has_value());
  EXPECT_EQ(open_state_document(path)->actor_hex(), "66696c6573");
}

// A document whose folder cannot be made still opens with an actor for this run; saving it says
// which folder failed and why, as a value the log prints.
TEST(StateDocument, ASaveThatCannotMakeItsFolderSaysWhichAndWhy) {
  TempFolder dir;
  std::ofstream(dir.path() / "plain-file") << "x";
  // This folder path runs through a plain file, so it can never be created, and the OS reports
  // ENOTDIR.
  const auto folder = dir.path() / "plain-file" / "state";
  auto doc = open_state_document(folder / "state.json");
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->actor().size(), 16u);
  const auto saved = doc->save();
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().code, sys::ErrorCode::NotAFolder) << saved.error();
  EXPECT_EQ(saved.error().os_error, ENOTDIR);
  EXPECT_EQ(saved.error().subject, folder.string());
  // The failed save creates nothing at the folder's path.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Unparsable JSON does not fail the open; a new 16-byte actor is made instead.
TEST(StateDocument, ACorruptDocumentGetsAFreshActor) {
  TempFolder dir;
  auto path = dir.path() / "state.json";
  std::ofstream(path) << "{not json";
  auto doc = open_state_document(path);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->actor().size(), 16u);
}

}  // namespace
}  // namespace vask_ui
