/*
 * Turns an availability command and the current selection into extended-attribute writes, plus a
 * notice for the window. run_availability_command sends each command to a Control table row or to
 * one of two special paths. run_simple filters the selection through the row's eligibility
 * predicate, then writes the row's value on every remaining path through the ControlWriter. It
 * reports either a count or the joined failure lines. Freeing local space differs: an EBUSY
 * refusal moves the path into a confirmation sheet, and ConfirmDestructiveEviction later writes
 * the destructive value on the paths it carries, with no eligibility check.
 */
#include "files_app/availability.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "sys/overloaded.h"
#include "sys/system_error.h"
#include "sys/utf8.h"

namespace files::app {
namespace {

using collab_types::AvailabilityProjection;
using collab_types::OfflinePolicy;
using collab_types::TransferPhase;

// Returns null when the entry has no availability projection; every eligibility predicate below
// treats null as not eligible.
const AvailabilityProjection* projection(const model::FileEntry& entry) {
  return entry.availability.get();
}

// Only the ResidencyResident alternative counts; retry_download_eligible uses this test, while
// free_local_space_eligible instead rejects only ResidencyNotResident.
bool is_resident(const AvailabilityProjection& a) {
  return std::holds_alternative<collab_types::ResidencyResident>(a.residency);
}

/// The attribute, value and notice ids of one control.
struct Control {
  std::string_view attribute;
  std::string_view value;
  std::string_view empty_id;
  std::string_view success_id;
  std::string_view failure_id;
  // A plain function pointer, so that each Control can be a constexpr table row; it decides which
  // selected entries get a write attempt.
  bool (*eligible)(const model::FileEntry&);
};

// Keeping offline and returning to automatic write different values to the same pin attribute.
// Their predicates never overlap: one needs Automatic policy, the other a Pinned policy set
// directly on the item.
constexpr Control kKeepOffline{kPinAttribute,
                               "pinned",
                               "files-no-pin-needed",
                               "files-keeping-offline",
                               "files-offline-policy-failed",
                               keep_offline_eligible};
constexpr Control kAutomatic{kPinAttribute,
                             "automatic",
                             "files-no-direct-pin",
                             "files-using-automatic",
                             "files-offline-policy-failed",
                             automatic_storage_eligible};
// Retry and evict both write to the availability-control attribute, each with its own value.
constexpr Control kRetry{kAvailabilityControlAttribute, "retry",
                         "files-no-retryable-transfer", "files-retrying-transfers",
                         "files-retry-failed",          retry_download_eligible};
constexpr Control kEvict{kAvailabilityControlAttribute,     "evict",
                         "files-no-local-space-releasable", "files-freeing-local-space",
                         "files-free-local-space-failed",   free_local_space_eligible};
// Not a Control row: it is written only by confirm_destructive_eviction.
constexpr std::string_view kEvictDestructive = "evict-destructive";

// Keeps selection order and skips null pointers; a path selected twice stays in the list twice.
std::vector<std::filesystem::path> eligible_paths(
    const Control& control, std::span<const model::FileEntry* const> selected) {
  std::vector<std::filesystem::path> paths;
  for (const model::FileEntry* entry : selected) {
    if (entry != nullptr && control.eligible(*entry)) paths.push_back(entry->path);
  }
  return paths;
}

// For example {"a: x", "b: y"} gives "a: x; b: y"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += "; ";
    out += line;
  }
  return out;
}

// The count goes in as the "count" argument through i18n::count, so the message text decides how
// to phrase the number.
std::string counted(std::string_view id, std::size_t count) {
  return i18n::t_args(id, {{"count", i18n::count(count)}});
}

std::string failed(std::string_view id, const std::vector<std::string>& failures) {
  return i18n::t_args(id, {{"errors", joined(failures)}});
}

