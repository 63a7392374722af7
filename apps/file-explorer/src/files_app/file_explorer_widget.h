#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/action_controller.h"
#include "files_app/archive_controller.h"
#include "files_app/availability_controller.h"
#include "files_app/chrome_controller.h"
#include "files_app/desktop_drop_controller.h"
#include "files_app/explorer_state.h"
#include "files_app/file_ops_controller.h"
#include "files_app/history_controller.h"
#include "files_app/menu_controller.h"
#include "files_app/merge_review_controller.h"
#include "files_app/navigation_controller.h"
#include "files_app/nearby_controller.h"
#include "files_app/outcome.h"
#include "files_app/remote_controller.h"
#include "files_app/rename_controller.h"
#include "files_app/search_controller.h"
#include "files_app/search_field_controller.h"
#include "files_app/selection_controller.h"
#include "files_app/sharing_controller.h"
#include "files_app/sheet_controller.h"
#include "files_app/thumbnail_controller.h"
#include "files_app/type_ahead_controller.h"
#include "places_sidebar/places_sidebar.h"
#include "toolbar/file_toolbar.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/sysdirs.h"
#include "vask_ui/widget.h"
#include "vask_ui/widgets/button.h"
#include "vask_ui/widgets/column.h"
#include "vask_ui/widgets/empty_state.h"
#include "vask_ui/widgets/nav_shell.h"
#include "vask_ui/widgets/scrollable.h"
#include "vask_ui/widgets/spinner.h"
#include "views/file_view/drop_targets.h"
#include "views/file_view/file_view.h"
#include "views/remote_view/remote_folder_view.h"

namespace files::app {

/// What the window is built from.
struct WindowConfig {
  std::filesystem::path config_dir;
  std::optional<std::filesystem::path> user_home;
  vask_ui::sysdirs::UserDirs user_dirs;
  /// The folder to open; the start folder when absent.
  std::optional<std::filesystem::path> start_folder;
  /// Overrides the workspace test (screenshot scenarios inject their own roots).
  ExplorerState::InWorkspace in_workspace;
  /// The workspace roots, for the path bar's trail and the sidebar's places.
  std::vector<std::filesystem::path> workspace_roots;
  /// The roots whose record indexes feed the collaborative search.
  std::vector<std::filesystem::path> record_index_roots;
  /// Where availability controls are written; the items' own attributes when absent.
  std::shared_ptr<ControlWriter> control_writer;
  /// The nearby runtime's descriptor (the window talks on a duplicate); none: no nearby devices.
  std::optional<int> nearby_runtime;
  /// Where thumbnails are cached; without folders the window makes no thumbnails.
  std::optional<ThumbnailFolders> thumbnail_folders;
  /// Opens the history transport of a file; the file's own attributes when absent.
  history::TransportFactory history_transports;
  /// The trusted identity file; the one the environment names when absent.
  std::optional<std::filesystem::path> identity_file;
  /// The people of the workspace given outright instead of any file (screenshot scenarios).
  std::optional<identity::IdentityDirectory> people;
  /// The user's own person; the one the environment names when absent.
  std::optional<collab_types::PublicKey> user_person;
  /// How long one call to the share service may take.
  std::chrono::milliseconds share_time_limit = sharing::kShareCallTimeLimit;
  /// The remote accounts' store, status file and bounds (the desktop's by default); downloads
  /// go to the Downloads folder when this names none.
  remote::RemoteContext remote;
};

class FileExplorerWidgetTestApi;

/// The program's single root widget and the composition root of the window: it owns the
/// state, the child widgets and one controller per domain, routes input, drains the command
/// queue and hands each command to the controller that owns it, and shows the outcome.
class FileExplorerWidget final : public vask_ui::Widget, private ActionHost {
 public:
  explicit FileExplorerWidget(WindowConfig config);
  ~FileExplorerWidget() override;

  ExplorerState& state() { return state_; }
  const ExplorerState& state() const { return state_; }
  const command::CommandQueueHandle& commands() const { return commands_; }

  /// Runs one command now, as if it had been posted, and shows its outcome.
  Outcome perform(const command::ExplorerCommand& command);
  /// Runs everything queued, in posting order, including what those commands post.
  void drain_commands();
  void navigate(std::filesystem::path path);
  /// Opens the folder that holds `path` with that item alone selected and scrolled into sight, as
  /// another application's "Show in folder" asks.
  void reveal(const std::filesystem::path& path);
  void set_notice(std::string_view text) { state_.set_notice(text); }

