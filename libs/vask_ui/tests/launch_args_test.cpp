/*
 * Tests LaunchArgs::parse, which takes the raw arguments together with the program's value
 * options, switches and screenshot scenarios. It also tests help_text and version_text built from
 * a LaunchConfig, and first_window_size, which fits a wanted window size to the screen area. The
 * parser understands --screenshot, --out, --help, -h and --version without their being listed, so
 * these are built into the launcher.
 */
#include <gtest/gtest.h>

#include "vask_ui/launch.h"

namespace vask_ui {
namespace {

// Options taking a value, given either as the next argument or after '='.
const std::vector<std::string> kValues = {"--size", "--path"};
// Switches take no value; "--open-share-stdin=1" is rejected as an unknown option.
const std::vector<std::string> kSwitches = {"--open-share-stdin"};
// The names --screenshot accepts.
const std::vector<std::string> kScenarios = {"grid", "status"};

// Positionals are collected wherever they appear, and everything after "--" is positional, so
// "--literal" stays a folder name. size() parses "700x800" into Size{700, 800}.
TEST(LaunchArgs, ParsesOptionsSwitchesAndPositionals) {
  auto args = LaunchArgs::parse({"--path", "/tmp", "folder", "--open-share-stdin", "--size=700x800",
                                 "--screenshot", "grid", "--out", "shot.png", "--", "--literal"},
                                kValues, kSwitches, kScenarios);
  ASSERT_TRUE(args.has_value()) << args.error().message;
  EXPECT_EQ(args->value("--path"), "/tmp");
  EXPECT_EQ(args->value("--size"), "700x800");
  EXPECT_FALSE(args->value("--nothing").has_value());
  EXPECT_TRUE(args->has_switch("--open-share-stdin"));
  EXPECT_EQ(args->positionals(), (std::vector<std::string>{"folder", "--literal"}));
  EXPECT_EQ(args->scenario(), "grid");
  ASSERT_TRUE(args->size().has_value());
  EXPECT_EQ(*args->size(), (Size{700, 800}));
  EXPECT_EQ(args->output(), std::filesystem::path("shot.png"));
}

// Each bad line must fail with exactly this message. A size needs two positive numbers ("0x10" and
// "12x" both fail), and --screenshot is only valid together with --out.
TEST(LaunchArgs, RejectsWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--path"}, "option --path needs a value"},
      {{"--screenshot", "nope", "--out", "x.png"}, "unknown screenshot scenario \"nope\""},
      {{"--screenshot", "grid"}, "--screenshot needs --out PATH"},
      {{"--size", "0x10"}, "invalid size \"0x10\" (expected WIDTHxHEIGHT)"},
      {{"--size", "12x"}, "invalid size \"12x\" (expected WIDTHxHEIGHT)"},
      {{"--open-share-stdin=1"}, "unknown option --open-share-stdin"},
  };
  for (const auto& c : cases) {
    auto args = LaunchArgs::parse(c.args, kValues, kSwitches, kScenarios);
    ASSERT_FALSE(args.has_value()) << c.error;
    EXPECT_EQ(args.error().message, c.error);
  }
}

// A lone "-" is kept as a positional rather than read as an option.
TEST(LaunchArgs, SinglePositionalDashIsAPath) {
  auto args = LaunchArgs::parse({"-"}, kValues, kSwitches, kScenarios);
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(args->positionals(), (std::vector<std::string>{"-"}));
}

// The first of -h, --help or --version ends the parse. Later arguments are then not checked, and
// the other flag stays unset ("--version --help" asks only for the version). An error found before
// that point still fails the parse, as the "--bogus --help" check below shows.
TEST(LaunchArgs, HelpAndVersionAnswerWhateverElseTheLineHolds) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    bool version;
  };
  const Case cases[] = {
      {{"--help"}, true, false},
      {{"-h"}, true, false},
      {{"--version"}, false, true},
      // Checked before anything after them: a broken line still gets its help.
      {{"folder", "--help", "--bogus", "--screenshot"}, true, false},
      {{"--version", "--help"}, false, true},
      {{"--screenshot", "grid", "--help"}, true, false},
      // After "--" they are folder names.
      {{"--", "--help"}, false, false},
  };
  for (const auto& c : cases) {
    auto args = LaunchArgs::parse(c.args, kValues, kSwitches, kScenarios);
    ASSERT_TRUE(args.has_value()) << c.args.front() << ": " << args.error().message;
    EXPECT_EQ(args->help_requested(), c.help) << c.args.front();
    EXPECT_EQ(args->version_requested(), c.version) << c.args.front();
  }
  EXPECT_EQ(
      LaunchArgs::parse({"--bogus", "--help"}, kValues, kSwitches, kScenarios).error().message,
      "unknown option --bogus");
}

// An option the application declares without a description is shown with a VALUE placeholder
// ("--tint VALUE"), while a switch has none. version_text is the program name, a space, the
// version and a newline.
TEST(LaunchHelp, ListsEveryOptionTheProgramAccepts) {
  LaunchConfig config;
  config.version = "1.2.3";
  config.value_options = {"--size", "--path", "--tint"};
  config.switches = {"--open-share-stdin"};
  config.scenarios = kScenarios;
  config.help = {.operands = "[FOLDER]",
                 .summary = "A window.",
                 .options = {{"--path", "FOLDER", "the folder a scenario shows"}}};
  const std::string text = help_text(config, "app");
  EXPECT_TRUE(text.starts_with("Usage: app [OPTION]... [FOLDER]\nA window.\n\nOptions:\n")) << text;
  // Described ones with their text; declared but undescribed ones all the same; then the
  // launcher's own, described once even where the application declares them too ("--size").
  for (std::string_view line :
       {"  --path FOLDER             the folder a scenario shows\n", "  --tint VALUE\n",
        "  --open-share-stdin\n",
        "  --automation-socket PATH  serve automation clients on this Unix socket\n",
        "  --size WxH                the screenshot's size in pixels\n",
        "  -h, --help                show this help and exit\n",
        "  --version                 show the version and exit\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
  // The launcher's own "--size WxH" line replaces the application's declared --size, so no VALUE
  // form appears.
  EXPECT_EQ(text.find("--size VALUE"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nScreenshot scenarios:\n  grid status\n")) << text;
  EXPECT_EQ(version_text(config, "files"), "files 1.2.3\n");
}

TEST(FirstWindowSize, FitsTheScreenWithRoomForTheFrame) {
  struct Case {
    const char* what;
    Size wanted;
    Size available;
    Size expected;
  };
  const Case cases[] = {
      {"a large screen takes the wanted size", {1280, 800}, {1920, 1048}, {1280, 800}},
      {"a screen of the wanted size", {1280, 800}, {1280, 800}, {1152, 720}},
      {"a laptop with a panel", {1280, 800}, {1366, 740}, {1229, 666}},
      {"only the height is short", {1280, 800}, {2560, 760}, {1280, 684}},
      {"a kept size larger than the screen", {3000, 2000}, {1920, 1080}, {1728, 972}},
      {"a tiny screen still leaves the title bar room", {1280, 800}, {320, 200}, {288, 152}},
      {"an unknown area keeps the wanted size", {1280, 800}, {0, 0}, {1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Size size = first_window_size(c.wanted, c.available);
    EXPECT_EQ(size, c.expected);
    // Limits can only be checked against a known screen area.
    if (c.available.width > 0) {
      EXPECT_LE(size.width, c.available.width);
      EXPECT_LE(size.height + 40, c.available.height) << "a title bar fits above it";
    }
  }
}

}  // namespace
}  // namespace vask_ui