/// Writes the control's value on every path; returns the failure lines.
std::vector<std::string> write_all(const std::vector<std::filesystem::path>& paths,
                                   std::string_view attribute, std::string_view value,
                                   ControlWriter& writer) {
  std::vector<std::string> failures;
  for (const auto& path : paths) {
    // Every path is attempted even after a refusal, so one failing item does not stop the rest;
    // failure lines keep path order.
    if (auto written = writer.write(path, attribute, value); !written)
      failures.push_back(failure_line(path, written.error().text));
  }
  return failures;
}

AvailabilityOutcome run_simple(const Control& control,
                               std::span<const model::FileEntry* const> selected,
                               ControlWriter& writer) {
  auto paths = eligible_paths(control, selected);
  // With nothing eligible no write is attempted, so reload stays false and only the empty notice
  // is shown.
  if (paths.empty()) return {i18n::t(control.empty_id), std::nullopt, false};
  auto failures = write_all(paths, control.attribute, control.value, writer);
  // The count is of eligible paths: with three selected and two eligible, success counts two. Any
  // single failure replaces the count with the failure list.
  std::string notice = failures.empty() ? counted(control.success_id, paths.size())
                                        : failed(control.failure_id, failures);
  // Reload is true even when every write failed, because a write was attempted and the state may
  // have changed.
  return {std::move(notice), std::nullopt, true};
}

// The sheet carries the unconfirmed paths in its EvictionAction; the summary counts them and the
// three detail lines are fixed texts.
Sheet destructive_eviction_sheet(std::vector<std::filesystem::path> paths) {
  Sheet sheet;
  sheet.title = i18n::t("files-destructive-eviction-title");
  sheet.summary = counted("files-destructive-eviction-summary", paths.size());
  for (const char* id : {"files-destructive-eviction-no-replica", "files-destructive-eviction-loss",
                         "files-destructive-eviction-protected"}) {
    sheet.details.push_back(i18n::t(id));
  }
  sheet.action = EvictionAction{std::move(paths)};
  return sheet;
}

AvailabilityOutcome free_local_space(std::span<const model::FileEntry* const> selected,
                                     ControlWriter& writer) {
  auto paths = eligible_paths(kEvict, selected);
  if (paths.empty()) return {i18n::t(kEvict.empty_id), std::nullopt, false};
  std::vector<std::string> failures;
  std::vector<std::filesystem::path> needs_confirmation;
  // Each path is handled on its own, so one path can succeed while another is refused or needs
  // confirmation.
  for (const auto& path : paths) {
    auto written = writer.write(path, kEvict.attribute, kEvict.value);
    if (written) continue;
    // The filesystem answers EBUSY when it cannot prove that another durable copy exists:
    // that is a question for the user, not a failure.
    if (written.error().code == EBUSY) {
      needs_confirmation.push_back(path);
    } else {
      failures.push_back(failure_line(path, written.error().text));
    }
  }
  // Hard failures take the notice line, but the sheet is still attached whenever a path answered
  // EBUSY. For example, with five eligible paths, one EIO and one EBUSY: the notice lists the EIO
  // line, the sheet asks about one path, and three were written.
  AvailabilityOutcome outcome;
  outcome.reload = true;
  if (!failures.empty()) {
    outcome.notice = failed(kEvict.failure_id, failures);
  } else if (!needs_confirmation.empty()) {
    outcome.notice = i18n::t("files-eviction-needs-confirmation");
  } else {
    // Reached only when every write succeeded, so the count equals the eligible paths.
    outcome.notice = counted(kEvict.success_id, paths.size());
  }
  if (!needs_confirmation.empty())
    outcome.sheet = destructive_eviction_sheet(std::move(needs_confirmation));
  return outcome;
}

