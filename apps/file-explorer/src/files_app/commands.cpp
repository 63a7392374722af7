/*
 * Runs each ExplorerCommand on the FileExplorerWidget. drain_commands takes the queued commands,
 * and execute visits each one, passing it to navigation on state_, click and selection handling,
 * drags, sheets, the clipboard, the trash, archive helpers or availability. A redraw is requested
 * whenever a handler returns true. Handlers that would write inside an archive view call
 * guard_read_only first, which sets a notice and counts the command as handled. Opening a plain
 * file runs on openers_, and poll_background or settle_background reports its verdict later;
 * last_click_ and drag_candidates_ carry click state between commands for double-click detection
 * and multi-item drags.
 */
#include <algorithm>

#include "archive_ops/archive_commands.h"
#include "fileops/names.h"
#include "fileops/templates.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/info_sheets.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"
#include "support/overloaded.h"
#include "vask_ui/clock.h"
#include "vask_ui/dnd.h"
#include "vask_ui/gesture.h"
#include "vask_ui/host.h"
#include "vask_ui/log.h"

// The command executor: every ExplorerCommand ends here and runs in the module that owns it.

namespace files::app {

namespace {

// The named logger is looked up on every call rather than stored.
std::shared_ptr<spdlog::logger> drag_log() {
  return vask_ui::log::get("file_explorer::drag");
}

// For example {"/a", "/b"} gives "[/a, /b]"; an empty list gives "[]".
std::string paths_text(const std::vector<std::filesystem::path>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += paths[i].string();
  }
  return out + "]";
}

}  // namespace

void FileExplorerWidget::drain_commands() {
  // Commands posted while these run wait for the next drain.
  for (const command::ExplorerCommand& c : commands_->take_all()) {
    // Each command that returns true asks for a redraw; a command returning false changes nothing
    // visible.
    if (execute(c)) state_.request_redraw();
  }
}

// Returns false, so an unsupported command only logs its name and causes no redraw.
bool FileExplorerWidget::not_available_yet(const command::ExplorerCommand& command) {
  vask_ui::log::get("file_explorer::commands")
      ->info("{} is not available yet in this build", command::command_name(command));
  return false;
}

// Returning true means the command is refused but handled, so callers return true and the
// read-only notice gets drawn.
bool FileExplorerWidget::guard_read_only() {
  if (!state_.in_archive()) return false;
  state_.set_notice(i18n::t("files-archive-read-only"));
  return true;
}

// For archive and directory paths the action is answered here. For a file, the action travels with
// the opener task and is answered in report_opened.
void FileExplorerWidget::open_item(std::filesystem::path path,
                                   std::optional<vask_actions::RequestHandle> action) {
  // Cleared, so the next click cannot pair with an earlier one into a double-click.
  last_click_.reset();
  auto answer_action = [&] {
    if (action) background_actions_.store(*action, vask_actions::ActionCompleted{});
  };
  if (auto location = model::archive_view_location(path)) {
    // A member file is not opened; a member folder is one the listing showed as a folder.
    const auto listed = state_.index_of(path);
    // A listed non-directory member only gets a notice. A path missing from the current listing,
    // or the archive view itself, is navigated to.
    if (!location->inner.empty() && listed && !state_.entries()[*listed].is_dir) {
      state_.set_notice(i18n::t("files-archive-open-after-extract"));
    } else {
      navigate(std::move(path));
    }
    return answer_action();
  }
  std::error_code ec;
  // The error_code form does not throw, so a missing or unreadable path falls through to the
  // opener.
  if (std::filesystem::is_directory(path, ec)) {
    navigate(std::move(path));
    return answer_action();
  }
  // The opener may take a while to give its verdict (a missing application, a file gone); the
  // window keeps drawing and answering meanwhile.
  openers_.start([path = std::move(path), action] {
    // The path is moved into the task and the action is copied, because the task outlives this
    // call. The verdict pairs the host's result with the action for report_opened.
    return OpenerVerdict{vask_ui::host::current().open_path(path), action};
  });
}

