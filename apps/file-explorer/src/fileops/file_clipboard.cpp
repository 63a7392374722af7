/*
 * Turns clipboard and drag-and-drop gestures into calls to move_into and copy_into, and into
 * status text. put_on_clipboard fills the FileClipboard. paste works on a snapshot of it and,
 * after a Cut, shrinks it to the items that failed. paste_status and paste_action_result render
 * the same PasteReport, one for the status line and one for the action's answer. drop_move and
 * drop_copy count each item's outcome into a DropReport, whose status drop_status builds.
 */
#include "fileops/file_clipboard.h"

#include "fileops/item_name.h"
#include "fileops/transfer.h"
#include "i18n/i18n.h"

namespace files::fileops {
std::string put_on_clipboard(FileClipboard& clipboard, std::vector<std::filesystem::path> paths,
                             ClipboardMode mode) {
  clipboard.paths = std::move(paths);
  clipboard.cut = mode == ClipboardMode::Cut;
  return i18n::t_args(clipboard.cut ? "files-cut" : "files-copied",
                      {{"count", i18n::count(clipboard.paths.size())}});
}

std::optional<PasteReport> paste(FileClipboard& clipboard,
                                 const std::filesystem::path& destination) {
  if (clipboard.empty()) return std::nullopt;
  // A snapshot of the items and the mode, so the loop works on what was on the clipboard when the
  // paste began.
  const std::vector<std::filesystem::path> paths = clipboard.paths;
  const bool cut = clipboard.cut;
  PasteReport report;
  report.total = paths.size();
  std::vector<std::filesystem::path> still_to_move;
  for (const auto& path : paths) {
    auto result = cut ? move_into(path, destination) : copy_into(path, destination);
    if (result) continue;
    report.failures.push_back({path, result.error()});
    // Only after a Cut do failures stay on the clipboard: cutting a, b and c where only b fails
    // leaves paths {b}, with total 3 and one failure.
    if (cut) still_to_move.push_back(path);
  }
  if (cut) clipboard.paths = std::move(still_to_move);
  return report;
}

std::string paste_status(const PasteReport& report) {
  const std::size_t failed = report.failures.size();
  if (failed > 0) {
    // total counts every attempted item, so 5 items with 2 failures report count 3 and failed 2.
    return i18n::t_args(
        "files-pasted-with-failures",
        {{"count", i18n::count(report.total - failed)}, {"failed", i18n::count(failed)}});
  }
  return i18n::t_args("files-pasted", {{"count", i18n::count(report.total)}});
}

std::expected<void, std::string> paste_action_result(const std::optional<PasteReport>& report) {
  // Unlike the status line, this answer is fixed English text rather than a translated key.
  if (!report) return std::unexpected("The clipboard is empty");
  if (report->failures.empty()) return {};
  std::string text = "paste failed: ";
  bool first = true;
  for (const auto& failure : report->failures) {
    // The separator goes before every failure but the first, so two failures read "paste failed:
    // /a: e1; /b: e2".
    if (!first) text += "; ";
    first = false;
    text += path_text(failure.path);
    text += ": ";
    text += failure.error;
  }
  return std::unexpected(text);
}

std::string with_skipped(std::string status, std::size_t skipped) {
  if (skipped == 0) return status;
  std::string count_text = i18n::t_args("files-items-skipped", {{"count", i18n::count(skipped)}});
  // With 2 skipped and an empty status, only the translated count is returned; otherwise the count
  // is wrapped together with the status.
  if (status.empty()) return count_text;
  return i18n::t_args("files-status-with-skipped", {{"status", status}, {"skipped", count_text}});
}

namespace {

/// The destination as the status names it: its file name, or the whole path when it has none.
std::string destination_label(const std::filesystem::path& destination) {
  // A path like "/" has no usable last component, so item_file_name gives nullopt and the label
  // falls back to the whole path.
  const auto name = item_file_name(destination);
  return path_text(name ? *name : destination);
}

std::string drop_status(const DropReport& report, const std::filesystem::path& destination,
                        bool copied) {
  const std::string label = destination_label(destination);
  // Failures take priority, so moved 0 with failed 1 still chooses the with-failures message; the
  // count's key is "copied" or "moved" to match that message.
  if (report.failed > 0) {
    return i18n::t_args(copied ? "files-copied-with-failures" : "files-moved-with-failures",
                        {{copied ? "copied" : "moved", i18n::count(report.moved)},
                         {"destination", label},
                         {"failed", i18n::count(report.failed)}});
  }
  if (report.moved > 0) {
    return i18n::t_args(copied ? "files-copied-to-folder" : "files-moved-to-folder",
                        {{"count", i18n::count(report.moved)}, {"destination", label}});
  }
  // Reached only when both counts are zero, for example when drop_move skipped every item.
  return i18n::t("files-nothing-to-move");
}

}  // namespace

DropReport drop_move(const std::vector<std::filesystem::path>& paths,
                     const std::filesystem::path& destination) {
  DropReport report;
  for (const auto& path : paths) {
    const auto parent = item_parent(path);
    // Skipped items count as neither moved nor failed. The comparison is textual: "/a/b" dropped
    // on "/a" is skipped because its parent equals the destination, and "/a" dropped on "/a/b" is
    // skipped because the destination lies inside it.
    if ((parent && *parent == destination) || path == destination ||
        is_same_or_inside(destination, path)) {
      continue;
    }
    if (move_into(path, destination)) {
      ++report.moved;
    } else {
      ++report.failed;
    }
  }
  report.status = drop_status(report, destination, false);
  return report;
}

DropReport drop_copy(const std::vector<std::filesystem::path>& paths,
                     const std::filesystem::path& destination) {
  DropReport report;
  for (const auto& path : paths) {
    // No skipping here, unlike drop_move: every item is attempted and counted.
    if (copy_into(path, destination)) {
      ++report.moved;
    } else {
      ++report.failed;
    }
  }
  report.status = drop_status(report, destination, true);
  return report;
}

}  // namespace files::fileops