// An empty list still produces a "started" notice with a count of zero, but reload stays false
// because nothing was written.
AvailabilityOutcome confirm_destructive_eviction(const command::Paths& paths,
                                                 ControlWriter& writer) {
  // The list is what the user confirmed; it is not filtered again against the selection.
  if (paths.empty()) return {counted("files-destructive-eviction-started", 0), std::nullopt, false};
  auto failures = write_all(paths, kAvailabilityControlAttribute, kEvictDestructive, writer);
  std::string notice = failures.empty()
                           ? counted("files-destructive-eviction-started", paths.size())
                           : failed("files-free-local-space-failed", failures);
  return {std::move(notice), std::nullopt, true};
}

}  // namespace

// attribute is copied into a std::string because a string_view need not end in a null byte. The
// value is passed with an explicit size, so no terminator is stored. lsetxattr with flags 0
// creates or replaces the attribute on a symbolic link itself, not its target.
std::expected<void, ControlWriteError> XattrControlWriter::write(const std::filesystem::path& path,
                                                                 std::string_view attribute,
                                                                 std::string_view value) {
  const std::string name(attribute);
  int rc = sys::retry_eintr(
      [&] { return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0); });
  if (rc == 0) return {};
  // errno is read straight after the call, before anything else can overwrite it; the code is
  // kept, so callers can tell EBUSY apart.
  int code = errno;
  return std::unexpected(ControlWriteError{code, sys::system_error_text(code)});
}

// Any Automatic policy qualifies, whether set on the item or inherited from a parent.
bool keep_offline_eligible(const model::FileEntry& entry) {
  const auto* a = projection(entry);
  return a != nullptr && a->policy == OfflinePolicy::Automatic;
}

// Only a Pinned policy set on the item itself qualifies; an inherited pin is left out, since there
// is nothing on the item to undo.
bool automatic_storage_eligible(const model::FileEntry& entry) {
  const auto* a = projection(entry);
  return a != nullptr && a->policy == OfflinePolicy::Pinned && !a->policy_inherited;
}

bool pinned_by_parent(const model::FileEntry& entry) {
  const auto* a = projection(entry);
  return a != nullptr && a->policy == OfflinePolicy::Pinned && a->policy_inherited;
}

// Requires a non-directory entry with Automatic policy set directly on it, an idle transfer, and a
// residency other than ResidencyNotResident.
bool free_local_space_eligible(const model::FileEntry& entry) {
  const auto* a = projection(entry);
  if (entry.is_dir || a == nullptr) return false;
  if (a->policy != OfflinePolicy::Automatic || a->policy_inherited) return false;
  if (a->transfer.phase != TransferPhase::Idle) return false;
  return !std::holds_alternative<collab_types::ResidencyNotResident>(a->residency);
}

// Directories are not excluded here; the entry must be not resident and have no transfer in
// progress.
bool retry_download_eligible(const model::FileEntry& entry) {
  const auto* a = projection(entry);
  return a != nullptr && !is_resident(*a) && a->transfer.phase == TransferPhase::Idle;
}

AvailabilityOutcome run_availability_command(const AvailabilityCommand& command,
                                             std::span<const model::FileEntry* const> selected,
                                             ControlWriter& writer) {
  // Each alternative of the command variant maps to exactly one handler; adding an alternative
  // without a handler fails to compile.
  return std::visit(
      sys::Overloaded{
          [&](const command::KeepOffline&) { return run_simple(kKeepOffline, selected, writer); },
          [&](const command::UseAutomaticStorage&) {
            return run_simple(kAutomatic, selected, writer);
          },
          [&](const command::RetryDownload&) { return run_simple(kRetry, selected, writer); },
          [&](const command::FreeLocalSpace&) { return free_local_space(selected, writer); },
          [&](const command::ConfirmDestructiveEviction& c) {
            return confirm_destructive_eviction(c.paths, writer);
          },
      },
      command);
}

std::string failure_line(const std::filesystem::path& path, std::string_view error) {
  // Uses a lossy UTF-8 conversion of the native path, so names that are not valid UTF-8 still give
  // a printable line.
  return sys::lossy_utf8(path.native()) + ": " + std::string(error);
}

}  // namespace files::app
