#pragma once

/// The words for an error that reached the person at the window. Layers hand a `sys::Error` up
/// unchanged; the place that shows it asks here once, so the text is the catalog's in the
/// user's language, never a system's English inside a translated message.

#include <string>

#include <vask_ui/catalog.h>

#include "sys/error.h"

namespace files::i18n {

/// The catalog's words for `error`: those of its errno when the catalog has them (the errors
/// people meet most, worded in English as the system words them), else those of its code.
std::string error_text(const sys::Error& error);

/// `error_text` from the given catalog.
std::string error_text_in(const vask_ui::EmbeddedCatalog& catalog, const sys::Error& error);

}  // namespace files::i18n
