/*
 * Checks apply_received_share, which turns each outcome of admitting a received share into the
 * window's folder and notice. The fixture makes a scratch folder with start and inbox subfolders.
 * It opens a fresh window at start that treats no path as inside a workspace, and destroys it in
 * TearDown.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "i18n/i18n.h"
#include "main/launch_config.h"
#include "temp_folder.h"

namespace files {
namespace {

using received_shares::Admitted;
using received_shares::Notice;

struct ReceivedShareLaunch : ::testing::Test {
  files::testing::TempFolder folder;
  std::filesystem::path dir = folder.path();
  std::unique_ptr<app::FileExplorerWidget> window;
  void SetUp() override {
    std::filesystem::create_directories(dir / "start");
    std::filesystem::create_directories(dir / "inbox");
  }
  void open_window() {
    app::WindowConfig config;
    config.config_dir = dir / "config";
    config.start_folder = dir / "start";
    // Returns false for every path, so no workspace state takes part.
    config.in_workspace = [](const std::filesystem::path&) { return false; };
    window = std::make_unique<app::FileExplorerWidget>(std::move(config));
  }
  void TearDown() override { window.reset(); }
};

TEST_F(ReceivedShareLaunch, TheOutcomeBecomesTheWindowsFolderAndNotice) {
  struct Case {
    const char* name;
    received_shares::ReceivedShareOutcome outcome;
    std::string folder;
    std::string notice;
  };
  const std::string failed = i18n::t("files-received-no-response");
  // A place to go moves the window there, and the present flag chooses the notice. Without a place
  // the window stays at start, and a failure's text is cut to 512 characters.
  const Case cases[] = {
      {"admitted and present", Admitted{dir / "inbox", true}, "inbox",
       i18n::t("files-received-file")},
      {"admitted, mount starting", Admitted{dir / "inbox", false}, "inbox",
       i18n::t("files-received-mount-starting")},
      {"admitted without a place", Admitted{std::nullopt, true}, "start",
       i18n::t("files-received-admitted")},
      {"a failure", Notice{failed}, "start", failed},
      {"a long failure is cut to 512 characters", Notice{std::string(600, 'n')}, "start",
       std::string(512, 'n')},
  };
  for (const Case& c : cases) {
    // A new window for each case, so one case's navigation does not carry into the next.
    open_window();
    apply_received_share(*window, c.outcome);
    EXPECT_EQ(window->state().current_folder(), dir / c.folder) << c.name;
    EXPECT_EQ(window->state().notice(), c.notice) << c.name;
  }
}

}  // namespace
}  // namespace files