void FileExplorerWidget::report_opened(OpenerVerdict verdict) {
  // With an action, the result answers the action (a failure carries the error text) and no notice
  // is set. Without one, only a failure sets a notice, so success is silent.
  if (verdict.action) {
    vask_actions::Completion completion = vask_actions::ActionCompleted{};
    if (!verdict.result) completion = vask_actions::ActionFailed{verdict.result.error(), ""};
    background_actions_.store(*verdict.action, std::move(completion));
  } else if (!verdict.result) {
    state_.set_notice(verdict.result.error());
  }
}

void FileExplorerWidget::poll_background() {
  // Takes at most one verdict per call.
  if (auto verdict = openers_.take()) {
    report_opened(std::move(*verdict));
    state_.request_redraw();
  }
}

void FileExplorerWidget::settle_background() {
  // Waits for the openers to go idle, then polls until openers_ stops reporting busy, so queued
  // verdicts are reported before returning.
  openers_.wait_idle();
  while (openers_.busy())
    poll_background();
}

bool FileExplorerWidget::execute_item_click(const command::ItemClick& click) {
  const auto& entries = state_.entries();
  // An index beyond the listing is ignored and causes no redraw.
  if (click.index >= entries.size()) return false;
  auto& selection = state_.selection();
  // Toggle or range clicks edit the selection through apply_click and break any pending
  // double-click.
  if (click.toggle || click.range) {
    selection.apply_click(click.index, vask_ui::ClickMode{click.toggle, click.range});
    last_click_.reset();
    return true;
  }
  // A press on one item of a larger selection may start a drag of all of them.
  drag_candidates_.clear();
  // Candidates are cleared on every plain click and filled only when the press lands on an already
  // selected item of a larger selection. For example, with items 2, 5 and 7 selected, a press on 5
  // records all three paths in the order selected() gives.
  if (selection.count() > 1 && selection.is_selected(click.index)) {
    for (std::size_t i : selection.selected())
      drag_candidates_.push_back(entries[i].path);
  }
  TimePoint now = vask_ui::ui_clock::now();
  // Requires the same index, the same load generation (so a re-listing between clicks does not
  // pair them) and a gap below the multi-click interval.
  if (last_click_ && last_click_->index == click.index &&
      last_click_->load_generation == state_.load_generation() &&
      now - last_click_->at < vask_ui::gesture::multi_click_interval()) {
    last_click_.reset();
    open_item(entries[click.index].path);
    return true;
  }
  // The selection collapses to this item even when drag_candidates_ were just filled, so the
  // candidates keep the earlier selection for a drag.
  selection.select_only(click.index);
  last_click_ = LastClick{click.index, now, state_.load_generation()};
  return true;
}

bool FileExplorerWidget::begin_drag(const std::filesystem::path& path, bool is_dir) {
  // Only one drag at a time; returns false while one is active.
  if (drag_) return false;
  std::vector<std::filesystem::path> paths;
  // The whole candidate set is dragged only if the pressed path is among the candidates; otherwise
  // just that path.
  if (std::find(drag_candidates_.begin(), drag_candidates_.end(), path) != drag_candidates_.end()) {
    paths = drag_candidates_;
  } else {
    paths = {path};
  }
  drag_log()->debug("drag begins path={} paths={} at=({}, {})", path.string(), paths_text(paths),
                    pointer_ ? pointer_->x : 0.0f, pointer_ ? pointer_->y : 0.0f);
  // The second field is true only when exactly one path is dragged and it is a directory.
  drag_ = InAppDrag{paths, paths.size() == 1 && is_dir};
  // When start_file_drag returns true, the drag leaves the app and the in-app drag ends at once;
  // otherwise hover tracking starts.
  if (vask_ui::dnd::start_file_drag(paths)) {
    drag_log()->debug("carrying the drag out of this app as a client drag paths={}",
                      paths_text(paths));
    end_drag();
  } else {
    update_drag_hover();
  }
  return true;
}

void FileExplorerWidget::handle_drop() {
  // drag_ must be set here. It is moved out and ended before acting, so anything executed below
  // sees no active drag.
  auto destination = pointer_ ? drop_destination_at(*pointer_) : std::nullopt;
  InAppDrag drag = std::move(*drag_);
  end_drag();
  if (!destination) {
    // A drop on no destination may add the first dragged path as a favourite, through the normal
    // command path.
    if (drop_adds_favourite(drag)) execute(command::AddFavourite{drag.paths.front()});
    return;
  }
  // Checked after the drag ended, so a refused drop still clears the drag.
  if (guard_read_only()) return;
  auto report = fileops::drop_move(drag.paths, destination->path);
  if (report.refresh()) state_.refresh();
  state_.set_notice(report.status);
}

