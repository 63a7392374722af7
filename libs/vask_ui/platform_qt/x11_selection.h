#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "vask_ui/clipboard.h"

namespace vask_ui::qt {

/// Reads the X11 CLIPBOARD selection in the first of `mime_types` its owner offers, over a
/// connection of its own to `display` (so any thread may call it, and Qt's connection never
/// waits), giving up on the owner at `deadline`. Large selections arrive in increments.
text_selection::ClipboardReading read_x11_clipboard(const std::string& display,
                                                    const std::vector<std::string>& mime_types,
                                                    std::chrono::steady_clock::time_point deadline);

}  // namespace vask_ui::qt
