/*
 * Answers the window's outside clients from the state and controllers it already holds: it builds
 * the accessibility tree and the observation snapshot, and routes semantic actions, control
 * presses and catalog actions to the first part that accepts them. Every answer is derived afresh
 * from `state_`, the controllers and the widgets' last layout, and nothing here is cached between
 * calls. `facts()` is the shared input to the catalog listing, the resource lookup and address
 * invocation, so each of those calls rebuilds it. Any press that may have posted commands is
 * followed by `drain_commands`, and catalog actions by `rebuild_view`, so posted work runs and the
 * file view never keeps stale entries.
 */
#include "favorites/favorites.h"
#include "fileops/templates.h"
#include "files_app/file_explorer_widget.h"
#include "i18n/i18n.h"
#include "model/archive_reader.h"
#include "native_observer/snapshot.h"
#include "vask_actions/action_address.h"

// How the window presents itself to assistive technology, automation and the menus: the
// accessibility tree, the snapshot, the catalog of resources and actions, and the facts the
// menu builders read.

namespace files::app {

namespace va = vask_actions;
using vask_ui::AccessNode;
using vask_ui::AccessRole;

// The tree is built by priority: a sheet first, then the history screen, and only then the full
// window. A menu open over either of them is appended last.
AccessNode FileExplorerWidget::accessibility() const {
  // A sheet is modal: the window presents only the sheet, and the notice under it as a status
  // line, so that what happened meanwhile (a transfer that ended, an offer) can still be read.
  if (controller<SheetController>().sheet()) {
    AccessNode dialog = controller<SheetController>().accessibility(window_size_);
    if (state_.notice()) {
      dialog.children.push_back({.role = AccessRole::Status, .name = *state_.notice()});
    }
    if (controller<MenuController>().is_open())
      dialog.children.push_back(controller<MenuController>().menu().accessibility());
    return dialog;
  }
  AccessNode window;
  window.role = AccessRole::Window;
  window.name = i18n::t("files-a11y-activity");
  const std::string folder = state_.current_folder().string();
  window.description = i18n::t_args("files-a11y-current-folder", {{"path", folder}});
  window.bounds = root_;
  // The value takes the first matching case: a load error wins over loading, loading over the
  // status text, and an empty listing reads the trash or folder message. For example, a failed
  // load still marked loading reads as the error, with the error state set.
  if (state_.load_error()) {
    window.value = i18n::t_args("files-a11y-load-error", {{"error", *state_.load_error()}});
    window.states.error = true;
  } else if (state_.loading()) {
    window.value = i18n::t_args("files-loading-folder", {{"path", folder}});
  } else if (!state_.entries().empty()) {
    window.value = controller<SheetController>().status_text();
  } else {
    window.value = i18n::t(state_.in_trash() ? "files-empty-trash" : "files-empty-folder");
  }
  if (controller<HistoryController>().is_open()) {
    // The history screen covers the window: it is all there is to read.
    window.children.push_back(controller<HistoryController>().view().accessibility());
    return window;
  }
  // The places sidebar (while it is shown) and the toolbar with its path bar describe
  // themselves; the content below them is the window's own.
  for (AccessNode& part : nav_shell_.accessibility().children) {
    // Only the shell's Navigation parts are kept; any other part it reports is dropped, and the
    // toolbar and content are added from their own widgets below.
    if (part.role == AccessRole::Navigation) window.children.push_back(std::move(part));
  }
  window.children.push_back(toolbar_.accessibility());
  add_main_accessibility(window.children);
  if (auto notice = controller<SheetController>().notice_accessibility())
    window.children.push_back(std::move(*notice));
  if (controller<SearchFieldController>().is_open())
    window.children.push_back(controller<SearchFieldController>().accessibility());
  if (controller<MenuController>().is_open())
    window.children.push_back(controller<MenuController>().menu().accessibility());
  return window;
}

// Pushes exactly one content node, and a second one only for an open rename field. The panel is
// chosen from `shown_panel_`, not from `laid_out_panel_`, which the snapshot uses.
void FileExplorerWidget::add_main_accessibility(std::vector<AccessNode>& out) const {
  // What stands in the content area: the remote folder, the loading or error panel, or the file
  // view (with the rename field while it is open).
  if (controller<RemoteController>().showing()) {
    out.push_back(remote_view_.accessibility());
  } else if (shown_panel_ == Panel::Loading || shown_panel_ == Panel::Error) {
    AccessNode panel{.role = AccessRole::Group,
                     .name = panel_.title(),
                     .description = panel_.detail(),
                     .bounds = scroll_.viewport()};
    if (shown_panel_ == Panel::Error) {
      panel.states.error = true;
      panel.children.push_back(retry_button_.accessibility());
    }
    out.push_back(std::move(panel));
  } else {
    out.push_back(view_.accessibility());
    // A rename is listed only while the view has a rectangle for its field, so an active rename
    // whose row is not laid out adds nothing.
    if (controller<RenameController>().active() && view_.rename_rect())
      out.push_back(controller<RenameController>().accessibility());
  }
}

std::string FileExplorerWidget::observation_json() const {
  native_observer::SnapshotInput in;
  in.directory = state_.current_folder().string();
  in.entries = state_.entries();
  in.loading = state_.loading();
  in.has_error = state_.load_error().has_value();
  in.thumbnail_pending = controller<ThumbnailController>().pending();
  in.selected = state_.selection().selected();
  in.primary = state_.selection().primary();
  in.offset_y = scroll_.offset();
  in.last_cursor = controller<SelectionController>().pointer();
  in.root_rect = root_;
  // The viewport and content rectangles are filled only when the last layout placed the file view
  // and gave it a non-empty viewport; otherwise they keep their defaults.
  if (laid_out_panel_ == Panel::None && !scroll_.viewport().is_empty()) {
    in.viewport_rect = scroll_.viewport();
    in.content_rect = scroll_.content_rect();
  }
  // With a panel laid out, the view area is the panel's rectangle instead of the scroll viewport.
  in.view_area = laid_out_panel_ == Panel::None ? scroll_.viewport() : panel_.rect();
  in.view_mode = state_.view_mode();
  in.sort_by = state_.sort_key();
  in.sort_order = state_.sort_order();
  return native_observer::snapshot_json(in);
}

// Offers the action to each part in turn and stops at the first that accepts it: history, menu,
// sheet, the notice's buttons, then the retry target. False means that nothing took it.
bool FileExplorerWidget::perform_semantic_action(const vask_ui::SemanticAction& action) {
  if (controller<HistoryController>().perform_semantic_action(action)) {
    drain_commands();
    return true;
  }
  if (controller<MenuController>().perform_semantic_action(action) ||
      controller<SheetController>().perform_semantic_action(action, window_size_)) {
    drain_commands();
    return true;
  }
  if (controller<SheetController>().press_notice(action)) {
    drain_commands();
    return true;
  }
  // Retry goes through `perform`, which drains and rebuilds on its own.
  if (action.target == "files-retry-folder") {
    (void)perform(command::Refresh{});
    return true;
  }
  return false;
}

// Built from scratch on every call, including a metadata read and a template read, so callers that
// need it several times should keep one copy.
Facts FileExplorerWidget::facts() const {
  Facts facts;
  facts.folder = state_.current_folder();
  if (auto location = model::archive_view_location(facts.folder)) facts.archive = location->archive;
  facts.in_trash = state_.in_trash();
  read_folder_metadata(facts);
  facts.entries = state_.entries();
  // `selected` points into this `Facts`' own copy of the entries, not into `state_`. Indexes past
  // the end of that copy are skipped.
  for (std::size_t index : state_.selection().selected()) {
    if (index < facts.entries.size()) facts.selected.push_back(&facts.entries[index]);
  }
  facts.focused = state_.primary_entry();
  facts.clipboard_size = controller<FileOpsController>().clipboard().paths.size();
  facts.trash_undo_available = controller<FileOpsController>().trash_undo().has_value();
  // Read afresh, so a template added while the window is open is offered at once.
  read_templates(facts);
  facts.show_hidden = state_.show_hidden();
  facts.view_mode = state_.view_mode();
  facts.sort_key = state_.sort_key();
  facts.sort_order = state_.sort_order();
  facts.forward_available = !state_.forward_history().empty();
  for (const favorites::Favourite& favourite : places_->favourites)
    facts.favourites.push_back({favourite.path, favourite.localized});
  facts.toolbar_compact = toolbar_.is_compact();
  facts.places = sidebar_places();
  facts.records = &controller<SearchController>().records();
  if (panel() == Panel::Error) facts.retry_controls = retry_button_.resources();
  facts.nearby = controller<NearbyController>().status();
  // The lambda captures `this`, so it may only be called while the window lives.
  facts.sharing_available = [this](const std::filesystem::path& item) {
    return controller<SharingController>().share_control(item).has_value();
  };
  facts.people = &identities_.directory();
  facts.own_person = user_person_;
  facts.remote = controller<RemoteController>().facts();
  return facts;
}

// Walks every sidebar row in order; rows for which `place_at_row` gives nothing are left out.
std::vector<places::Place> FileExplorerWidget::sidebar_places() const {
  std::vector<places::Place> out;
  for (std::size_t row = 0; row < sidebar_.row_count(); ++row) {
    if (auto place = sidebar_.place_at_row(row)) out.push_back(std::move(*place));
  }
  return out;
}

std::expected<vask_ui::search::SearchPage, std::string> FileExplorerWidget::search_page(
    std::string_view query, std::string_view cursor) {
  auto page = controller<SearchController>().query(query, cursor);
  // A page refused as stale says so in the window too, not only to the client.
  if (auto stale = controller<SearchController>().take_stale_notice())
    apply(Outcome::said(std::move(*stale)));
  return page;
}

std::optional<va::Resource> FileExplorerWidget::action_resources() const {
  return build_listing(facts());
}

std::optional<va::Resource> FileExplorerWidget::lookup_action_resource(std::string_view id) const {
  return lookup_resource(facts(), id);
}

// A bad address, a resource that is gone and an action the resource no longer offers all give the
// same failure. Any outcome other than `ActionFailed` counts as done.
Outcome FileExplorerWidget::invoke_address(std::string_view address) {
  auto decoded = va::ActionAddress::decode(address);
  std::optional<va::Resource> resource;
  if (decoded) resource = lookup_action_resource(decoded->resource_id);
  const va::ActionSpec* spec = resource ? resource->find_action(decoded->action_name) : nullptr;
  if (spec == nullptr) return Outcome::failed("search result is no longer available");
  // Only the spec's target, kind and payload text are passed on; the last two fields stay empty.
  va::ActionRequest request{spec->target(), spec->kind(), spec->payload().text(), {}, {}};
  va::ActionOutcome outcome = perform_action(request);
  if (const auto* failed = std::get_if<va::ActionFailed>(&outcome))
    return Outcome::failed(failed->text);
  return Outcome::done();
}

// Every catalog action rebuilds the view and asks for a redraw, whatever its outcome.
va::ActionOutcome FileExplorerWidget::perform_action(const va::ActionRequest& request) {
  va::ActionOutcome outcome = actions_.perform(request);
  // A command may have replaced the entries the file view points into.
  rebuild_view();
  state_.request_redraw();
  return outcome;
}

std::optional<va::Completion> FileExplorerWidget::take_action_completion(va::RequestHandle handle) {
  return completions_.take(handle);
}

// The history screen hides everything else. Otherwise the retry button comes first while the error
// panel shows, followed by the navigation shell's controls.
std::vector<vask_ui::ControlResource> FileExplorerWidget::resources() const {
  if (controller<HistoryController>().is_open())
    return controller<HistoryController>().view().resources();
  std::vector<vask_ui::ControlResource> out;
  if (panel() == Panel::Error) out = retry_button_.resources();
  for (vask_ui::ControlResource& control : nav_shell_.resources())
    out.push_back(std::move(control));
  return out;
}

bool FileExplorerWidget::take_control_invocation(const vask_ui::ControlInvocation& invocation) {
  return invoke_control(invocation);
}

// The retry button is tried before the sheet check, then history. While history is open or a sheet
// is shown, nothing in the navigation shell can be pressed.
bool FileExplorerWidget::invoke_control(const vask_ui::ControlInvocation& invocation) {
  if (retry_button_.take_control_invocation(invocation)) {
    retry_button_.take_activated();
    (void)perform(command::Refresh{});
    return true;
  }
  // A sheet is modal: nothing behind it can be pressed.
  if (controller<SheetController>().sheet()) return false;
  if (controller<HistoryController>().take_control_invocation(invocation)) {
    drain_commands();
    return true;
  }
  if (controller<HistoryController>().is_open()) return false;
  if (!nav_shell_.take_control_invocation(invocation)) return false;
  drain_commands();
  return true;
}

}  // namespace files::app
