#pragma once

#include "sys/unique_fd.h"

namespace files::fileops {

using sys::UniqueFd;

}  // namespace files::fileops
