#pragma once

// UTF-8 lives in libs/sys now; this header keeps the window's old includes working until they
// name sys/utf8.h themselves.
#include "sys/utf8.h"

namespace files::text {

using sys::is_valid_utf8;
using sys::lossy_utf8;
using sys::next_utf8;
using sys::Utf8Step;

}  // namespace files::text