bool FileExplorerWidget::show_shortcuts() {
  Sheet sheet;
  sheet.title = i18n::t("files-shortcuts-title");
  sheet.summary = i18n::t("files-shortcuts-summary");
  // The detail lines follow this fixed order of message ids.
  for (const char* id :
       {"files-shortcuts-primary", "files-shortcuts-navigate", "files-shortcuts-grid",
        "files-shortcuts-open", "files-shortcuts-location", "files-shortcuts-new-folder",
        "files-shortcuts-edit", "files-shortcuts-hidden", "files-shortcuts-size",
        "files-shortcuts-context", "files-shortcuts-close"}) {
    sheet.details.push_back(i18n::t(id));
  }
  open_sheet(std::move(sheet));
  return true;
}

bool FileExplorerWidget::show_properties() {
  const model::FileEntry* entry = state_.primary_entry();
  // With no primary entry, no sheet opens and nothing is redrawn.
  if (entry == nullptr) return false;
  open_sheet(properties_sheet(*entry));
  return true;
}

bool FileExplorerWidget::show_availability() {
  const model::FileEntry* entry = state_.primary_entry();
  if (entry == nullptr) return false;
  auto sheet = availability_sheet(*entry);
  // availability_sheet may give no sheet for an entry; then nothing opens.
  if (!sheet) return false;
  open_sheet(std::move(*sheet));
  return true;
}

void FileExplorerWidget::open_sheet(Sheet sheet) {
  // Replaces any sheet already open; the focus request asks for the sheet to take focus.
  sheet_ = std::move(sheet);
  sheet_focus_request_ = true;
  state_.request_redraw();
}

void FileExplorerWidget::close_sheet() {
  sheet_.reset();
  sheet_focus_request_ = false;
  state_.request_redraw();
}

bool FileExplorerWidget::run_archive(archive_ops::ArchiveOutcome outcome) {
  if (outcome.refresh) state_.refresh();
  if (outcome.status) state_.set_notice(*outcome.status);
  // True when the listing was refreshed or a notice was set, which drives the redraw; run_trash
  // below follows the same rule.
  return outcome.refresh || outcome.status.has_value();
}

bool FileExplorerWidget::run_trash(fileops::TrashOutcome outcome) {
  if (outcome.refresh) state_.refresh();
  if (outcome.status) state_.set_notice(*outcome.status);
  return outcome.refresh || outcome.status.has_value();
}

bool FileExplorerWidget::copy_or_cut(fileops::ClipboardMode mode) {
  auto paths = state_.selected_paths();
  if (paths.empty()) return false;
  // Copying out of an archive view is allowed; only Cut is refused there. An empty selection
  // returns false without a notice.
  if (mode == fileops::ClipboardMode::Cut && guard_read_only()) return true;
  state_.set_notice(fileops::put_on_clipboard(clipboard_, std::move(paths), mode));
  return true;
}

bool FileExplorerWidget::paste() {
  if (guard_read_only()) return true;
  auto report = fileops::paste(clipboard_, state_.current_folder());
  // No report means nothing was pasted, so no refresh and no redraw.
  if (!report) return false;
  state_.refresh();
  state_.set_notice(fileops::paste_status(*report));
  return true;
}

bool FileExplorerWidget::delete_selection() {
  if (guard_read_only()) return true;
  auto paths = state_.selected_paths();
  if (paths.empty()) return false;
  auto trash = fileops::Trash::home();
  // With no home Trash the command returns false without a notice.
  if (!trash) return false;
  // Inside the Trash the paths go into a confirmation sheet instead of being moved.
  if (fileops::is_trash_folder(*trash, state_.current_folder())) {
    // Items already in the Trash are deleted for good, and only after a confirmation.
    auto confirmation = fileops::permanent_delete_confirmation(paths.size());
    open_sheet(Sheet{confirmation.title, confirmation.summary, confirmation.details,
                     PermanentDeleteAction{std::move(paths)}});
    return true;
  }
  return run_trash(fileops::move_to_trash(*trash, paths, trash_undo_));
}

