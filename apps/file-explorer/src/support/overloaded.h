#pragma once

#include "sys/overloaded.h"

namespace files {

/// The window's code names the visitor builder without its namespace; it is sys::Overloaded.
using sys::Overloaded;

}  // namespace files
