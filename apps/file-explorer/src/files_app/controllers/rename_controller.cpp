/*
 * Runs an inline rename of one entry. begin copies the single selected entry's name into a text
 * field, records the entry's index and the folder's load generation, and preselects the stem.
 * While the rename is open, route turns Escape, Enter and presses outside the label into
 * CancelRename or CommitRename commands on the window's queue, and the matching handlers run
 * later. sync ends the rename when the folder is reloaded or the index falls out of range, and
 * keeps the stored text in step with the field. commit passes the old and new names to fileops,
 * then closes, stays open on failure, or refreshes and reselects the renamed item.
 */
#include "files_app/controllers/rename_controller.h"

#include "fileops/names.h"
#include "i18n/i18n.h"
#include "vask_ui/widgets/container.h"

namespace files::app {

namespace cmd = command;

namespace {

// The part of a file name a user usually means to change: everything before the last
// extension. Folders and names whose only dot leads them (".bashrc") are edited whole.
std::size_t stem_length(const model::FileEntry& entry) {
  // Folders are edited whole, so a folder named "a.b" selects all 3 characters.
  if (entry.is_dir) return entry.name.size();
  // rfind takes the last dot, so "report.tar.gz" gives 10 and selects "report.tar", while
  // ".bashrc" has its dot at 0 and selects all 7 characters.
  std::size_t dot = entry.name.rfind('.');
  if (dot == std::string::npos || dot == 0) return entry.name.size();
  return dot;
}

// True only for a pointer press of the primary button; any other event kind or button gives false.
bool is_primary_press(const vask_ui::Event& event) {
  const auto* press = std::get_if<vask_ui::PointerPress>(&event);
  return press != nullptr && press->button == vask_ui::PointerButton::Primary;
}

}  // namespace

// The field's id, placeholder and accessible name are set once here; its text is set for each
// rename in begin.
RenameController::RenameController(WindowContext& window)
    : state_(window.state()), commands_(window.commands()), window_(window) {
  input_.set_control_id("files.rename_input");
  input_.set_placeholder(i18n::t("files-new-name-placeholder"));
  input_.set_accessible_name(i18n::t("files-action-rename-prompt"));
}

Outcome RenameController::handle(const cmd::BeginRename&) {
  return begin();
}

Outcome RenameController::begin() {
  const auto& selection = state_.selection();
  // A rename needs exactly one selected entry whose index lies within the entries; otherwise
  // nothing opens and none is returned.
  if (selection.count() != 1) return Outcome::none();
  const std::size_t index = selection.selected().front();
  if (index >= state_.entries().size()) return Outcome::none();
  const model::FileEntry& entry = state_.entries()[index];
  // The index and the load generation together pin the entry, so sync can cancel when a reload
  // renumbers the entries.
  rename_ = InlineRename{index, entry.name};
  generation_ = state_.load_generation();
  input_.set_text(entry.name);
  // Selecting from 0 to the stem length lets typing replace the name but keep the extension:
  // "photo.jpg" selects its first 5 characters.
  input_.set_selection(0, stem_length(entry));
  input_.focus_changed(true);
  state_.clear_notice();
  return Outcome::done();
}

Outcome RenameController::handle(const cmd::RenameCreated& c) {
  auto index = state_.index_of(c.path);
  if (!index) return Outcome::none();
  state_.selection().select_only(*index);
  window_.rebuild_view();
  window_.scroll_into_view(*index);
  // The creation's notice stays: the field opens without clearing it.
  std::optional<std::string> notice = state_.notice();
  // begin clears the state's notice, so the notice is read beforehand and put back on the returned
  // outcome.
  Outcome outcome = begin();
  if (notice) outcome.notice = std::move(notice);
  return outcome;
}

Outcome RenameController::handle(const cmd::CancelRename&) {
  return cancel();
}

Outcome RenameController::cancel() {
  // With no rename open this returns none, so a second cancel does nothing.
  if (!rename_) return Outcome::none();
  rename_.reset();
  input_.focus_changed(false);
  return Outcome::done();
}

Outcome RenameController::handle(const cmd::CommitRename&) {
  return commit();
}

Outcome RenameController::commit() {
  if (!rename_) return Outcome::none();
  // If the entries shrank under the rename, the stored index no longer names an entry and the
  // rename is just closed.
  if (rename_->index >= state_.entries().size()) return cancel();
  const model::FileEntry& entry = state_.entries()[rename_->index];
  // Uses the stored text, not the field's current text; route and sync copy the field's text into
  // it.
  fileops::RenameCommit result = fileops::commit_rename(entry.path, entry.name, rename_->text);
  switch (result.kind) {
    case fileops::RenameCommit::Kind::Cancelled:
      return cancel();
    case fileops::RenameCommit::Kind::Failed:
      // The field stays open with the text, so the name can be corrected.
      return Outcome::failed(result.status);
    case fileops::RenameCommit::Kind::Renamed:
      (void)cancel();
      // After the refresh the item is found by its new path, not by the old index.
      state_.refresh();
      // The renamed item stays selected under its new name.
      if (auto index = state_.index_of(result.new_path)) state_.selection().select_only(*index);
      return Outcome::said(result.status);
  }
  return Outcome::none();
}

std::optional<vask_ui::EventResult> RenameController::route(const vask_ui::Event& event,
                                                            const RenameGeometry& geometry) {
  // With no rename open the event is left to others.
  if (!rename_) return std::nullopt;
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    if (key->key == vask_ui::Key::Escape) {
      // Escape only posts CancelRename; the field closes when the queued command is handled.
      commands_->push(cmd::CancelRename{});
      return vask_ui::EventResult::Handled;
    }
    if (key->key == vask_ui::Key::Enter) {
      // commit reads only the stored text, so the field's text is copied before CommitRename is
      // posted.
      rename_->text = input_.text();
      commands_->push(cmd::CommitRename{});
      return vask_ui::EventResult::Handled;
    }
  }
  if (is_primary_press(event)) {
    const auto& press = std::get<vask_ui::PointerPress>(event);
    // A press must fall in both the label and the visible viewport to reach the field; a press on
    // a clipped part of the label commits.
    if (geometry.label && geometry.label->contains(press.position) &&
        geometry.viewport.contains(press.position)) {
      return input_.handle_event(event);
    }
    rename_->text = input_.text();
    commands_->push(cmd::CommitRename{});
    return vask_ui::EventResult::Handled;
  }
  // Wheel events scroll the content under the field; everything else is the field's.
  if (std::holds_alternative<vask_ui::Wheel>(event)) return std::nullopt;
  // The field's result is ignored and the event is reported handled, so keys never leak to the
  // file view.
  input_.handle_event(event);
  return vask_ui::EventResult::Handled;
}

