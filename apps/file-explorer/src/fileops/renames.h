#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "fileops/seams.h"

namespace files::fileops {

/// renameat2 with RENAME_NOREPLACE on two paths relative to the working directory; returns 0 or
/// the errno value. A fault hook at `point` may supply one instead (it is told the source for
/// the fast move and the quarantine, the target otherwise).
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::optional<FaultPoint> point = std::nullopt);

/// Takes a source that is about to be deleted aside inside its own folder `parent`, under a
/// fresh hidden name ".vask-transfer-source-<uuid>" (up to 32 attempts), so that what a
/// failed deletion leaves is never mistaken for the item. Returns the new path; errors are the
/// system's text or "could not allocate private source quarantine".
std::expected<std::filesystem::path, std::string> quarantine_source(
    const std::filesystem::path& source, const std::filesystem::path& parent);

}  // namespace files::fileops
