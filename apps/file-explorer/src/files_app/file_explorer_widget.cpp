/*
 * Builds and drives the file explorer window, turning the shared ExplorerState into what the
 * window shows. The constructor wires the state, sidebar, toolbar, panels and controllers, opens
 * the start folder and picks the first content. Each frame, sync records the frame's theme, time
 * and scale, runs due re-checks, reacts to a newly loaded folder and updates the panel choice in
 * shown_panel_. apply_layout then rebuilds the file view and rebuilds the content column only when
 * that choice or the remote mode differs from what was last laid out. draw and draw_overlay paint
 * the result, and the remaining overrides merge the controllers' needs for redraws, frames,
 * deadlines, cursor and caret.
 */
#include "files_app/file_explorer_widget.h"

#include <algorithm>

#include "favorites/favorites.h"
#include "i18n/i18n.h"
#include "model/folder_listing.h"
#include "vask_ui/clock.h"
#include "vask_ui/regions.h"

namespace files::app {

namespace {

// A fixed list of people in the config wins over any file; otherwise the identities come from the
// configured file, or from the default trusted identities path when none is configured.
identity::IdentityFile identities_of(const WindowConfig& config) {
  if (config.people) return identity::IdentityFile::fixed(*config.people);
  return identity::IdentityFile(config.identity_file ? *config.identity_file
                                                     : identity::trusted_identities_path());
}

}  // namespace

// actions_ is declared after controllers_, so the controllers it borrows here already exist when
// it is built.
FileExplorerWidget::FileExplorerWidget(WindowConfig config)
    : config_(std::move(config)),
      state_(config_.config_dir, config_.in_workspace),
      identities_(identities_of(config_)),
      user_person_(config_.user_person ? config_.user_person : identity::user_person_key()),
      sidebar_(places_, config_.start_folder.value_or("/"), commands_, model::trash_files_folder()),
      retry_button_(i18n::t("files-try-again")),
      actions_(*this, state_, controller<NavigationController>(), controller<FileOpsController>(),
               controller<NearbyController>(), controller<RemoteController>(), completions_) {
  retry_button_.set_control_id("files.retry");
  retry_button_.set_action_id("files-retry-folder");
  spinner_.set_accessible_name(i18n::t("files-loading"));
  nav_shell_.set_content(vask_ui::WidgetSlot::borrow(content_column_));
  nav_shell_.set_sidebar(vask_ui::WidgetSlot::borrow(sidebar_));
  nav_shell_.set_accessible_names(i18n::t("files-a11y-places"), i18n::t("files-a11y-list"));
  places_->favourites =
      favorites::load_favourites(config_.config_dir, config_.user_home, config_.user_dirs);
  sidebar_.set_workspace_roots(config_.workspace_roots);
  sync_remote_places();
  state_.open_initial(config_.start_folder.value_or("/"), vask_ui::ui_clock::now());
  // Recording the initial load's generation keeps the first sync from treating it as a newly
  // opened folder, which would reset the scroll memory and leave the remote view again.
  shown_generation_ = state_.load_generation();
  controller<SearchController>().refresh();
  // The file view holds the keyboard when the window first gets it; the places take it only
  // when the user clicks or tabs into them.
  update_panels();
  // Runs after update_panels so the column places the file view or the panel that shown_panel_ now
  // names.
  build_content_column();
  nav_shell_.focus_child(&content_column_);
}

FileExplorerWidget::~FileExplorerWidget() = default;

// Focus is set from the innermost container outward (path bar, toolbar, column), so every level
// points to the path bar's branch.
void FileExplorerWidget::focus_path_bar() {
  toolbar_.focus_child(&toolbar_.path_bar());
  content_column_.focus_child(&toolbar_);
  nav_shell_.focus_child(&content_column_);
}

void FileExplorerWidget::navigate(std::filesystem::path path) {
  state_.navigate(std::move(path));
}

// The entry is selected and queued for scrolling only when index_of finds it in the listing right
// after navigating; otherwise the parent folder opens with nothing chosen.
void FileExplorerWidget::reveal(const std::filesystem::path& path) {
  navigate(path.parent_path());
  if (auto index = state_.index_of(path)) {
    state_.selection().select_only(*index);
    pending_reveal_ = path;
  }
}

// Loading outranks an error, which outranks an empty listing: a folder still loading with zero
// entries shows Loading, not Empty.
FileExplorerWidget::Panel FileExplorerWidget::panel() const {
  if (state_.loading()) return Panel::Loading;
  if (state_.load_error()) return Panel::Error;
  if (state_.entries().empty()) return Panel::Empty;
  return Panel::None;
}

// Title, detail and error flag are refreshed on every call, but the accessory and action slots are
// re-lent only when the panel kind changes, so repeated frames in one state keep the same spinner
// or button.
void FileExplorerWidget::update_panels() {
  const Panel wanted = panel();
  const std::string path = state_.current_folder().string();
  switch (wanted) {
    case Panel::None:
      break;
    case Panel::Loading:
      panel_.set_title(i18n::t("files-loading-title"));
      panel_.set_detail(
          i18n::t_args("files-loading-detail", {{"path", shorten_path_text(path, 36)}}));
      panel_.set_error(false);
      if (shown_panel_ != Panel::Loading) {
        panel_.set_accessory(vask_ui::WidgetSlot::borrow(spinner_));
        panel_.set_action({});
      }
      break;
    case Panel::Error:
      panel_.set_title(i18n::t("files-load-error-title"));
      panel_.set_detail(i18n::t_args("files-load-error-detail",
                                     {{"error", error_panel_text(*state_.load_error())},
                                      {"path", shorten_path_text(path, 22)}}));
      panel_.set_error(true);
      if (shown_panel_ != Panel::Error) {
        panel_.set_accessory({});
        panel_.set_action(vask_ui::WidgetSlot::borrow(retry_button_));
      }
      break;
    case Panel::Empty:
      panel_.set_title(i18n::t(state_.in_trash() ? "files-empty-trash" : "files-empty-folder"));
      panel_.set_detail({});
      panel_.set_error(false);
      if (shown_panel_ != Panel::Empty) {
        panel_.set_accessory({});
        panel_.set_action({});
      }
      break;
  }
  // apply_layout compares this with laid_out_panel_ to decide whether the content column must be
  // rebuilt.
  shown_panel_ = wanted;
}

void FileExplorerWidget::sync(const vask_ui::FrameContext& frame) {
  theme_ = frame.theme;
  now_ = frame.now;
  scale_ = frame.scale_factor;
  window_size_ = frame.window_size;
  if (state_.recheck_due(frame.now)) {
    state_.recheck(frame.now, controller<RenameController>().active(),
                   controller<SelectionController>().dragging());
    // A changed identity file changes how people are shown, so a redraw is asked for even when the
    // listing itself stayed the same.
    if (identities_.reload()) state_.request_redraw();
    controller<SearchController>().refresh();
  }
  // The generation changes only when a folder load finishes, so a re-check of the same folder does
  // not get here.
  if (state_.load_generation() != shown_generation_) {
    // A newly opened folder starts at the top; a silent re-check keeps the offset.
    shown_generation_ = state_.load_generation();
    vask_ui::ScrollMemory::shared().reset(kScrollKey);
    // Opening a local folder leaves the remote view; the accounts are read again.
    controller<RemoteController>().leave();
    controller<RemoteController>().reload_accounts();
    sync_remote_places();
    controller<SearchController>().refresh();
  }
  controller<ThumbnailController>().sync(state_);
  controller<SearchController>().publish_places(sidebar_places());
  // A stale-search notice from the search controller is shown once, through the state's notice.
  if (auto stale = controller<SearchController>().take_stale_notice()) state_.set_notice(*stale);
  update_panels();
  sidebar_.set_current_remote(controller<RemoteController>().showing()
                                  ? std::optional(controller<RemoteController>().shown_account())
                                  : std::nullopt);
  controller<RenameController>().sync(frame);
  controller<SearchFieldController>().sync(frame);
  sidebar_.set_current_folder(state_.current_folder());
  // The sidebar sits beside the content only while there is room for both at this scale.
  nav_shell_.set_collapse_width(
      std::max(1.0f, 640.0f + 900.0f * std::max(0.0f, frame.scale_factor - 1)));
  nav_shell_.sync(frame);
  controller<MenuController>().widget().sync(frame);
  // A nearby result is shown like any command's outcome.
  if (auto nearby = controller<NearbyController>().sync(frame.now)) apply(std::move(*nearby));
  sync_notice_focus();
  controller<HistoryController>().sync_target();
  controller<HistoryController>().sync(frame);
  // The retry button and spinner are lent to the panel only while one is shown, so they are synced
  // only then.
  if (shown_panel_ != Panel::None) {
    retry_button_.sync(frame);
    spinner_.sync(frame);
  }
}

void FileExplorerWidget::build_content_column() {
  // The content column shows either the file view or the panel that stands for it. The keyboard
  // stays with whichever of the two is shown, unless the user gave it to the toolbar.
  vask_ui::Widget* focused = content_column_.focused_child();
  // Nothing focused counts as the main area holding the keyboard, so the newly placed child
  // receives it.
  const bool main_had_focus =
      focused == nullptr || focused == &scroll_ || focused == &panel_ || focused == &remote_view_;
  // Focus is dropped before clear() so the column never points at a child it is about to remove.
  if (main_had_focus) content_column_.focus_child(nullptr);
  content_column_.clear();
  content_column_.add(vask_ui::WidgetSlot::borrow(toolbar_));
  // The remote view takes precedence over any panel; without it, a shown panel replaces the
  // scrolled file view.
  vask_ui::Widget& main = controller<RemoteController>().showing()
                              ? static_cast<vask_ui::Widget&>(remote_view_)
                          : shown_panel_ == Panel::None ? static_cast<vask_ui::Widget&>(scroll_)
                                                        : static_cast<vask_ui::Widget&>(panel_);
  content_column_.add(vask_ui::WidgetSlot::borrow(main));
  if (main_had_focus) content_column_.focus_child(&main);
  // Recording what was placed lets apply_layout skip the rebuild on frames where nothing changed.
  laid_out_panel_ = shown_panel_;
  laid_out_remote_ = controller<RemoteController>().showing();
}

void FileExplorerWidget::update_remote_view() {
  // shown_remote_revision_ starts empty, so the first call always hands the view its state.
  if (shown_remote_revision_ == controller<RemoteController>().revision()) return;
  shown_remote_revision_ = controller<RemoteController>().revision();
  const RemoteView view = controller<RemoteController>().view();
  remote_view_.update(view);
  // The sheet controller gets the remote entry count only while the remote view is showing, and
  // nullopt otherwise.
  controller<SheetController>().count_other_view(
      controller<RemoteController>().showing() ? std::optional(view.entries.size()) : std::nullopt);
  state_.request_redraw();
}

// The sidebar and the search catalog are given the same account list, so both list the same
// remotes.
void FileExplorerWidget::sync_remote_places() {
  std::vector<places::RemotePlace> accounts;
  for (const remote::RemoteAccount& account : controller<RemoteController>().accounts())
    accounts.push_back({account.id, account.label});
  sidebar_.set_remote_accounts(std::move(accounts));
  controller<SearchController>().publish_accounts(controller<RemoteController>().accounts());
}

void FileExplorerWidget::use_remote_accounts(std::vector<remote::RemoteAccount> accounts) {
  controller<RemoteController>().use_accounts(std::move(accounts));
  sync_remote_places();
}

// The file view receives a fresh snapshot of the listing, selection, sort, rename and previews on
// every layout pass.
void FileExplorerWidget::rebuild_view() {
  views::FileViewState vs;
  vs.entries = state_.entries();
  vs.mode = state_.view_mode();
  vs.zoom_step = state_.zoom_step();
  vs.scale = scale_;
  vs.sort_key = state_.sort_key();
  vs.descending = state_.sort_order() == model::SortOrder::Descending;
  vs.selection = state_.selection();
  vs.focus_visible = focus_visible_;
  vs.rename_index = controller<RenameController>().index();
  vs.drop_targets = drop_targets_;
  vs.commands = commands_;
  vs.theme = &theme();
  vs.previews = controller<ThumbnailController>().previews();
  // The file view runs down to the window's bottom edge, where the status pill lies over it.
  vs.bottom_room = controller<SheetController>().status_room(theme());
  view_.update(std::move(vs));
  update_remote_view();
}

// The layout is a single node with id 0; apply_layout reads that rect back as the window's root.
vask_ui::LayoutNode FileExplorerWidget::build_layout(vask_ui::Size available) {
  window_size_ = available;
  return vask_ui::LayoutNode{.id = 0};
}

void FileExplorerWidget::apply_layout(const vask_ui::LayoutResult& layout) {
  root_ = layout.rect(0);
  // The view is rebuilt before the column and shell are laid out, so their layout sees this
  // frame's entries.
  rebuild_view();
  controller<ChromeController>().push_toolbar_state(controller<RemoteController>().trail());
  if (laid_out_panel_ != shown_panel_ ||
      laid_out_remote_ != controller<RemoteController>().showing()) {
    build_content_column();
  }
  vask_ui::layout_child(nav_shell_, root_);
  controller<HistoryController>().layout(root_);
  // The viewport is read after the shell is laid out, so it reflects the scroll area's new bounds.
  view_.set_viewport(scroll_.viewport(), {0, 0});
  controller<SearchFieldController>().layout(toolbar_.path_bar().bounds());
  if (pending_reveal_) {
    // The folder opened with its scroll memory reset; the revealed entry is brought in now.
    if (auto index = state_.index_of(*pending_reveal_)) scroll_into_view(*index);
    pending_reveal_.reset();
  }
}

RenameGeometry FileExplorerWidget::rename_geometry() const {
  // While a panel replaces the file view, rename has no geometry to draw into.
  if (shown_panel_ != Panel::None) return {};
  return RenameGeometry{view_.rename_rect(), scroll_.viewport()};
}

void FileExplorerWidget::draw(vask_ui::Canvas& canvas) {
  vask_ui::regions::current().begin_frame();
  state_.clear_redraw_request();
  // The drop target list is emptied at the start of each draw, so it holds only what this frame
  // adds.
  drop_targets_->clear();
  view_.begin_frame();
  canvas.fill_rect(root_, theme().content_background);
  nav_shell_.draw(canvas);
  controller<RenameController>().draw(canvas, rename_geometry());
  controller<MenuController>().widget().draw(canvas);
  // The history screen covers the window while it is open.
  controller<HistoryController>().draw(canvas);
}

void FileExplorerWidget::draw_overlay(vask_ui::Canvas& canvas) {
  // Later calls paint on top: status, sheet, search field, menu, then drag and desktop drop
  // feedback; the shell's overlay is skipped while the history screen is open.
  if (!controller<HistoryController>().is_open()) nav_shell_.draw_overlay(canvas);
  controller<SheetController>().draw_status(canvas, theme(), root_,
                                            controller<SelectionController>().pointer(), now_,
                                            nav_shell_.sidebar_overlays_content());
  controller<SheetController>().draw(canvas, theme(), root_,
                                     controller<SelectionController>().pointer());
  controller<SearchFieldController>().draw_overlay(canvas, theme());
  controller<MenuController>().widget().draw_overlay(canvas);
  controller<SelectionController>().draw_drag_feedback(canvas, theme());
  controller<DesktopDropController>().draw_feedback(canvas, theme());
}

bool FileExplorerWidget::covers_window() const {
  // draw() starts with the content background over the whole window.
  return theme().content_background.a == 255;
}

bool FileExplorerWidget::needs_redraw() const {
  return state_.redraw_requested() || nav_shell_.needs_redraw() ||
         controller<RenameController>().needs_redraw() ||
         controller<SearchFieldController>().needs_redraw();
}

bool FileExplorerWidget::needs_animation_frame() const {
  // A loading spinner needs frames only when it animates.
  if (state_.loading() && !spinner_.is_static()) return true;
  // Ready previews the last frame had no time to paint are painted in the next ones.
  if (view_.previews_put_off() > 0) return true;
  return nav_shell_.needs_animation_frame() || controller<SheetController>().needs_frame(now_);
}

std::optional<vask_ui::TimePoint> FileExplorerWidget::next_wake_deadline() const {
  // The next re-check always gives a deadline, so the result is never empty; each other deadline
  // that is present can only bring it earlier.
  TimePoint deadline = state_.next_recheck();
  for (auto other :
       {controller<SheetController>().next_deadline(now_), nav_shell_.next_wake_deadline(),
        controller<RenameController>().next_wake_deadline(),
        controller<NearbyController>().next_deadline(),
        controller<SearchFieldController>().next_wake_deadline()}) {
    if (other) deadline = std::min(deadline, *other);
  }
  return deadline;
}

std::vector<vask_ui::WatchedDescriptor> FileExplorerWidget::watched_descriptors() const {
  return controller<NearbyController>().watched();
}

vask_ui::CursorShape FileExplorerWidget::cursor_shape(vask_ui::Point position) const {
  // During a drag the grabbing cursor wins over everything; then the search field, where it lies
  // over the point, then the shell.
  if (controller<SelectionController>().dragging()) return vask_ui::CursorShape::Grabbing;
  if (controller<SearchFieldController>().covers(position))
    return controller<SearchFieldController>().cursor_shape(position);
  return nav_shell_.cursor_shape(position);
}

std::optional<vask_ui::Rect> FileExplorerWidget::input_caret_rect() const {
  // The rename editor's caret comes first, then the open search field's, then whatever the shell
  // reports.
  if (controller<RenameController>().active()) return controller<RenameController>().caret();
  if (controller<SearchFieldController>().is_open())
    return controller<SearchFieldController>().caret();
  return nav_shell_.input_caret_rect();
}

void FileExplorerWidget::focus_changed(bool focused) {
  window_focused_ = focused;
  // The shell is told it has focus only when the window has it and the notice's buttons are not
  // holding the keyboard.
  nav_shell_.focus_changed(focused && !controller<SheetController>().notice_focused());
  state_.request_redraw();
}

}  // namespace files::app