  // What the window shows, for the screenshot scenarios, the snapshot and tests.
  const std::optional<Sheet>& sheet() const { return sheets_.sheet(); }
  /// The version history screen (open or not).
  const HistoryController& version_history() const { return history_; }
  const vask_ui::ContextMenu<command::ExplorerCommand>& menu() const { return menus_.menu(); }
  /// What the menu builders see of the window right now.
  MenuFacts menu_facts() const;
  toolbar::FileToolbar& toolbar() { return toolbar_; }
  const toolbar::FileToolbar& toolbar() const { return toolbar_; }
  places::PlacesSidebar& sidebar() { return sidebar_; }
  const places::PlacesSidebar& sidebar() const { return sidebar_; }
  const places::PlacesStateHandle& places_state() const { return places_; }
  const favorites::Favourites& favourites() const { return places_->favourites; }
  std::string status_text() const { return sheets_.status_text(); }
  bool status_pill_visible() const { return sheets_.status_visible(); }
  bool renaming() const { return rename_.active(); }
  std::optional<std::size_t> rename_index() const { return rename_.index(); }
  const vask_ui::TextInput& rename_input() const { return rename_.input(); }
  bool drag_in_progress() const { return selection_.dragging(); }
  const std::optional<views::DropTarget>& hovered_drop_target() const {
    return selection_.hovered_drop();
  }
  /// The folders laid out in the file view's visible area, where a drag may end.
  const views::DropTargetList& drop_targets() const { return *drop_targets_; }
  /// The rectangle of the file view's visible area in window units (empty before layout).
  vask_ui::Rect viewport_rect() const { return scroll_.viewport(); }
  vask_ui::Rect content_rect() const { return scroll_.content_rect(); }
  const SearchController& search() const { return search_; }
  const SearchFieldController& search_field() const { return search_field_; }
  /// The scroll memory key of the file view.
  static constexpr std::string_view kScrollKey = "file_view";

  // Screenshot scenarios.
  /// Offers `undo` as the last move to the Trash.
  void record_trash_undo(fileops::TrashUndo undo) { file_ops_.record_trash_undo(std::move(undo)); }
  /// Keeps the sidebar beside the content at any width.
  void set_sidebar_snapped(bool snapped) { nav_shell_.set_snapped(snapped); }
  /// Keeps the status pill visible without fading.
  void set_status_pinned(bool pinned) { sheets_.set_status_pinned(pinned); }
  /// Draws the spinner as one still frame.
  void set_static_spinner(bool is_static) { spinner_.set_static(is_static); }
  /// Waits for every worker and takes their results.
  void settle_background();
  /// Waits until the thumbnail service has finished every request, at most `limit`, and takes
  /// the news; true when none is left.
  bool settle_thumbnails(std::chrono::milliseconds limit);
  /// Thumbnails queued or being made.
  std::size_t thumbnail_pending() const { return thumbnails_.pending(); }
  /// How many previews the file view painted in the last frame.
  std::size_t previews_drawn() const { return view_.previews_drawn(); }
  /// Ready previews the last frame left for the next ones (see FileView::previews_put_off).
  std::size_t previews_put_off() const { return view_.previews_put_off(); }
  /// How many previews the last frame painted anew rather than copied.
  std::size_t previews_painted() const { return view_.previews_painted(); }
  /// Replaces the remote accounts read from the desktop's store.
  void use_remote_accounts(std::vector<remote::RemoteAccount> accounts);
  /// Whether the remote folder view stands in for the file view.
  bool showing_remote() const { return remote_.showing(); }
  const views::RemoteFolderView& remote_view() const { return remote_view_; }

  // Toolkit widget interface.
  void sync(const vask_ui::FrameContext& frame) override;
  vask_ui::LayoutNode build_layout(vask_ui::Size available) override;
  void apply_layout(const vask_ui::LayoutResult& layout) override;
  void draw(vask_ui::Canvas& canvas) override;
  void draw_overlay(vask_ui::Canvas& canvas) override;
  void busy_started() override { thumbnails_.window_busy(); }
  void busy_finished() override { thumbnails_.window_idle(); }
  vask_ui::EventResult handle_event(const vask_ui::Event& event) override;
  vask_ui::dnd::DropAnswer external_drag_moved(const vask_ui::dnd::ExternalDrag& drag) override;
  void external_drag_left() override;
  bool external_drop(const vask_ui::dnd::ExternalDrag& drag) override;
  vask_ui::AccessNode accessibility() const override;
  void poll_background() override;
  bool perform_semantic_action(const vask_ui::SemanticAction& action) override;
  bool covers_window() const override;
  bool needs_redraw() const override;
  bool needs_animation_frame() const override;
  std::optional<vask_ui::TimePoint> next_wake_deadline() const override;
  std::vector<vask_ui::WatchedDescriptor> watched_descriptors() const override;
  vask_ui::CursorShape cursor_shape(vask_ui::Point position) const override;
  /// The automation snapshot of the visible state.
  std::string observation_json() const override;
  void focus_changed(bool focused) override;
  std::optional<vask_ui::Rect> input_caret_rect() const override;

  // Semantic actions: the catalog of resources, the action entry and control invocation.
  std::optional<vask_actions::Resource> action_resources() const override;
  std::optional<vask_actions::Resource> lookup_action_resource(std::string_view id) const override;
  vask_actions::ActionOutcome perform_action(const vask_actions::ActionRequest& request) override;
  std::optional<vask_actions::Completion> take_action_completion(
      vask_actions::RequestHandle handle) override;
  bool take_control_invocation(const vask_ui::ControlInvocation& invocation) override;
  std::vector<vask_ui::ControlResource> resources() const override;
  std::expected<vask_ui::search::SearchPage, std::string> search_page(
      std::string_view query, std::string_view cursor) override;