void RenameController::sync(const vask_ui::FrameContext& frame) {
  if (!rename_) return;
  // Another folder (or a reload) gives the entries new indices: the rename cannot follow.
  if (state_.load_generation() != generation_ || rename_->index >= state_.entries().size()) {
    (void)cancel();
    return;
  }
  input_.sync(frame);
  // take_edited is checked after the field's sync, so the stored text picks up the field's latest
  // edits.
  if (input_.take_edited()) rename_->text = input_.text();
}

void RenameController::draw(vask_ui::Canvas& canvas, const RenameGeometry& geometry) {
  if (!rename_ || !geometry.label) return;  // the entry is scrolled out of sight
  // The field is laid out again only when the label moved, then drawn clipped to the viewport so a
  // half-scrolled label stays inside the view.
  if (input_.rect() != *geometry.label) vask_ui::layout_child(input_, *geometry.label);
  vask_ui::ClipScope clip(canvas, geometry.viewport);
  input_.draw(canvas);
}

std::optional<vask_ui::TimePoint> RenameController::next_wake_deadline() const {
  // Wake deadlines and the caret exist only while a rename is open.
  return rename_ ? input_.next_wake_deadline() : std::nullopt;
}

std::optional<vask_ui::Rect> RenameController::caret() const {
  return rename_ ? input_.input_caret_rect() : std::nullopt;
}

}  // namespace files::app
