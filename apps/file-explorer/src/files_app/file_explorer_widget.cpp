#include "files_app/file_explorer_widget.h"

#include <algorithm>

#include "favorites/favorites.h"
#include "i18n/i18n.h"
#include "model/folder_listing.h"
#include "vask_ui/clock.h"
#include "vask_ui/regions.h"

namespace files::app {

namespace {

std::shared_ptr<ControlWriter> writer_of(const WindowConfig& config) {
  return config.control_writer ? config.control_writer : std::make_shared<XattrControlWriter>();
}

identity::IdentityFile identities_of(const WindowConfig& config) {
  if (config.people) return identity::IdentityFile::fixed(*config.people);
  return identity::IdentityFile(config.identity_file ? *config.identity_file
                                                     : identity::trusted_identities_path());
}

/// Downloads go to the user's Downloads folder, else to one in the home folder.
remote::RemoteContext remote_context_of(const WindowConfig& config) {
  remote::RemoteContext context = config.remote;
  if (!context.downloads.empty()) return context;
  if (auto downloads = config.user_dirs.get(vask_ui::sysdirs::UserDirKind::Downloads)) {
    context.downloads = *downloads;
  } else if (auto home = config.user_home ? config.user_home : config.user_dirs.home()) {
    context.downloads = *home / "Downloads";
  }
  return context;
}

ChromeConfig chrome_config(const WindowConfig& config) {
  return ChromeConfig{config.config_dir, config.user_home, config.user_dirs,
                      config.workspace_roots};
}

}  // namespace

FileExplorerWidget::FileExplorerWidget(WindowConfig config)
    : config_(std::move(config)),
      state_(config_.config_dir, config_.in_workspace),
      identities_(identities_of(config_)),
      user_person_(config_.user_person ? config_.user_person : identity::user_person_key()),
      sidebar_(places_, config_.start_folder.value_or("/"), commands_, model::trash_files_folder()),
      retry_button_(i18n::t("files-try-again")),
      navigation_(state_, completions_),
      selection_(state_, commands_, drop_targets_, places_,
                 [this](std::size_t index) { scroll_into_view(index); }),
      file_ops_(state_, commands_, completions_),
      rename_(state_, commands_,
              [this](std::size_t index) {
                rebuild_view();
                scroll_into_view(index);
              }),
      archives_(state_),
      availability_(state_, writer_of(config_)),
      sheets_(state_, commands_),
      menus_(
          state_, commands_, [this] { return menu_facts(); }, [this] { return root_; }),
      chrome_(state_, places_, chrome_config(config_), toolbar_, content_column_, nav_shell_),
      desktop_drops_(state_, commands_, drop_targets_),
      nearby_(
          state_, menus_, sheets_, completions_, [this] { return selection_.pointer(); },
          config_.nearby_runtime),
      history_(
          state_, commands_, config_.history_transports, [this] { sheets_.close(); }, completions_,
          identity::KeyNames(&identities_.directory())),
      merge_review_(state_, sheets_, identity::KeyNames(&identities_.directory())),
      sharing_(state_, identities_, config_.workspace_roots, completions_,
               config_.share_time_limit),
      remote_(state_, completions_, remote_context_of(config_)),
      actions_(*this, state_, navigation_, file_ops_, nearby_, remote_, completions_),
      thumbnails_(config_.thumbnail_folders),
      search_(config_.record_index_roots,
              [this](const std::filesystem::path& path) { reveal(path); }),
      search_field_(search_.shared_catalog(), commands_,
                    [this](std::string_view address) { return invoke_address(address); }),
      type_ahead_(state_, commands_) {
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
  shown_generation_ = state_.load_generation();
  search_.refresh();
  // The file view holds the keyboard when the window first gets it; the places take it only
  // when the user clicks or tabs into them.
  update_panels();
  build_content_column();
  nav_shell_.focus_child(&content_column_);
}

FileExplorerWidget::~FileExplorerWidget() = default;

void FileExplorerWidget::navigate(std::filesystem::path path) {
  state_.navigate(std::move(path));
}

void FileExplorerWidget::reveal(const std::filesystem::path& path) {
  navigate(path.parent_path());
  if (auto index = state_.index_of(path)) {
    state_.selection().select_only(*index);
    pending_reveal_ = path;
  }
}

FileExplorerWidget::Panel FileExplorerWidget::panel() const {
  if (state_.loading()) return Panel::Loading;
  if (state_.load_error()) return Panel::Error;
  if (state_.entries().empty()) return Panel::Empty;
  return Panel::None;
}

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
  shown_panel_ = wanted;
}

