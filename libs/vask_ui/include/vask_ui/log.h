#pragma once

// The toolkit's name for the process-wide log, which lives in libs/sys so that the libraries
// below the toolkit log through the same formatter.
#include "sys/log.h"

namespace vask_ui::log {

using sys::log::get;
using sys::log::init_default;

}  // namespace vask_ui::log
