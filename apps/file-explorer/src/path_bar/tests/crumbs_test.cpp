/*
 * Tests the breadcrumb trail in three steps. build_crumbs picks where a local trail starts (root,
 * home or the longest workspace root) and gives one crumb per folder below it, and
 * build_remote_crumbs starts at an account's label. layout_crumbs places the icon, crumbs,
 * separators and an ellipsis in a bar, and clickable_element_at hit-tests the placed elements.
 * Layout tests measure text with fixed_measure, so every expected x can be worked out by hand from
 * the character counts.
 */
#include "path_bar/crumbs.h"

#include <gtest/gtest.h>

namespace files::path_bar {
namespace {

using Paths = std::vector<std::filesystem::path>;
using vask_ui::icons::Icon;

// Keeps only the labels, in order, so a whole trail can be compared against one expected vector.
std::vector<std::string> labels(const std::vector<Crumb>& crumbs) {
  std::vector<std::string> out;
  for (const auto& c : crumbs)
    out.push_back(c.label);
  return out;
}

/// A folder, the home and roots it is seen with, and the crumbs that start its trail.
struct CrumbCase {
  const char* name;
  std::filesystem::path current;
  // nullopt stands for an unknown home, which makes the trail start at "/".
  std::optional<std::filesystem::path> home;
  // Workspace roots; the cases expect any root containing the folder to win over home.
  Paths roots;
  std::vector<std::string> labels;
  std::filesystem::path first_path;
  // What trail_icon is expected to report for the first crumb, given the same roots.
  Icon icon;
};
// Home with a trailing separator still matches, and /home/user2 is not inside /home/u because
// matching is by whole components. The longest matching root wins, and equal roots go to the later
// one. The root "/" has no last component, so it is labelled "Workspace". "." and a trailing
// separator add no crumb.
const CrumbCase kCrumbCases[] = {
    {"root alone", "/", "/home/u", {}, {"/"}, "/", Icon::Root},
    {"outside home", "/usr/share", "/home/u", {}, {"/", "usr", "share"}, "/", Icon::Root},
    {"home itself", "/home/u", "/home/u", {}, {"Home"}, "/home/u", Icon::Home},
    {"inside home",
     "/home/u/Documents/tax",
     "/home/u/",
     {},
     {"Home", "Documents", "tax"},
     "/home/u",
     Icon::Home},
    {"home unknown", "/home/u/a", std::nullopt, {}, {"/", "home", "u", "a"}, "/", Icon::Root},
    {"sibling of home is not inside it",
     "/home/user2",
     "/home/u",
     {},
     {"/", "home", "user2"},
     "/",
     Icon::Root},
    {"workspace wins over home",
     "/home/u/ws/a",
     "/home/u",
     {"/home/u/ws"},
     {"ws", "a"},
     "/home/u/ws",
     Icon::Workspace},
    {"nested roots: the longer wins",
     "/w/team/a/b",
     std::nullopt,
     {"/w/team", "/w"},
     {"team", "a", "b"},
     "/w/team",
     Icon::Workspace},
    {"nested roots in the other order",
     "/w/team/a",
     std::nullopt,
     {"/w", "/w/team/"},
     {"team", "a"},
     "/w/team",
     Icon::Workspace},
    {"equal length: the later root",
     "/mnt/ab/x",
     std::nullopt,
     {"/mnt/ab", "/mnt/ab/"},
     {"ab", "x"},
     "/mnt/ab",
     Icon::Workspace},
    {"root without a name",
     "/srv",
     std::nullopt,
     {"/"},
     {"Workspace", "srv"},
     "/",
     Icon::Workspace},
    {"trailing separator and dots",
     "/usr/./lib/",
     std::nullopt,
     {},
     {"/", "usr", "lib"},
     "/",
     Icon::Root},
};

TEST(BuildCrumbs, ChoosesTheStartAndOneCrumbPerFolder) {
  for (const CrumbCase& c : kCrumbCases) {
    SCOPED_TRACE(c.name);
    auto crumbs = build_crumbs(c.current, c.home, c.roots);
    EXPECT_EQ(labels(crumbs), c.labels);
    // Asserted, not expected, so front() is never called on an empty trail.
    ASSERT_FALSE(crumbs.empty());
    EXPECT_EQ(crumbs.front().path, c.first_path);
    EXPECT_EQ(trail_icon(crumbs.front(), c.roots), c.icon);
  }
  // Each crumb's path is the cumulative prefix up to its label: Documents opens /home/u/Documents.
  auto crumbs = build_crumbs("/home/u/Documents/tax", "/home/u", {});
  EXPECT_EQ(crumbs[2].path, std::filesystem::path("/home/u/Documents/tax"));
  EXPECT_EQ(crumbs[1].path, std::filesystem::path("/home/u/Documents"));
}

TEST(BuildRemoteCrumbs, TheAccountThenOneCrumbPerFolderBelowItsRoot) {
  struct Case {
    const char* folder;
    std::vector<std::string> labels;
    std::vector<std::string> paths;
  };
  // The account root's crumb has an empty path. Each later path joins the folders so far with "/"
  // and has no leading slash, and a trailing slash adds no crumb.
  const Case cases[] = {
      {"", {"Personal cloud"}, {""}},
      {"Photos", {"Personal cloud", "Photos"}, {"", "Photos"}},
      {"Photos/2024/", {"Personal cloud", "Photos", "2024"}, {"", "Photos", "Photos/2024"}},
      // Doubled or leading slashes name no folder of their own.
      {"/a//b", {"Personal cloud", "a", "b"}, {"", "a", "a/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto crumbs = build_remote_crumbs(
        {.account_id = "p1", .account_label = "Personal cloud", .folder = c.folder});
    EXPECT_EQ(labels(crumbs), c.labels);
    std::vector<std::string> paths;
    for (const Crumb& crumb : crumbs)
      paths.push_back(crumb.path.string());
    EXPECT_EQ(paths, c.paths);
  }
}

/// Every character is 10 units wide, so widths are easy to follow: "›" is 10 and its slot 22,
/// "…" is 10.
float fixed_measure(std::string_view text) {
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), one per code point, so the
  // three-byte "›" measures 10 like an ASCII letter.
  std::size_t chars = 0;
  for (unsigned char c : text)
    chars += (c & 0xC0) != 0x80;
  return 10.0f * static_cast<float>(chars);
}

// The first crumb always points at /home/u. Each later path is "/" joined with the names after the
// first, so {"Home", "a", "b"} gives /home/u, /a and /a/b; the layout tests read only labels and
// indices.
std::vector<Crumb> trail(std::initializer_list<const char*> names) {
  std::vector<Crumb> out;
  std::filesystem::path p = "/";
  for (const char* name : names) {
    if (!out.empty()) p /= name;
    out.push_back(Crumb{name, out.empty() ? std::filesystem::path("/home/u") : p});
  }
  return out;
}

/// The texts of the placed elements, "[i]" for the icon and a leading "›" for a separator.
std::vector<std::string> shown(const std::vector<CrumbItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) {
    if (item.kind == CrumbItem::Kind::Icon) {
      out.push_back("[i]");
    } else {
      // A separator belongs to the element after it, so it shows as that text's prefix.
      out.push_back((item.has_separator ? "›" : "") + item.text);
    }
  }
  return out;
}

TEST(LayoutCrumbs, PlacesAndElidesTheTrail) {
  struct Case {
    const char* name;
    std::vector<Crumb> crumbs;
    float width;
    std::vector<std::string> shown;
  };
  // The first crumb's text starts at x = 26; each further crumb needs 22 + its width.
  const Case cases[] = {
      {"root alone", trail({"/"}), 400, {"[i]", "/"}},
      {"fits", trail({"Home", "a", "b"}), 400, {"[i]", "Home", "›a", "›b"}},
      // Home ends at 66; a, bb, ccc, dddd need 32 + 42 + 52 + 62 = 188 → 254 > 212. The budget
      // after the ellipsis is 146 − 32 = 114: exactly dddd and ccc.
      {"long trail in a narrow bar",
       trail({"Home", "a", "bb", "ccc", "dddd"}),
       216,
       {"[i]", "Home", "›…", "›ccc", "›dddd"}},
      {"exactly two crumbs overflow without an ellipsis",
       trail({"Home", "averyveryverylongname"}),
       120,
       {"[i]", "Home", "›averyveryverylongname"}},
      {"the current folder stays even when it alone overflows",
       trail({"Home", "a", "averyveryverylongname"}),
       120,
       {"[i]", "Home", "›…", "›averyveryverylongname"}},
      // Exactly filling the bar is not an overflow: 66 + 32 + 42 = 140 = 144 − 4.
      {"exact fit", trail({"Home", "a", "bb"}), 144, {"[i]", "Home", "›a", "›bb"}},
      {"one unit short", trail({"Home", "a", "bb"}), 143, {"[i]", "Home", "›…", "›bb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bar is 34 high at the origin; only the width changes between cases.
    auto items = layout_crumbs(c.crumbs, {0, 0, c.width, 34}, fixed_measure);
    EXPECT_EQ(shown(items), c.shown);
  }
}

TEST(LayoutCrumbs, GeometryOfTheElements) {
  auto crumbs = trail({"Home", "a", "bb"});
  auto items = layout_crumbs(crumbs, {100, 10, 600, 44}, fixed_measure);
  ASSERT_EQ(items.size(), 4u);
  // The icon is 16 square, 2 in from the bar's left edge and centred vertically: 10 + (34 − 16) /
  // 2 = 19.
  EXPECT_EQ(items[0].rect, (vask_ui::Rect{102, 19, 118, 35}));
  EXPECT_FALSE(items[0].crumb.has_value());
  // The text starts 26 in (100 + 26), Home is 4 × 10 = 40 wide, and its 13-high box is centred: 10
  // + (34 − 13) / 2 = 20.5.
  EXPECT_EQ(items[1].rect, (vask_ui::Rect{126, 20.5f, 166, 33.5f}));
  EXPECT_EQ(items[1].crumb, 0u);
  EXPECT_FALSE(items[1].is_current);
  // The 22-unit separator slot comes before the next crumb's text: 166 + 22 = 188.
  EXPECT_EQ(items[2].rect.x0, 166 + 22);
  EXPECT_TRUE(items[2].has_separator);
  EXPECT_TRUE(items[3].is_current);
  EXPECT_EQ(items[3].crumb, 2u);

  auto elided =
      layout_crumbs(trail({"Home", "a", "bb", "ccc", "dddd"}), {0, 0, 216, 34}, fixed_measure);
  EXPECT_FALSE(elided[2].crumb.has_value()) << "the ellipsis opens nothing";
  // The ellipsis takes a slot but no crumb index, so ccc keeps its index 3 from the full trail.
  EXPECT_EQ(elided[3].crumb, 3u);
  // An empty trail places nothing, not even the icon.
  EXPECT_TRUE(layout_crumbs({}, {0, 0, 200, 34}, fixed_measure).empty());

  auto root = layout_crumbs(trail({"/"}), {0, 0, 200, 34}, fixed_measure);
  EXPECT_TRUE(root[1].is_current);
  // A lone root crumb is the current one and has nothing before it to separate.
  EXPECT_FALSE(root[1].has_separator);
}

TEST(LayoutCrumbs, OnlyAncestorsAreClickableWithThreeUnitsOfSlack) {
  auto items = layout_crumbs(trail({"Home", "a", "bb"}), {0, 0, 400, 34}, fixed_measure);
  const vask_ui::Rect bounds{0, 0, 400, 34};
  // Home spans 26..66, "a" spans 88..98, "bb" (current) 120..140.
  struct Case {
    vask_ui::Point p;
    std::optional<std::size_t> element;
  };
  // The expected values are item indices. 23 and 69 are Home's edges widened by 3, so 22.9 misses;
  // 85 and 101 do the same for "a". The current crumb at 130 and the icon at 8 give nothing.
  // Vertically, y = 0 hits while y = 34, the bottom edge, misses.
  for (const Case& c :
       {Case{{23, 17}, 1}, Case{{22.9f, 17}, std::nullopt}, Case{{69, 17}, 1}, Case{{85, 17}, 2},
        Case{{101, 17}, 2}, Case{{130, 17}, std::nullopt}, Case{{8, 17}, std::nullopt},
        Case{{30, 34}, std::nullopt}, Case{{30, 0}, 1}}) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    EXPECT_EQ(clickable_element_at(items, bounds, c.p), c.element);
  }
}

}  // namespace
}  // namespace files::path_bar