void FileExplorerWidget::sync(const vask_ui::FrameContext& frame) {
  theme_ = frame.theme;
  now_ = frame.now;
  scale_ = frame.scale_factor;
  window_size_ = frame.window_size;
  if (state_.recheck_due(frame.now)) {
    state_.recheck(frame.now, rename_.active(), selection_.dragging());
    if (identities_.reload()) state_.request_redraw();
    search_.refresh();
  }
  if (state_.load_generation() != shown_generation_) {
    // A newly opened folder starts at the top; a silent re-check keeps the offset.
    shown_generation_ = state_.load_generation();
    vask_ui::ScrollMemory::shared().reset(kScrollKey);
    // Opening a local folder leaves the remote view; the accounts are read again.
    remote_.leave();
    remote_.reload_accounts();
    sync_remote_places();
    search_.refresh();
  }
  thumbnails_.sync(state_);
  search_.publish_places(sidebar_places());
  if (auto stale = search_.take_stale_notice()) state_.set_notice(*stale);
  update_panels();
  sidebar_.set_current_remote(remote_.showing() ? std::optional(remote_.shown_account())
                                                : std::nullopt);
  rename_.sync(frame);
  search_field_.sync(frame);
  sidebar_.set_current_folder(state_.current_folder());
  // The sidebar sits beside the content only while there is room for both at this scale.
  nav_shell_.set_collapse_width(
      std::max(1.0f, 640.0f + 900.0f * std::max(0.0f, frame.scale_factor - 1)));
  nav_shell_.sync(frame);
  menus_.widget().sync(frame);
  if (auto nearby = nearby_.sync(frame.now)) apply(std::move(*nearby));
  sync_notice_focus();
  history_.sync_target();
  history_.sync(frame);
  if (shown_panel_ != Panel::None) {
    retry_button_.sync(frame);
    spinner_.sync(frame);
  }
}

void FileExplorerWidget::build_content_column() {
  // The content column shows either the file view or the panel that stands for it. The keyboard
  // stays with whichever of the two is shown, unless the user gave it to the toolbar.
  vask_ui::Widget* focused = content_column_.focused_child();
  const bool main_had_focus =
      focused == nullptr || focused == &scroll_ || focused == &panel_ || focused == &remote_view_;
  if (main_had_focus) content_column_.focus_child(nullptr);
  content_column_.clear();
  content_column_.add(vask_ui::WidgetSlot::borrow(toolbar_));
  vask_ui::Widget& main = remote_.showing() ? static_cast<vask_ui::Widget&>(remote_view_)
                          : shown_panel_ == Panel::None ? static_cast<vask_ui::Widget&>(scroll_)
                                                        : static_cast<vask_ui::Widget&>(panel_);
  content_column_.add(vask_ui::WidgetSlot::borrow(main));
  if (main_had_focus) content_column_.focus_child(&main);
  laid_out_panel_ = shown_panel_;
  laid_out_remote_ = remote_.showing();
}

void FileExplorerWidget::update_remote_view() {
  if (shown_remote_revision_ == remote_.revision()) return;
  shown_remote_revision_ = remote_.revision();
  const RemoteView view = remote_.view();
  remote_view_.update(view);
  sheets_.count_other_view(remote_.showing() ? std::optional(view.entries.size()) : std::nullopt);
  state_.request_redraw();
}

void FileExplorerWidget::sync_remote_places() {
  std::vector<places::RemotePlace> accounts;
  for (const remote::RemoteAccount& account : remote_.accounts())
    accounts.push_back({account.id, account.label});
  sidebar_.set_remote_accounts(std::move(accounts));
  search_.publish_accounts(remote_.accounts());
}

void FileExplorerWidget::use_remote_accounts(std::vector<remote::RemoteAccount> accounts) {
  remote_.use_accounts(std::move(accounts));
  sync_remote_places();
}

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
  vs.rename_index = rename_.index();
  vs.drop_targets = drop_targets_;
  vs.commands = commands_;
  vs.theme = &theme();
  vs.previews = thumbnails_.previews();
  // The file view runs down to the window's bottom edge, where the status pill lies over it.
  vs.bottom_room = sheets_.status_room(theme());
  view_.update(std::move(vs));
  update_remote_view();
}

