/*
 * Checks the launch configuration and what a window built from it shows. Tests cover the fallback
 * rules for choosing the actor name, the options, scenarios and default size the program declares,
 * and the title taken from the catalog. Others check how the positional argument becomes an
 * absolute, lexically normalised path. Window tests go through BuiltWindow, which gives each
 * launch a private home and configuration folder, so the start folder is always that home.
 */
#include "main/launch_config.h"

#include <gtest/gtest.h>

#include "i18n/i18n.h"
#include "launched_window.h"
#include "main/demo_content.h"
#include "temp_folder.h"

namespace files {
namespace {

TEST(Actor, RulesFallThroughOnEmptyAndInvalidValues) {
  struct Case {
    const char* name;
    const char* drell;
    const char* user;
    std::string expected;
  };
  const std::string hex = "0123456789abcdef0123456789abcdef";
  // The order tried is a non-empty, valid UTF-8 DRELL value unchanged, then "files-" plus the
  // user, then "files-" plus the first twelve characters of hex.
  const Case cases[] = {
      {"DRELL_APP_ID wins unchanged", "org.example.runner", "ada", "org.example.runner"},
      {"DRELL_APP_ID empty falls through", "", "ada", "files-ada"},
      {"DRELL_APP_ID unset", nullptr, "ada", "files-ada"},
      {"invalid UTF-8 falls through", "\xff\xfe", "ada", "files-ada"},
      {"both empty: twelve hex characters", "", "", "files-0123456789ab"},
      {"both unset", nullptr, nullptr, "files-0123456789ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_actor(c.drell, c.user, hex), c.expected) << c.name;
  }
}

TEST(LaunchConfig, DeclaresTheProgramsOptionsAndScenarios) {
  const auto& config = launch_config();
  EXPECT_EQ(config.application_id, "so.vask.file-explorer");
  EXPECT_EQ(config.value_options, (std::vector<std::string>{"--size", "--path", "--ca-file"}));
  EXPECT_EQ(config.switches, (std::vector<std::string>{"--open-share-stdin"}));
  // The list is kept sorted, so "archive" comes first and "undo-trash" last among the 22.
  ASSERT_EQ(config.scenarios.size(), 22u);
  EXPECT_EQ(config.scenarios.front(), "archive");
  EXPECT_EQ(config.scenarios.back(), "undo-trash");
  EXPECT_TRUE(std::is_sorted(config.scenarios.begin(), config.scenarios.end()));
  auto size = config.default_size();
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 800);
  ASSERT_EQ(config.history_mode.sources.size(), 1u);
  EXPECT_EQ(config.history_mode.sources[0].id, "selected-file");
  EXPECT_EQ(config.history_mode.sources[0].label, "Selected file");
}

TEST(LaunchConfig, TheWindowTitleComesFromTheCatalog) {
  EXPECT_EQ(launch_config().title, i18n::t("files-app-title"));
  // Registered a second time under LANG=de_DE.UTF-8.
  if (i18n::catalog().current_locale() == "de-DE") {
    EXPECT_EQ(launch_config().title, "Dateien");
  }
}

TEST(LaunchConfig, PositionalFolderIsMadeAbsolute) {
  // With no positional argument the result succeeds but holds no target.
  auto none = positional_target(parse({}));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  // Only the first positional argument is used; "ignored" has no effect.
  auto relative = positional_target(parse({"docs", "ignored"}));
  ASSERT_TRUE(relative.has_value());
  EXPECT_EQ(**relative, (OpenTarget{std::filesystem::current_path() / "docs", false}));

  const std::filesystem::path cwd = std::filesystem::current_path();
  struct Case {
    std::string argument;
    std::filesystem::path expected;
  };
  // Dot segments, trailing and doubled slashes disappear, ".." is resolved without touching the
  // disk, and the root stays the root.
  const Case cases[] = {
      {".", cwd},
      {"docs/", cwd / "docs"},
      {"docs/.", cwd / "docs"},
      {"docs/./x//", cwd / "docs/x"},
      {"/srv/a/../b", "/srv/b"},
      {"/", "/"},
      {"/.", "/"},
  };
  for (const auto& c : cases) {
    auto target = positional_target(parse({c.argument}));
    ASSERT_TRUE(target.has_value()) << c.argument;
    EXPECT_EQ(**target, (OpenTarget{c.expected, false})) << c.argument;
  }

  // An empty argument fails instead of becoming the current directory.
  auto empty = positional_target(parse({""}));
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "cannot make an empty path absolute");
}

TEST(Launch, TheFolderAskedForIsOpenedByNavigationFromTheStartFolder) {
  testing::TempFolder scratch;
  const auto missing = scratch / "missing";
  BuiltWindow built({missing.string()});
  auto& state = built.window().state();
  // A folder that does not exist is still navigated to, so its load error can show.
  EXPECT_EQ(state.current_folder(), missing);
  ASSERT_TRUE(state.load_error().has_value()) << "a missing folder shows its load error";
  // Navigation starts from the private home, which is therefore the only entry in the back
  // history.
  EXPECT_EQ(state.back_history(), std::vector<std::filesystem::path>{built.home()});
}

TEST(Launch, AnArchiveGivenAtLaunchShowsItsReadOnlyNotice) {
  testing::TempFolder scratch;
  auto archive = demo::create_demo(demo::DemoFolder::Archive, scratch.path());
  ASSERT_TRUE(archive.has_value()) << archive.error();
  BuiltWindow built({archive->string()});
  const auto& state = built.window().state();
  EXPECT_EQ(state.current_folder(), *archive);
  // An archive path opens as a folder with the read-only notice.
  EXPECT_EQ(state.notice(), i18n::t("files-archive-read-only"));
}

TEST(Launch, UpFromTheCurrentDirectoryGoesToItsParent) {
  testing::TempFolder scratch;
  const auto inner = scratch.folder("inner");
  // Both spellings normalise to inner itself, so going up reaches its parent and not inner.
  for (std::string argument : {inner.string() + "/.", inner.string() + "/"}) {
    BuiltWindow built({argument});
    auto& window = built.window();
    ASSERT_EQ(window.state().current_folder(), inner) << argument;
    (void)window.perform(command::GoUp{});
    EXPECT_EQ(window.state().current_folder(), scratch.path()) << argument;
  }
}

}  // namespace
}  // namespace files
