/*
 * Runs the merge review of a conflict. handle opens a checking sheet for the primary entry,
 * records the review together with the sheet counter, and starts read_merge_preflight in a
 * background job. poll takes the finished preflight and drops it unless it matches the active
 * review's conflict and version and that same sheet is still up. It then rewrites the sheet's
 * summary and details from the projection. Only a projection marked safe adds the apply action; a
 * missing or unsafe one says the merge needs review.
 */
#include "files_app/controllers/merge_review_controller.h"

#include <collab_types/attribute_names.h>
#include <sys/xattr.h>

#include <cerrno>

#include "i18n/i18n.h"

namespace files::app {

namespace ct = collab_types;

std::optional<ct::MergePreflightProjectionV1> read_merge_preflight(
    const std::filesystem::path& path, const ct::Uuid& conflict) {
  // The attribute name is the preflight prefix followed by the conflict's id in text form.
  const std::string name =
      std::string(ct::attribute_names::kMergePreflightPrefix) + conflict.to_string();
  // One byte more than the bound tells a value that is too long from one that just fits.
  std::string value(ct::kMergePreflightMaxBytes + 1, '\0');
  ssize_t n;
  // A call cut short by a signal is retried; any other failure gives no preflight.
  do {
    n = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
  } while (n < 0 && errno == EINTR);
  // A value longer than the buffer fails with n < 0; one that exactly fills the extra byte passes
  // that check but is still above the bound and is rejected here.
  if (n < 0 || static_cast<std::size_t>(n) > ct::kMergePreflightMaxBytes) return std::nullopt;
  // Trimming to the bytes read lets the parser see only the attribute's value.
  value.resize(static_cast<std::size_t>(n));
  return ct::parse_merge_preflight(value, conflict);
}

Outcome MergeReviewController::handle(const command::ReviewMerge& c) {
  const model::FileEntry* entry = state_.primary_entry();
  // Only a primary entry that carries history can be reviewed; anything else is reported as a
  // failure.
  if (entry == nullptr || !entry->history)
    return Outcome::failed(i18n::t("files-select-file-with-history"));
  window_.show_sheet(Sheet{.title = i18n::t_args("files-merge-review-title",
                                                 {{"name", entry->path.filename().string()}}),
                           .summary = i18n::t("files-merge-review-checking"),
                           .details = {i18n::t_args("files-merge-review-incoming",
                                                    {{"device", names_.device(c.device)}}),
                                       i18n::t("files-merge-review-checking-detail")}});
  // sheets_opened() is read after show_sheet, so it counts this review's sheet and poll can tell
  // whether a newer sheet has replaced it.
  active_ = Review{c.conflict, c.version, window_.sheets_opened()};
  // The path and ids are captured by value, so the worker never reads state_ or the entry pointer.
  preflights_.start([path = entry->path, conflict = c.conflict, version = c.version] {
    return Preflight{conflict, version, read_merge_preflight(path, conflict)};
  });
  return Outcome::done();
}

std::optional<Outcome> MergeReviewController::poll() {
  auto result = preflights_.take();
  if (!result) return std::nullopt;
  // Only the review that is still on screen takes its preflight.
  if (!active_ || active_->conflict != result->conflict || active_->version != result->version)
    return std::nullopt;
  // The review ends here whether or not its sheet is still up, so a preflight is applied at most
  // once.
  const Review review = *std::exchange(active_, std::nullopt);
  // A closed sheet, or a newer one, means the window has moved on: the result is dropped with no
  // outcome.
  if (!window_.sheet() || window_.sheets_opened() != review.sheet) return std::nullopt;
  // The sheet is copied, so its title is kept and only the summary, the details and perhaps the
  // action change.
  Sheet sheet = *window_.sheet();
  const auto& p = result->projection;
  if (!p) {
    sheet.summary = i18n::t("files-merge-review-needs-review");
    sheet.details = {i18n::t("files-merge-review-unavailable"),
                     i18n::t("files-merge-review-no-apply")};
  } else if (p->safe) {
    sheet.summary = i18n::t("files-merge-review-safe");
    sheet.details = {p->explanation, p->diff_summary, i18n::t("files-merge-review-undo")};
    // The apply action carries the ids the preflight was checked against.
    sheet.action = ApplySafeMerge{review.conflict, review.version};
  } else {
    sheet.summary = i18n::t("files-merge-review-needs-review");
    sheet.details = {p->explanation, p->diff_summary, i18n::t("files-merge-review-no-apply")};
  }
  window_.show_sheet(std::move(sheet));
  return Outcome::done();
}

}  // namespace files::app
