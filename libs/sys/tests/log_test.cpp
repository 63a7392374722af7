/*
 * Checks that loggers take the level named by VASK_LOG and that each target name gives one shared
 * logger.
 */
#include "sys/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace sys::log {
namespace {

// Run twice by ctest: as it is, and under VASK_LOG=error (sys_log_level_from_environment).
TEST(Log, EveryTargetTakesTheLevelThatVaskLogNames) {
  const char* value = std::getenv("VASK_LOG");
  // Only an unset variable and "error" have a known expected level; any other value skips the
  // test.
  if (value != nullptr && std::string_view(value) != "error") GTEST_SKIP() << "VASK_LOG=" << value;
  const auto expected = value != nullptr ? spdlog::level::err : spdlog::level::info;
  for (const char* target : {"file_explorer::fileops", "vask_ui::catalog", "sys::test"}) {
    const auto logger = get(target);
    ASSERT_NE(logger, nullptr) << target;
    EXPECT_EQ(logger->level(), expected) << target;
  }
  // Both calls must return the same shared_ptr.
  EXPECT_EQ(get("sys::test"), get("sys::test")) << "one logger per target";
}

}  // namespace
}  // namespace sys::log
