/*
 * Turns the explorer's Trash commands into Trash operations and reports each as a TrashOutcome: a
 * status text, whether to refresh the view, and whether it failed. The caller keeps one optional
 * TrashUndo. move_to_trash fills it by comparing Trash/files name snapshots taken before and after
 * the move, and undo_trash consumes it. Restoring, purging and emptying the Trash clear it first.
 * Selected Trash entries are found by their in-Trash file name, through a fresh listing.
 */
#include "fileops/trash_commands.h"

#include <fcntl.h>

#include <algorithm>
#include <set>

#include "fileops/dir_entries.h"
#include "fileops/item_name.h"
#include "i18n/i18n.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files::fileops {

using sys::UniqueFd;

namespace {

// Neither refreshes nor counts as a failure; only undo_unavailable uses it.
TrashOutcome status_only(std::string status) {
  return {std::move(status), false};
}

/// A command that failed: the status tells why, and the caller reports the failure as such.
TrashOutcome failure(std::string status, bool refresh) {
  return {std::move(status), refresh, true};
}

TrashOutcome undo_unavailable() {
  return status_only(i18n::t("files-undo-trash-unavailable"));
}

/// The listing matched against `paths`, or the listing's error text.
std::expected<std::vector<TrashItem>, std::string> matched_items(
    const Trash& trash, const std::vector<std::filesystem::path>& paths) {
  auto items = trash.list();
  if (!items) return std::unexpected(items.error());
  return match_trash_items(*items, paths);
}

}  // namespace

