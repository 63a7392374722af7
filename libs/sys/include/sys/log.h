#pragma once

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

/// The process-wide structured log. Each component logs under its own target name (for example
/// "file_explorer::fileops"); every target shares one formatter and one level.
namespace sys::log {

/// Installs the default formatter and level; VASK_LOG=trace|debug|info|warn|error|off overrides
/// the level. Runs once per process; `get` runs it too, so a target used before the program
/// start (in a test, a tool) still honours VASK_LOG.
void init_default();
/// The logger for one target, created on first use with the process-wide formatter and level.
std::shared_ptr<spdlog::logger> get(const std::string& target);

}  // namespace sys::log