 private:
  friend class FileExplorerWidgetTestApi;
  enum class Panel { None, Loading, Error, Empty };

  // ActionHost
  CatalogFacts catalog_facts() const override;
  /// The sidebar's places, in row order.
  std::vector<places::Place> sidebar_places() const;
  Outcome run(const command::ExplorerCommand& command) override { return perform(command); }
  /// Invokes an action address of the window's own catalog, as a client's "invoke" would.
  Outcome invoke_address(std::string_view address);
  bool invoke_control(const vask_ui::ControlInvocation& invocation) override;

  // Commands: each goes to the one controller that handles it; the compiler refuses a command
  // that none handles, or more than one.
  [[nodiscard]] Outcome execute(const command::ExplorerCommand& command);
  template <class Command>
  [[nodiscard]] Outcome dispatch(const Command& command);
  /// Shows what a command did: its notice, its sheet, a redraw.
  void apply(Outcome outcome);

  // Input, in routing order.
  vask_ui::EventResult route_event(const vask_ui::Event& event);
  vask_ui::EventResult route_content(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_error_panel(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_drag(const vask_ui::Event& event);
  vask_ui::EventResult route_keys(const vask_ui::KeyPress& key);
  /// Every event for the navigation shell goes through here, so its presses and releases pair.
  vask_ui::EventResult to_shell(const vask_ui::Event& event);
  /// Gives the keyboard back to the shell once the notice's buttons no longer hold it (their
  /// notice went), or takes it from the shell when they took it.
  void sync_notice_focus();
  DropZones drop_zones() const;
  DropLayout drop_layout() const;
  /// Scrolls an entry into sight (below the list's sticky header).
  void scroll_into_view(std::size_t index);
  RenameGeometry rename_geometry() const;

  // Layout.
  Panel panel() const;
  void update_panels();
  void build_content_column();
  void rebuild_view();
  /// Hands the remote folder view the remote controller's state when it changed.
  void update_remote_view();
  /// Lists the remote accounts in the sidebar.
  void sync_remote_places();
  const vask_ui::Theme& theme() const {
    return theme_ != nullptr ? *theme_ : vask_ui::Theme::light();
  }

  WindowConfig config_;
  ExplorerState state_;
  command::CommandQueueHandle commands_ = std::make_shared<command::CommandQueue>();
  views::DropTargetsHandle drop_targets_ = std::make_shared<views::DropTargetList>();
  places::PlacesStateHandle places_ = std::make_shared<places::PlacesState>();
  vask_actions::CompletionSlot completions_;
  /// The people of the workspace, reloaded at every re-check.
  identity::IdentityFile identities_;
  /// Whom the sharing composer leaves out.
  std::optional<collab_types::PublicKey> user_person_;

  // Children. Widgets lent to containers are declared before the containers, so they outlive
  // them.
  views::FileView view_;
  views::RemoteFolderView remote_view_{commands_};
  places::PlacesSidebar sidebar_;
  toolbar::FileToolbar toolbar_{commands_};
  vask_ui::Button retry_button_;
  vask_ui::Spinner spinner_{28};
  vask_ui::EmptyState panel_;
  vask_ui::Scrollable scroll_{std::string(kScrollKey), vask_ui::WidgetSlot::borrow(view_)};
  vask_ui::Column content_column_;
  vask_ui::NavShell nav_shell_;
  Panel shown_panel_ = Panel::None;
  Panel laid_out_panel_ = Panel::None;
  bool laid_out_remote_ = false;
  std::optional<std::uint64_t> shown_remote_revision_;

  // Controllers, one per domain.
  NavigationController navigation_;
  SelectionController selection_;
  FileOpsController file_ops_;
  RenameController rename_;
  ArchiveController archives_;
  AvailabilityController availability_;
  SheetController sheets_;
  MenuController menus_;
  ChromeController chrome_;
  DesktopDropController desktop_drops_;
  NearbyController nearby_;
  HistoryController history_;
  MergeReviewController merge_review_;
  SharingController sharing_;
  RemoteController remote_;
  ActionController actions_;
  ThumbnailController thumbnails_;
  SearchController search_;
  SearchFieldController search_field_;
  TypeAheadController type_ahead_;

  std::set<vask_ui::PointerButton> shell_held_buttons_;
  bool focus_visible_ = false;
  bool window_focused_ = false;
  /// Whether the notice's buttons held the keyboard when the shell was last told.
  bool notice_held_focus_ = false;
  const vask_ui::Theme* theme_ = nullptr;
  TimePoint now_{};
  float scale_ = 1;
  vask_ui::Size window_size_;
  vask_ui::Rect root_;
  std::uint64_t shown_generation_ = 0;
  /// An entry to scroll into sight once the folder it was revealed in is laid out.
  std::optional<std::filesystem::path> pending_reveal_;
};

}  // namespace files::app
