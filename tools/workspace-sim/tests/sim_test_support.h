#pragma once

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <expected>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "workspace_sim/test_mount.h"

namespace workspace_sim::testing {

/// One read of an attribute of a path (never following a link), as the program reads them.
inline std::expected<std::string, int> get(const std::filesystem::path& path,
                                           const std::string& name) {
  std::string value(70 * 1024, '\0');
  ssize_t n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
  if (n < 0) return std::unexpected(errno);
  value.resize(static_cast<std::size_t>(n));
  return value;
}

/// One write of an attribute: 0 or the error number.
inline int set(const std::filesystem::path& path, const std::string& name, std::string_view value) {
  return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A fixture with a mounted workspace; skips where FUSE is missing.
class MountedTest : public ::testing::Test {
 protected:
  void mount(Options options = {}, const std::vector<std::string>& scenarios = {},
             WithServices with_services = WithServices::No) {
    ws_ = std::make_unique<TestMount>(std::move(options), scenarios, with_services);
    ASSERT_TRUE(ws_->ok()) << ws_->error();
  }
  void SetUp() override { WORKSPACE_SIM_REQUIRE_FUSE(); }
  TestMount& ws() { return *ws_; }
  std::unique_ptr<TestMount> ws_;
};

}  // namespace workspace_sim::testing
