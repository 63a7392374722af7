// Where the share service of an item is: the control attribute of the workspace root that
// holds the item, taken only when it names an absolute path.

#include "sharing/share_control.h"

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace files::sharing {
namespace {

class ShareControlTest : public ::testing::Test {
 protected:
  // Sets or replaces the attribute on the root itself; `lsetxattr` does not follow a symbolic
  // link. A failure stops the test with the root's path.
  void publish(const std::filesystem::path& root, std::string_view value) {
    ASSERT_EQ(::lsetxattr(root.c_str(), "user.vask.share-control", value.data(), value.size(), 0),
              0)
        << root;
  }
  files::testing::TempFolder folder;
  std::filesystem::path outer = folder.folder("outer");
  std::filesystem::path inner = folder.folder("outer/inner");
  std::filesystem::path other = folder.folder("other");
};

TEST_F(ShareControlTest, TheFirstRootThatHoldsTheItemNamesTheSocket) {
  publish(outer, "/run/outer.sock");
  publish(inner, "/run/inner.sock");
  // Roots are tried in list order, and the first that holds the item wins, even when a later root
  // is nearer.
  const std::vector<std::filesystem::path> roots = {inner, outer};
  EXPECT_EQ(read_share_control(roots, inner / "a.txt"), "/run/inner.sock");
  EXPECT_EQ(read_share_control(roots, outer / "b.txt"), "/run/outer.sock");
  EXPECT_EQ(read_share_control(roots, outer), "/run/outer.sock") << "the root itself";
  EXPECT_EQ(read_share_control(roots, other / "c.txt"), std::nullopt) << "outside every root";
  // The check follows whole path components, so a sibling whose name only starts with "outer" is
  // outside the root.
  EXPECT_EQ(read_share_control(roots, folder.path() / "outerwear.txt"), std::nullopt)
      << "a name that merely starts like a root";
  const std::vector<std::filesystem::path> reversed = {outer, inner};
  // With the outer root listed first, it wins for the inner item as well.
  EXPECT_EQ(read_share_control(reversed, inner / "a.txt"), "/run/outer.sock");
}

TEST_F(ShareControlTest, OnlyAnAbsolutePathOfUtf8IsTaken) {
  struct Case {
    std::string value;
    bool taken;
  };
  // A value is taken only when it is non-empty, starts with "/", is valid UTF-8 and contains no
  // NUL byte. A long value is still taken.
  const Case cases[] = {
      {"/run/vask/share.sock", true},
      {"/", true},
      {"run/share.sock", false},
      {"", false},
      {"/run/\xff.sock", false},
      {std::string("/run/a\0b.sock", 13), false},
      {"/" + std::string(4'000, 's'), true},
  };
  const std::vector<std::filesystem::path> roots = {outer};
  // Checked before the first `publish`, when the root has no attribute at all.
  EXPECT_EQ(read_share_control(roots, outer / "x"), std::nullopt) << "no attribute";
  for (const Case& c : cases) {
    // Each case overwrites the value of the one before, so the cases do not depend on each other.
    publish(outer, c.value);
    const auto socket = read_share_control(roots, outer / "x");
    EXPECT_EQ(socket.has_value(), c.taken) << c.value.size() << " bytes: " << c.value.substr(0, 20);
    if (c.taken && socket) {
      EXPECT_EQ(socket->native(), c.value);
    }
  }
}

}  // namespace
}  // namespace files::sharing
