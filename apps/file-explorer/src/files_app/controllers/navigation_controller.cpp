/*
 * Turns navigation and view commands into calls on the window's ExplorerState, and opens items.
 * open_item navigates at once to archive locations and folders. It hands regular files to the host
 * opener in a background job, along with the folder, the notice serial and whether the file was
 * listed, so that a late answer can be judged. poll takes one verdict at a time: for an automation
 * request it stores completion or failure in the completion slot; otherwise a failure is shown
 * only while still_current holds. Most handlers return done, while a file handed to the opener and
 * a terminal that started return none.
 */
#include "files_app/controllers/navigation_controller.h"

#include "i18n/i18n.h"
#include "model/archive_reader.h"
#include "vask_ui/host.h"

namespace files::app {

namespace cmd = command;

Outcome NavigationController::handle(const cmd::Refresh&) {
  state_.refresh();
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::GoToFolder& c) {
  state_.navigate(c.path);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::GoToTypedPath& c) {
  std::error_code ec;
  // A typed path that names a regular file is opened as an item. Anything else, including a
  // missing path or a failed check, is navigated to.
  if (std::filesystem::is_regular_file(c.path, ec)) return open_item(c.path);
  state_.navigate(c.path);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::GoUp&) {
  state_.go_up();
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::GoBack&) {
  state_.go_back();
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::GoForward&) {
  state_.go_forward();
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::OpenPrimary&) {
  const model::FileEntry* primary = state_.primary_entry();
  // With no primary entry there is nothing to open and nothing is reported.
  if (primary == nullptr) return Outcome::none();
  return open_item(primary->path);
}

Outcome NavigationController::handle(const cmd::SetViewMode& c) {
  state_.set_view_mode(c.mode);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::SetSortKey& c) {
  state_.set_sort_key(c.key);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::SetSortDirection& c) {
  state_.set_sort_order(c.order);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::SortByColumn& c) {
  // The column of the current key flips the direction; another column sorts by its key.
  if (c.key != state_.sort_key()) return handle(cmd::SetSortKey{c.key});
  // Example: clicking the current key's column while Ascending sets Descending; a second click
  // sets Ascending again.
  const bool ascending = state_.sort_order() == model::SortOrder::Ascending;
  state_.set_sort_order(ascending ? model::SortOrder::Descending : model::SortOrder::Ascending);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::ToggleHidden&) {
  state_.toggle_hidden();
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::SetZoom& c) {
  state_.set_zoom(c.step);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::ZoomBy& c) {
  state_.zoom_by(c.delta);
  return Outcome::done();
}

Outcome NavigationController::handle(const cmd::OpenTerminal&) {
  // Success returns none, so only a failure puts text before the user.
  if (auto started = open_terminal(); !started) return Outcome::failed(started.error());
  return Outcome::none();
}

std::expected<void, std::string> NavigationController::open_terminal() {
  // The prefix makes the notice say what could not be started.
  auto started = vask_ui::host::current().start_in_folder("terminal", state_.current_folder());
  if (!started) return std::unexpected("could not open terminal: " + started.error());
  return {};
}

Outcome NavigationController::open_item(std::filesystem::path path,
                                        std::optional<vask_actions::RequestHandle> action) {
  // Archives and folders finish here, so their action is answered at once; for files the action is
  // answered later in poll.
  auto answer_action = [&] {
    if (action) actions_.store(*action, vask_actions::ActionCompleted{});
  };
  if (auto location = model::archive_view_location(path)) {
    answer_action();
    // A member file is not opened; a member folder is one the listing showed as a folder.
    const auto listed = state_.index_of(path);
    // Example: a path inside an archive, with a non-empty inner part, whose listed entry is not a
    // folder gets the extract notice; a member missing from the listing is navigated to.
    if (!location->inner.empty() && listed && !state_.entries()[*listed].is_dir) {
      return Outcome::said(i18n::t("files-archive-open-after-extract"));
    }
    state_.navigate(std::move(path));
    return Outcome::done();
  }
  std::error_code ec;
  // A failed check sets ec and counts as not a folder, so the path goes on to the opener.
  if (std::filesystem::is_directory(path, ec)) {
    answer_action();
    state_.navigate(std::move(path));
    return Outcome::done();
  }
  // The opener may take a while to give its verdict (a missing application, a file gone); the
  // window keeps drawing and answering meanwhile.
  const bool listed = state_.index_of(path).has_value();
  OpenerAsked asked{std::move(path), state_.current_folder(), state_.notice_serial(), listed};
  // The job owns the path, the snapshot and the request handle, so nothing it holds points into
  // state_ while it runs.
  openers_.start([asked = std::move(asked), action]() mutable {
    auto result = vask_ui::host::current().open_path(asked.path);
    return OpenerVerdict{std::move(result), action, std::move(asked)};
  });
  // none here: any error arrives later through poll.
  return Outcome::none();
}

std::optional<Outcome> NavigationController::poll() {
  auto verdict = openers_.take();
  if (!verdict) return std::nullopt;
  // An automation request is always answered, even after the window has moved on, and the window's
  // notice is left alone.
  if (verdict->action) {
    vask_actions::Completion completion = vask_actions::ActionCompleted{};
    if (!verdict->result) completion = vask_actions::ActionFailed{verdict->result.error(), ""};
    actions_.store(*verdict->action, std::move(completion));
    return Outcome::none();
  }
  // A verdict that comes in after the window moved on (the file was dragged away, another
  // folder is on view, a newer notice is up) would speak of the past: it is dropped.
  if (!verdict->result && still_current(verdict->asked)) {
    return Outcome::failed(verdict->result.error());
  }
  return Outcome::none();
}

bool NavigationController::still_current(const OpenerAsked& asked) const {
  // A different folder or a newer notice each make the verdict stale.
  if (state_.current_folder() != asked.folder) return false;
  if (state_.notice_serial() != asked.notice_serial) return false;
  // A listed file must still be listed; an unlisted file only has to pass the two checks above.
  return !asked.listed || state_.index_of(asked.path).has_value();
}

}  // namespace files::app
