#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/launch_config.h"
#include "scoped_env.h"
#include "temp_folder.h"

/// The launch as the toolkit hands it to the program, for tests of the build callback.
namespace files {

/// The process arguments as the launcher parses them (without the program name).
inline vask_ui::LaunchArgs parse(std::vector<std::string> args) {
  const auto& c = launch_config();
  auto parsed = vask_ui::LaunchArgs::parse(args, c.value_options, c.switches, c.scenarios);
  EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error().message);
  return parsed.value_or(vask_ui::LaunchArgs{});
}

/// The window the build callback makes for these arguments, with a private home and
/// configuration folder.
class BuiltWindow final {
 public:
  explicit BuiltWindow(std::vector<std::string> args)
      : home_env_("VASK_USER_HOME", home_.path().c_str()),
        config_env_("XDG_CONFIG_HOME", (home_ / "config").c_str()),
        roots_env_("VASK_WORKSPACE_ROOTS", "") {
    auto built = launch_config().build(parse(std::move(args)));
    if (!built) throw std::runtime_error(built.error().message);
    widget_ = std::move(*built);
  }
  app::FileExplorerWidget& window() { return dynamic_cast<app::FileExplorerWidget&>(*widget_); }
  /// The window as the toolkit sees it.
  vask_ui::Widget& root() { return *widget_; }
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  testing::TempFolder home_;
  testing::ScopedEnv home_env_;
  testing::ScopedEnv config_env_;
  testing::ScopedEnv roots_env_;
  std::unique_ptr<vask_ui::Widget> widget_;
};

}  // namespace files