bool FileExplorerWidget::new_folder() {
  if (guard_read_only()) return true;
  return show_created(fileops::new_folder(state_.current_folder()));
}

bool FileExplorerWidget::new_from_template(const std::filesystem::path& template_path) {
  if (guard_read_only()) return true;
  return show_created(fileops::new_from_template(template_path, state_.current_folder()));
}

bool FileExplorerWidget::show_created(const std::expected<fileops::Created, std::string>& created) {
  if (!created) {
    state_.set_notice(created.error());
    return true;
  }
  // The refresh runs before select_and_rename, so the new entry is in the listing to be selected.
  state_.refresh();
  select_and_rename(created->path);
  // After the rename began (which clears the status): the creation stays reported.
  state_.set_notice(created->status);
  return true;
}

std::expected<void, std::string> FileExplorerWidget::open_terminal() {
  auto started = vask_ui::host::current().start_in_folder("terminal", state_.current_folder());
  // The host's error text gets a prefix, and execute shows it as a notice.
  if (!started) return std::unexpected("could not open terminal: " + started.error());
  return {};
}

bool FileExplorerWidget::execute(const command::ExplorerCommand& cmd) {
  using namespace command;
  // Looked up anew for each trash command, so a missing home Trash makes those commands return
  // false.
  auto trash = [] { return fileops::Trash::home(); };
  // Each handler returns whether to redraw; handlers for void calls use the comma operator to
  // return true after the call.
  return std::visit(
      Overloaded{
          [&](const Refresh&) { return state_.refresh(), true; },
          [&](const GoToFolder& c) { return navigate(c.path), true; },
          [&](const GoToTypedPath& c) {
            std::error_code ec;
            // A regular file is opened; anything else, including a path that does not exist, is
            // navigated to.
            if (std::filesystem::is_regular_file(c.path, ec)) {
              open_item(c.path);
            } else {
              navigate(c.path);
            }
            return true;
          },
          [&](const GoUp&) { return state_.go_up(), true; },
          [&](const GoBack&) { return state_.go_back(), true; },
          [&](const GoForward&) { return state_.go_forward(), true; },
          [&](const OpenEntry& c) { return open_item(c.path), true; },
          [&](const SetViewMode& c) { return state_.set_view_mode(c.mode), true; },
          [&](const SetSortKey& c) { return state_.set_sort_key(c.key), true; },
          [&](const SetSortDirection& c) { return state_.set_sort_order(c.order), true; },
          [&](const ToggleHidden&) { return state_.toggle_hidden(), true; },
          [&](const OpenTerminal&) {
            if (auto started = open_terminal(); !started) state_.set_notice(started.error());
            return true;
          },
          [&](const ItemClick& c) { return execute_item_click(c); },
          [&](const ItemContext& c) {
            // A context click on an unselected item selects only it, while on a selected item it
            // keeps the selection. No index clears the selection; an out-of-range index leaves it
            // as it is.
            if (c.index && *c.index < state_.entries().size()) {
              if (!state_.selection().is_selected(*c.index))
                state_.selection().select_only(*c.index);
            } else if (!c.index) {
              state_.selection().clear();
            }
            last_click_.reset();
            return true;
          },
          [&](const MoveFocus& c) { return move_focus(c.index, c.extend), true; },
          [&](const SortByColumn& c) {
            // The same column flips the order, for example Ascending to Descending. A new column
            // sets the key and keeps the current order.
            if (c.key == state_.sort_key()) {
              state_.set_sort_order(state_.sort_order() == model::SortOrder::Ascending
                                        ? model::SortOrder::Descending
                                        : model::SortOrder::Ascending);
            } else {
              state_.set_sort_key(c.key);
            }
            return true;
          },
          [&](const ArmDrag& c) {
            // Only records the press for a possible drag; returns false because nothing visible
            // changes yet.
            armed_ = ArmedPress{c.path, c.is_dir, c.position};
            return false;
          },
          [&](const BeginDrag& c) { return begin_drag(c.path, c.is_dir); },
          [&](const ShowShortcuts&) { return show_shortcuts(); },
          [&](const CopySelection&) { return copy_or_cut(fileops::ClipboardMode::Copy); },
          [&](const CutSelection&) { return copy_or_cut(fileops::ClipboardMode::Cut); },
          [&](const Paste&) { return paste(); },
          [&](const NewFolder&) { return new_folder(); },
          [&](const NewFromTemplate& c) { return new_from_template(c.template_path); },
          [&](const BeginRename&) { return begin_rename(); },
          [&](const CommitRename&) { return commit_rename(); },
          [&](const CancelRename&) { return cancel_rename(); },
          [&](const DeleteSelection&) { return delete_selection(); },
          [&](const UndoTrash&) {
            // Undo is refused inside an archive view.
            if (guard_read_only()) return true;
            auto t = trash();
            return t ? run_trash(fileops::undo_trash(*t, trash_undo_)) : false;
          },
          [&](const RestoreSelection&) {
            auto t = trash();
            return t ? run_trash(
                           fileops::restore_selection(*t, state_.selected_paths(), trash_undo_))
                     : false;
          },
          [&](const ConfirmEmptyTrash&) {
            // The request is built from the number of listed entries; its status and confirmation
            // are applied independently.
            auto request = fileops::empty_trash_request(state_.entries().size());
            if (request.status) state_.set_notice(*request.status);
            if (request.confirmation) {
              open_sheet(Sheet{request.confirmation->title, request.confirmation->summary,
                               request.confirmation->details, EmptyTrashAction{}});
            }
            return true;
          },
          [&](const PurgePaths& c) {
            auto t = trash();
            return t ? run_trash(fileops::purge_paths(*t, c.paths, trash_undo_)) : false;
          },
          [&](const EmptyTrash&) {
            auto t = trash();
            return t ? run_trash(fileops::empty_trash(*t, trash_undo_)) : false;
          },
          [&](const ShowProperties&) { return show_properties(); },
          [&](const ShowAvailability&) { return show_availability(); },
          [&](const ExtractSelectedArchive&) {
            // Extraction writes next to the archive, never into an archive view.
            if (guard_read_only()) return true;
            return run_archive(archive_ops::extract_selected_archives(state_.selected_paths(),
                                                                      state_.current_folder()));
          },
          [&](const ExtractArchive& c) {
            // The archive that contains the folder on view; the command's own path only when
            // the window is not inside one any more.
            auto location = model::archive_view_location(state_.current_folder());
            std::filesystem::path archive = location ? location->archive : c.archive;
            // An empty path means neither the view nor the command named an archive; the command
            // returns false with no notice.
            if (archive.empty()) return false;
            std::vector<std::filesystem::path> visible;
            // Every listed path goes along as visible, while the selection passed is empty and the
            // widget's selection is cleared before extraction.
            for (const auto& entry : state_.entries())
              visible.push_back(entry.path);
            std::vector<std::filesystem::path> selection;
            state_.selection().clear();
            return run_archive(archive_ops::extract_containing_archive(archive, visible, selection,
                                                                       state_.current_folder()));
          },
          [&](const CompressSelection&) {
            // Compression is refused inside an archive view, like extraction.
            if (guard_read_only()) return true;
            return run_archive(
                archive_ops::compress_selection(state_.selected_paths(), state_.current_folder()));
          },
          [&](const AddFavourite& c) { return add_favourite(c.path); },
          [&](const RemoveFavourite& c) { return remove_favourite(c.path); },
          [&](const MoveFavourite& c) { return move_favourite(c.from, c.to); },
          [&](const OpenSortMenu& c) { return open_sort_menu(c.position), true; },
          [&](const OpenViewMenu& c) { return open_view_menu(c.position), true; },
          [&](const OpenTemplateMenu& c) {
            // The submenu follows the menu it belongs to, wherever that opened last.
            return open_template_menu(last_menu_position_.value_or(c.position)), true;
          },
          [&](const OpenFavouriteMenu& c) { return open_favourite_menu(c.path, c.position), true; },
          [&](const KeepOffline& c) { return run_availability(c); },
          [&](const UseAutomaticStorage& c) { return run_availability(c); },
          [&](const FreeLocalSpace& c) { return run_availability(c); },
          [&](const RetryDownload& c) { return run_availability(c); },
          [&](const ConfirmDestructiveEviction& c) { return run_availability(c); },
          [&](const auto& other) { return not_available_yet(other); },
      },
      cmd);
}

}  // namespace files::app
