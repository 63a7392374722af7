/*
 * Sends file-operation warnings to the shared logger named "file_explorer::fileops", quoting the
 * path and the error; a warning is dropped when no logger is returned.
 */
#include "fileops/log.h"

#include <spdlog/spdlog.h>

#include "sys/log.h"

namespace files::fileops {

std::shared_ptr<spdlog::logger> fileops_logger() {
  return sys::log::get("file_explorer::fileops");
}

void warn_with_path(const char* message, const std::string& path, const std::string& error) {
  if (auto logger = fileops_logger()) {
    logger->warn("{} path=\"{}\" error=\"{}\"", message, path, error);
  }
}

}  // namespace files::fileops
