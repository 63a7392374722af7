/*
 * Provides a rename that never replaces an existing target, and uses it to move a source that is
 * about to be deleted aside under a fresh random name in its own folder. Both routes first pass
 * through the fault hook, so tests can make either one fail.
 */
#include "fileops/renames.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>

#include <cerrno>

#include "fileops/transfer_staging.h"
#include "i18n/i18n.h"
#include "sys/system_error.h"
#include "sys/uuid.h"

namespace files::fileops {
namespace {

constexpr int kQuarantineAttempts = 32;

}  // namespace

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                      std::optional<FaultPoint> point) {
  if (point) {
    const bool about_source = *point == FaultPoint::FastRename || *point == FaultPoint::Quarantine;
    // A nonzero errno from the hook stands in for the system call's result, which is then never
    // made.
    if (const int injected = injected_fault(*point, about_source ? from : to)) return injected;
  }
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  return errno;
}

std::expected<std::filesystem::path, std::string> quarantine_source(
    const std::filesystem::path& source, const std::filesystem::path& parent) {
  for (int attempt = 0; attempt < kQuarantineAttempts; ++attempt) {
    std::filesystem::path quarantine =
        parent / (kQuarantinePrefix + sys::uuid_text(sys::random_uuid()));
    // Only a name clash (EEXIST) leads to another attempt with a new uuid; any other error stops
    // at once with the system's text.
    const int error_number = rename_no_replace(source, quarantine, FaultPoint::Quarantine);
    if (error_number == 0) return quarantine;
    if (error_number != EEXIST) return std::unexpected(sys::system_error_text(error_number));
  }
  return std::unexpected(i18n::t("files-error-quarantine-unavailable"));
}

}  // namespace files::fileops