vask_ui::LayoutNode FileExplorerWidget::build_layout(vask_ui::Size available) {
  window_size_ = available;
  return vask_ui::LayoutNode{.id = 0};
}

void FileExplorerWidget::apply_layout(const vask_ui::LayoutResult& layout) {
  root_ = layout.rect(0);
  rebuild_view();
  chrome_.push_toolbar_state(remote_.trail());
  if (laid_out_panel_ != shown_panel_ || laid_out_remote_ != remote_.showing()) {
    build_content_column();
  }
  vask_ui::layout_child(nav_shell_, root_);
  history_.layout(root_);
  view_.set_viewport(scroll_.viewport(), {0, 0});
  search_field_.layout(toolbar_.path_bar().bounds());
  if (pending_reveal_) {
    // The folder opened with its scroll memory reset; the revealed entry is brought in now.
    if (auto index = state_.index_of(*pending_reveal_)) scroll_into_view(*index);
    pending_reveal_.reset();
  }
}

RenameGeometry FileExplorerWidget::rename_geometry() const {
  if (shown_panel_ != Panel::None) return {};
  return RenameGeometry{view_.rename_rect(), scroll_.viewport()};
}

void FileExplorerWidget::draw(vask_ui::Canvas& canvas) {
  vask_ui::regions::current().begin_frame();
  state_.clear_redraw_request();
  drop_targets_->clear();
  view_.begin_frame();
  canvas.fill_rect(root_, theme().content_background);
  nav_shell_.draw(canvas);
  rename_.draw(canvas, rename_geometry());
  menus_.widget().draw(canvas);
  // The history screen covers the window while it is open.
  history_.draw(canvas);
}

void FileExplorerWidget::draw_overlay(vask_ui::Canvas& canvas) {
  if (!history_.is_open()) nav_shell_.draw_overlay(canvas);
  sheets_.draw_status(canvas, theme(), root_, selection_.pointer(), now_,
                      nav_shell_.sidebar_overlays_content());
  sheets_.draw(canvas, theme(), root_, selection_.pointer());
  search_field_.draw_overlay(canvas, theme());
  menus_.widget().draw_overlay(canvas);
  selection_.draw_drag_feedback(canvas, theme());
  desktop_drops_.draw_feedback(canvas, theme());
}

bool FileExplorerWidget::covers_window() const {
  // draw() starts with the content background over the whole window.
  return theme().content_background.a == 255;
}

bool FileExplorerWidget::needs_redraw() const {
  return state_.redraw_requested() || nav_shell_.needs_redraw() || rename_.needs_redraw() ||
         search_field_.needs_redraw();
}

bool FileExplorerWidget::needs_animation_frame() const {
  if (state_.loading() && !spinner_.is_static()) return true;
  // Ready previews the last frame had no time to paint are painted in the next ones.
  if (view_.previews_put_off() > 0) return true;
  return nav_shell_.needs_animation_frame() || sheets_.needs_frame(now_);
}

std::optional<vask_ui::TimePoint> FileExplorerWidget::next_wake_deadline() const {
  TimePoint deadline = state_.next_recheck();
  for (auto other :
       {sheets_.next_deadline(now_), nav_shell_.next_wake_deadline(), rename_.next_wake_deadline(),
        nearby_.next_deadline(), search_field_.next_wake_deadline()}) {
    if (other) deadline = std::min(deadline, *other);
  }
  return deadline;
}

std::vector<vask_ui::WatchedDescriptor> FileExplorerWidget::watched_descriptors() const {
  return nearby_.watched();
}

vask_ui::CursorShape FileExplorerWidget::cursor_shape(vask_ui::Point position) const {
  if (selection_.dragging()) return vask_ui::CursorShape::Grabbing;
  if (search_field_.covers(position)) return search_field_.cursor_shape(position);
  return nav_shell_.cursor_shape(position);
}

std::optional<vask_ui::Rect> FileExplorerWidget::input_caret_rect() const {
  if (rename_.active()) return rename_.caret();
  if (search_field_.is_open()) return search_field_.caret();
  return nav_shell_.input_caret_rect();
}

void FileExplorerWidget::focus_changed(bool focused) {
  window_focused_ = focused;
  nav_shell_.focus_changed(focused && !sheets_.notice_focused());
  state_.request_redraw();
}

}  // namespace files::app
