#pragma once

#include "sys/system_error.h"

namespace files::fileops {

using sys::retry_eintr;
using sys::system_error_text;

}  // namespace files::fileops