// Nullopt when Trash/files cannot be opened or its entries cannot be read; move_to_trash and
// undo_trash treat that as "names unknown".
TrashSnapshot take_trash_snapshot(const Trash& trash) {
  UniqueFd dir_fd(sys::retry_eintr(
      [&] { return ::open(trash.files_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!dir_fd) return std::nullopt;
  auto names = read_entry_names(dir_fd.get());
  if (!names) return std::nullopt;
  return std::move(*names);
}

bool is_trash_folder(const Trash& trash, const std::filesystem::path& folder) {
  // Component-wise: a trailing separator does not make another folder.
  const auto files = trash.files_dir();
  return item_file_name(folder) == item_file_name(files) &&
         item_parent(folder) == item_parent(files);
}

std::vector<TrashItem> match_trash_items(const std::vector<TrashItem>& items,
                                         const std::vector<std::filesystem::path>& paths) {
  // Paths without a file name are skipped and repeated names collapse, so matched holds each
  // listed item at most once, in the listing's order.
  std::set<std::string> names;
  for (const auto& path : paths) {
    if (auto name = item_file_name(path)) names.insert(name->native());
  }
  std::vector<TrashItem> matched;
  for (const TrashItem& item : items) {
    if (names.contains(item.trash_name)) matched.push_back(item);
  }
  return matched;
}

TrashOutcome move_to_trash(const Trash& trash, const std::vector<std::filesystem::path>& paths,
                           std::optional<TrashUndo>& undo) {
  // Nothing to do: no status, no refresh, and the previous undo is kept.
  if (paths.empty()) return {};
  // A Trash that does not exist yet is made first, so that even the first move to it has a
  // "before" to compare with and can be undone.
  if (auto ready = trash.prepare(); !ready) {
    return failure(i18n::t_args("files-delete-failed", {{"error", ready.error()}}), true);
  }
  const TrashSnapshot before = take_trash_snapshot(trash);
  if (auto trashed = trash.trash(paths); !trashed) {
    // Trash::trash stops at the first failure with earlier items already moved, so the view is
    // refreshed; the old undo is left as it was.
    return failure(i18n::t_args("files-delete-failed", {{"error", trashed.error()}}), true);
  }
  // The previous undo is dropped on success even if the new move cannot be recorded.
  undo.reset();
  if (before) {
    if (const TrashSnapshot after = take_trash_snapshot(trash)) {
      const std::set<std::string> old_names(before->begin(), before->end());
      TrashUndo record;
      for (const std::string& name : *after) {
        if (!old_names.contains(name)) record.names.push_back(name);
      }
      // New names count only when they match the paths one for one. For example, if 3 paths are
      // trashed while another program adds 1 item, there are 4 new names, and no undo is offered.
      if (record.names.size() == paths.size()) undo = std::move(record);
    }
  }
  return {i18n::t_args("files-moved-to-trash", {{"count", i18n::count(paths.size())}}), true};
}

TrashOutcome undo_trash(const Trash& trash, std::optional<TrashUndo>& undo) {
  if (!undo) return undo_unavailable();
  // Every recorded name must still be directly in Trash/files; one missing name discards the whole
  // undo.
  const TrashSnapshot now = take_trash_snapshot(trash);
  const bool all_there =
      now && std::all_of(undo->names.begin(), undo->names.end(), [&](const std::string& name) {
        return std::find(now->begin(), now->end(), name) != now->end();
      });
  if (!all_there) {
    undo.reset();
    return undo_unavailable();
  }
  // Each name is its own file name, so match_trash_items finds the items by it.
  std::vector<std::filesystem::path> names(undo->names.begin(), undo->names.end());
  auto matched = matched_items(trash, names);
  // The undo is kept, so the command can be tried again.
  if (!matched) {
    return failure(i18n::t_args("files-undo-trash-failed", {{"error", matched.error()}}), false);
  }
  if (auto restored = trash.restore(*matched); !restored) {
    // The record stays: the user can free the location and try again.
    return failure(i18n::t_args("files-undo-trash-failed", {{"error", restored.error()}}), false);
  }
  const std::size_t expected = undo->names.size();
  undo.reset();
  // Names without a readable record are not matched; the matched ones are restored, but the status
  // reports the undo as unavailable.
  if (matched->size() != expected) return {i18n::t("files-undo-trash-unavailable"), true};
  return {i18n::t_args("files-undo-trash-restored", {{"count", i18n::count(matched->size())}}),
          true};
}

TrashOutcome restore_selection(const Trash& trash, const std::vector<std::filesystem::path>& paths,
                               std::optional<TrashUndo>& undo) {
  // Cleared even for an empty selection.
  undo.reset();
  if (paths.empty()) return {};
  auto matched = matched_items(trash, paths);
  if (!matched) {
    return failure(i18n::t_args("files-restore-failed", {{"error", matched.error()}}), false);
  }
  if (auto restored = trash.restore(*matched); !restored) {
    return failure(i18n::t_args("files-restore-failed", {{"error", restored.error()}}), false);
  }
  return {i18n::t_args("files-restored", {{"count", i18n::count(matched->size())}}), true};
}

TrashOutcome purge_paths(const Trash& trash, const std::vector<std::filesystem::path>& paths,
                         std::optional<TrashUndo>& undo) {
  undo.reset();
  // There is no empty-paths shortcut: no paths match nothing, purging an empty list succeeds, and
  // the status reports 0 items deleted.
  auto matched = matched_items(trash, paths);
  if (!matched) {
    return failure(i18n::t_args("files-delete-failed", {{"error", matched.error()}}), false);
  }
  if (auto purged = trash.purge(*matched); !purged) {
    // Purging stops at the first failure with earlier items already gone, hence the refresh.
    return failure(i18n::t_args("files-delete-failed", {{"error", purged.error()}}), true);
  }
  return {i18n::t_args("files-permanently-deleted", {{"count", i18n::count(matched->size())}}),
          true};
}

TrashOutcome empty_trash(const Trash& trash, std::optional<TrashUndo>& undo) {
  undo.reset();
  // Only items with a readable record are listed, so entries without one stay in Trash/files.
  auto items = trash.list();
  if (!items) {
    return failure(i18n::t_args("files-empty-trash-failed", {{"error", items.error()}}), false);
  }
  if (auto purged = trash.purge(*items); !purged) {
    return failure(i18n::t_args("files-empty-trash-failed", {{"error", purged.error()}}), true);
  }
  // Checked after the purge, so even an empty listing goes through purge and its size-cache
  // pruning.
  if (items->empty()) return {i18n::t("files-trash-already-empty"), true};
  return {i18n::t_args("files-emptied-trash", {{"count", i18n::count(items->size())}}), true};
}

TrashConfirmation permanent_delete_confirmation(std::size_t count) {
  return {i18n::t_args("files-permanent-delete-title", {{"count", i18n::count(count)}}),
          i18n::t_args("files-permanent-delete-summary", {{"count", i18n::count(count)}}),
          {i18n::t("files-permanent-delete-loss")},
          i18n::t("files-permanent-delete-confirm")};
}

EmptyTrashRequest empty_trash_request(std::size_t visible_entries) {
  if (visible_entries == 0) return {i18n::t("files-trash-already-empty"), std::nullopt};
  return {std::nullopt, TrashConfirmation{i18n::t("files-empty-trash-title"),
                                          i18n::t_args("files-empty-trash-summary",
                                                       {{"count", i18n::count(visible_entries)}}),
                                          {i18n::t("files-permanent-delete-loss")},
                                          i18n::t("files-empty-trash-confirm")}};
}

}  // namespace files::fileops
