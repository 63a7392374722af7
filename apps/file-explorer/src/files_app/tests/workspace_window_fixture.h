#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "window_fixture.h"
#include "workspace_sim/test_mount.h"

namespace files::app {

/// A real window on a workspace simulator mounted for the test (without its services); skips
/// where /dev/fuse is missing. The test opens the window on `ws` itself.
class WorkspaceWindowTest : public ::testing::Test, protected WindowDriver {
 protected:
  void SetUp() override {
    WORKSPACE_SIM_REQUIRE_FUSE();
    ws = std::make_unique<workspace_sim::TestMount>();
    ASSERT_TRUE(ws->ok()) << ws->error();
  }
  void TearDown() override {
    window.reset();  // the window lets go of the workspace before it is unmounted
    ws.reset();
  }

  std::unique_ptr<workspace_sim::TestMount> ws;
  TempFolder config_dir;
};

}  // namespace files::app
