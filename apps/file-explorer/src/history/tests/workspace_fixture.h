#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "workspace_sim/test_mount.h"

namespace files::history::testing {

/// The text of version `n` of a file made by `file_with_versions`.
inline std::string version_text(int n) {
  return "# Launch brief\n\nRevision " + std::to_string(n) + "\nThe plan stays the same.\n";
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A mounted workspace simulator for one test; skips where /dev/fuse is missing.
class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WORKSPACE_SIM_REQUIRE_FUSE();
    ws_ = std::make_unique<workspace_sim::TestMount>();
    ASSERT_TRUE(ws_->ok()) << ws_->error();
  }
  /// A file with `count` versions: created empty through the mount (the first version), then
  /// written with `version_text(2)` … `version_text(count)`, each write a version of its own.
  std::filesystem::path file_with_versions(const std::string& name, int count) {
    const auto path = ws_->path(name);
    for (int n = 2; n <= count; ++n) {
      EXPECT_TRUE(workspace_sim::write_through(path, version_text(n)));
      ws_->advance(60'000);
    }
    return path;
  }

  std::unique_ptr<workspace_sim::TestMount> ws_;
};

}  // namespace files::history::testing
