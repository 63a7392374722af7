/*
 * Checks how launch arguments and show requests from other applications become a folder to open
 * and an item to select. launch_target turns a file URI into an OpenTarget whose flag says whether
 * the path is an item to select inside its parent; a plain path keeps that flag false. The launch
 * tests confirm the built window follows the target. The ShowRequests fixture keeps one running
 * window over a scratch folder and sends Items, Folders and ItemProperties requests through
 * show_request. It checks the folder, selection, sheet and error text, and checks that a failed
 * request leaves the window as it was.
 */
#include "main/open_target.h"

#include <gtest/gtest.h>

#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "launched_window.h"
#include "temp_folder.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using vask_ui::host::ShowKind;
using vask_ui::host::ShowRequest;

TEST(LaunchTarget, AFileUriOpensItsFolderOrSelectsItsItem) {
  testing::TempFolder scratch;
  const fs::path folder = scratch.folder("Reports 2024");
  const fs::path file = scratch.file("Reports 2024/März.txt");
  // A link whose target is missing, which must still count as an item to select.
  fs::create_symlink(scratch / "gone", folder / "dangling");
  const std::string base = "file://" + scratch.path().string() + "/Reports%202024";
  struct Case {
    std::string argument;
    OpenTarget expected;
  };
  // A folder given as a URI opens without a selection, and a percent-escaped file name is decoded
  // to the file created above.
  const Case cases[] = {
      {base, {folder, false}},
      {base + "/./", {folder, false}},
      {base + "/M%C3%A4rz.txt", {file, true}},
      {base + "/dangling", {folder / "dangling", true}},
      // Missing: opened like a missing folder, whose load error tells what is wrong.
      {base + "/missing", {folder / "missing", false}},
      // A plain path keeps its meaning (an archive opens inside), and so does a file's path.
      {file.string(), {file, false}},
  };
  for (const auto& c : cases) {
    auto target = launch_target(c.argument);
    ASSERT_TRUE(target.has_value()) << c.argument << ": " << target.error();
    EXPECT_EQ(*target, c.expected) << c.argument;
  }
  // A URI naming another host is rejected, and the message quotes the whole URI.
  EXPECT_EQ(launch_target("file://elsewhere.invalid/x").error(),
            "not a file on this computer: file://elsewhere.invalid/x");
}

TEST(Launch, AFileUriOpensTheFilesFolderWithTheFileSelected) {
  testing::TempFolder scratch;
  scratch.file("a.txt");
  const fs::path file = scratch.file("b c.txt");
  // The %20 escape decodes to the space in "b c.txt".
  BuiltWindow built({"file://" + scratch.path().string() + "/b%20c.txt"});
  const auto& state = built.window().state();
  EXPECT_EQ(state.current_folder(), scratch.path());
  EXPECT_EQ(state.selected_paths(), std::vector<fs::path>{file});
  // The window starts at the private home and reaches the file's folder by navigation.
  EXPECT_EQ(state.back_history(), std::vector<fs::path>{built.home()});
}

TEST(Launch, AUriForAnotherComputerFailsTheLaunch) {
  const auto& config = launch_config();
  auto built = config.build(parse({"file://elsewhere.invalid/x"}));
  ASSERT_FALSE(built.has_value());
  // The build fails with the same message launch_target gives.
  EXPECT_EQ(built.error().message, "not a file on this computer: file://elsewhere.invalid/x");
}

/// A running window and a folder of its own for other applications to point at.
class ShowRequests : public ::testing::Test {
 protected:
  // The path is joined without percent escaping, so names given here must not need any.
  std::string uri(std::string_view name) const { return "file://" + (scratch_ / name).string(); }
  std::expected<void, std::string> show(ShowKind kind, std::vector<std::string> uris) {
    return launch_config().show_request(built_.root(), ShowRequest{kind, std::move(uris)});
  }
  const app::ExplorerState& state() { return built_.window().state(); }

  testing::TempFolder scratch_;
  fs::path folder_ = scratch_.folder("Reports");
  fs::path item_ = scratch_.file("Reports/plan.txt");
  fs::path other_ = scratch_.file("Reports/other.txt");
  // Declared last, so the scratch folder and files exist before the window starts at its private
  // home.
  BuiltWindow built_{std::vector<std::string>{}};
};

TEST_F(ShowRequests, ShowItemsOpensTheFolderWithTheItemSelected) {
  ASSERT_TRUE(show(ShowKind::Items, {uri("Reports/plan.txt"), uri("Reports/other.txt")}));
  EXPECT_EQ(state().current_folder(), folder_);
  // Only the first URI counts; other.txt is ignored.
  EXPECT_EQ(state().selected_paths(), std::vector<fs::path>{item_}) << "the first URI decides";
  // A folder is an item too: its parent opens with the folder selected.
  ASSERT_TRUE(show(ShowKind::Items, {uri("Reports/")}));
  EXPECT_EQ(state().current_folder(), scratch_.path());
  EXPECT_EQ(state().selected_paths(), std::vector<fs::path>{folder_});
  // Showing items opens no sheet, unlike the properties request.
  EXPECT_FALSE(inspect(built_.window()).sheet().has_value());
}

TEST_F(ShowRequests, ShowFoldersOpensTheFolderAndRevealsAFile) {
  ASSERT_TRUE(show(ShowKind::Folders, {uri("Reports")}));
  EXPECT_EQ(state().current_folder(), folder_);
  EXPECT_TRUE(state().selected_paths().empty());
  // A file given to Folders opens its parent with the file selected.
  ASSERT_TRUE(show(ShowKind::Folders, {uri("Reports/plan.txt")}));
  EXPECT_EQ(state().current_folder(), folder_);
  EXPECT_EQ(state().selected_paths(), std::vector<fs::path>{item_});
}

TEST_F(ShowRequests, ShowItemPropertiesOpensThePropertiesSheet) {
  ASSERT_TRUE(show(ShowKind::ItemProperties, {uri("Reports/plan.txt")}));
  EXPECT_EQ(state().selected_paths(), std::vector<fs::path>{item_});
  ASSERT_TRUE(inspect(built_.window()).sheet().has_value());
  EXPECT_EQ(inspect(built_.window()).sheet()->title,
            i18n::t_args("files-properties-title", {{"name", "plan.txt"}}));

  // A missing item is an error rather than an empty sheet.
  auto missing = show(ShowKind::ItemProperties, {uri("Reports/missing.txt")});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            "no item to show properties of: " + (folder_ / "missing.txt").string());
}

TEST_F(ShowRequests, ARequestThatNamesNoLocalFileLeavesTheWindowAlone) {
  // Sets a known folder and selection that every failing request below must leave unchanged.
  ASSERT_TRUE(show(ShowKind::Items, {uri("Reports/plan.txt")}));
  const struct {
    ShowKind kind;
    std::vector<std::string> uris;
    std::string error;
  } cases[] = {
      {ShowKind::Items, {}, "no URI to show"},
      {ShowKind::Folders, {"https://example.com/"}, "not a file URI: https://example.com/"},
      {ShowKind::Items, {scratch_.path().string()}, "not a file URI: " + scratch_.path().string()},
      {ShowKind::ItemProperties,
       {"file:///a%2Fb"},
       "file URI escapes a NUL or \"/\" byte: file:///a%2Fb"},
  };
  // The cases cover an empty list, a non-file scheme, a bare path and an escaped slash.
  for (const auto& c : cases) {
    auto answer = show(c.kind, c.uris);
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_EQ(state().current_folder(), folder_);
    EXPECT_EQ(state().selected_paths(), std::vector<fs::path>{item_});
  }
}

}  // namespace
}  // namespace files
