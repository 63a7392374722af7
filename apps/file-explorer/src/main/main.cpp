/*
 * Sets up logging, runs the toolkit with the launch configuration, and reports failure on stderr
 * with status 1.
 */
#include <cstdio>

#include "main/launch_config.h"
#include "sys/log.h"
#include "vask_ui/launch.h"

int main(int argc, char** argv) {
  sys::log::init_default();
  auto result = vask_ui::run(files::launch_config(), argc, argv);
  if (!result) {
    std::fprintf(stderr, "file-explorer: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
