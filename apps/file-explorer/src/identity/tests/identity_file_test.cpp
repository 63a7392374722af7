// The identity file as the window keeps it: read once, read again at every re-check, parsed
// again only when its content changed, and measured against the clock every time.

#include "identity/identity_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "identity_documents.h"
#include "temp_folder.h"

namespace files::identity {
namespace {

using namespace vask_user_identity::testing;

// A fixed clock reading in nanoseconds, the unit that expires_at_ns uses; each test passes it, or
// a small offset from it, as the present time.
constexpr std::uint64_t kNow = 1'800'000'000'000'000'000;

class IdentityFileTest : public ::testing::Test {
 protected:
  // The temporary stream truncates the file and is closed at the end of the statement, so the
  // whole text is on disk before the next reload.
  void write(const std::string& text) { std::ofstream(path, std::ios::trunc) << text; }
  void write(const json& doc) { write(doc.dump()); }
  /// Sets the file's modification time to a fixed second.
  void set_modified(std::int64_t seconds) {
    // The first entry is the access time and the second the modification time; flag 0 follows a
    // symbolic link to its target.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  // Declared before path because members are initialised in declaration order, and path is built
  // from folder.path().
  files::testing::TempFolder folder;
  std::filesystem::path path = folder.path() / "trusted-identities.json";
};

// reload returns true when the file appears and again when it disappears, while a missing file is
// never counted as a parse.
TEST_F(IdentityFileTest, AMissingFileMeansNobodyIsKnown) {
  IdentityFile file(path, kNow);
  EXPECT_TRUE(file.directory().persons.empty());
  EXPECT_EQ(file.parse_count(), 0u);
  write(document(2, {human_v2("Ada", {{.label = "laptop"}})}));
  EXPECT_TRUE(file.reload(kNow)) << "the file appeared";
  EXPECT_EQ(file.directory().persons.size(), 1u);
  std::filesystem::remove(path);
  EXPECT_TRUE(file.reload(kNow)) << "the file went away";
  EXPECT_TRUE(file.directory().persons.empty());
}

TEST_F(IdentityFileTest, TheBoundIsCheckedBeforeReading) {
  const std::string text = document(1, {human_v1("Grace")}).dump();
  // The newlines pad the text to exactly 131072 bytes, which is still accepted; the second write
  // is one byte longer and is turned away.
  write(text + std::string(131'072 - text.size(), '\n'));
  ASSERT_EQ(std::filesystem::file_size(path), 131'072u);
  IdentityFile file(path, kNow);
  EXPECT_EQ(file.directory().persons.size(), 1u);
  write(text + std::string(131'073 - text.size(), '\n'));
  EXPECT_TRUE(file.reload(kNow));
  EXPECT_TRUE(file.directory().persons.empty());
  EXPECT_EQ(file.parse_count(), 1u) << "the oversized file was never parsed";
}

TEST_F(IdentityFileTest, AnUnchangedFileIsNotParsedAgain) {
  json doc = document(2, {human_v2("Ada", {{.label = "laptop"}})});
  write(doc);
  set_modified(1'000);
  IdentityFile file(path, kNow);
  ASSERT_EQ(file.parse_count(), 1u);
  // A later clock with an unchanged file reports no change and does not parse.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(file.reload(kNow + i));
  EXPECT_EQ(file.parse_count(), 1u);

  // Same size and the same modification time, other bytes: the digest tells.
  doc["humans"][0]["display_name"] = "Bea";
  write(doc);
  set_modified(1'000);
  ASSERT_EQ(std::filesystem::file_size(path), doc.dump().size());
  EXPECT_TRUE(file.reload(kNow));
  EXPECT_EQ(file.parse_count(), 2u);
  EXPECT_EQ(file.directory().persons.at(0).display_name, "Bea");
  // Only the time changed: parsed again, and the same directory is no change.
  set_modified(2'000);
  EXPECT_FALSE(file.reload(kNow));
  EXPECT_EQ(file.parse_count(), 3u);
}

TEST_F(IdentityFileTest, ACertificateRunsOutAtTheFirstReloadAfterItsExpiry) {
  write(document(
      2, {human_v2("Ada", {{.label = "laptop", .expires_at_ns = kNow + 10}, {.label = "phone"}})}));
  IdentityFile file(path, kNow);
  ASSERT_EQ(file.directory().persons.at(0).devices.size(), 2u);
  // At kNow + 9 the laptop is still valid; at kNow + 10, when the clock equals expires_at_ns, it
  // is dropped without parsing again.
  EXPECT_FALSE(file.reload(kNow + 9));
  EXPECT_TRUE(file.reload(kNow + 10));
  EXPECT_EQ(device_labels(file.directory().persons.at(0)), std::vector<std::string>{"phone"});
  EXPECT_EQ(file.parse_count(), 1u);
}

TEST_F(IdentityFileTest, AnUntrustedDocumentReplacesTheDirectoryWithTheEmptyOne) {
  write(document(1, {human_v1("Grace")}));
  IdentityFile file(path, kNow);
  ASSERT_EQ(file.directory().persons.size(), 1u);
  // Malformed JSON, an array instead of an object, and a human entry that is a number; a valid
  // document is restored after each one, so every case starts from a full directory.
  for (const std::string broken : {"{", "[]", R"({"schema_version": 1, "humans": [1]})"}) {
    write(broken);
    file.reload(kNow);
    EXPECT_TRUE(file.directory().persons.empty()) << broken;
    write(document(1, {human_v1("Grace")}));
    EXPECT_TRUE(file.reload(kNow));
  }
  std::filesystem::remove(path);
  // A folder at the file's path is read as having no trusted document.
  std::filesystem::create_directory(path);
  EXPECT_TRUE(file.reload(kNow)) << "a folder where the file should be";
  EXPECT_TRUE(file.directory().persons.empty());
}

TEST(FixedIdentities, AreNeverReloaded) {
  IdentityDirectory given;
  given.persons.push_back({"Ada", {}, key_of("person Ada")});
  // fixed() starts from the given directory and has no file behind it.
  IdentityFile file = IdentityFile::fixed(given);
  EXPECT_FALSE(file.reload(kNow));
  EXPECT_EQ(file.directory(), given);
}

}  // namespace
}  // namespace files::identity
