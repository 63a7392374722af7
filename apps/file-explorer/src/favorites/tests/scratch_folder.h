#pragma once

// The window's chrome test still names this folder helper; it is the shared temporary folder.
#include "temp_folder.h"

namespace files::chrome_testing {

using ScratchFolder = files::testing::TempFolder;

}  // namespace files::chrome_testing
