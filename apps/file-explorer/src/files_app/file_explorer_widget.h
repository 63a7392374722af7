#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/controllers/action_controller.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_config.h"
#include "files_app/window_context.h"
#include "files_app/window_controllers.h"
#include "places_sidebar/places_sidebar.h"
#include "toolbar/file_toolbar.h"
#include "vask_actions/completion_slot.h"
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

class WindowView;
class WindowTestApi;

/// The program's single root widget and the composition root of the window: it owns the
/// state, the child widgets and the controllers (one per domain, listed in WindowControllers),
/// routes input, drains the command queue and hands each command to the controller that owns
/// it, and shows the outcome. Controllers see it only as their WindowContext.
class FileExplorerWidget final : public vask_ui::Widget, private ActionHost, private WindowContext {
 public:
  explicit FileExplorerWidget(WindowConfig config);
  ~FileExplorerWidget() override;

  ExplorerState& state() override { return state_; }
  const ExplorerState& state() const { return state_; }
  const command::CommandQueueHandle& commands() const override { return commands_; }

  /// Runs one command now, as if it had been posted, and shows its outcome.
  Outcome perform(const command::ExplorerCommand& command);
  /// Runs everything queued, in posting order, including what those commands post.
  void drain_commands();
  void navigate(std::filesystem::path path);
  /// Opens the folder that holds `path` with that item alone selected and scrolled into sight, as
  /// another application's "Show in folder" asks.
  void reveal(const std::filesystem::path& path) override;
  void set_notice(std::string_view text) { state_.set_notice(text); }

  /// The scroll memory key of the file view.
  static constexpr std::string_view kScrollKey = "file_view";

  // Toolkit widget interface.
  void sync(const vask_ui::FrameContext& frame) override;
  vask_ui::LayoutNode build_layout(vask_ui::Size available) override;
  void apply_layout(const vask_ui::LayoutResult& layout) override;
  void draw(vask_ui::Canvas& canvas) override;
  void draw_overlay(vask_ui::Canvas& canvas) override;
  void busy_started() override { controller<ThumbnailController>().window_busy(); }
  void busy_finished() override { controller<ThumbnailController>().window_idle(); }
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
  friend class WindowView;
  friend class WindowTestApi;
  enum class Panel { None, Loading, Error, Empty };

  // ActionHost
  /// The sidebar's places, in row order.
  std::vector<places::Place> sidebar_places() const;
  Outcome run(const command::ExplorerCommand& command) override { return perform(command); }
  Outcome invoke_address(std::string_view address) override;
  bool invoke_control(const vask_ui::ControlInvocation& invocation) override;

  // WindowContext: what the controllers see of the window.
  const WindowConfig& config() const override { return config_; }
  vask_actions::CompletionSlot& completions() override { return completions_; }
  void show_sheet(Sheet sheet) override { controller<SheetController>().open(std::move(sheet)); }
  void close_sheet() override { controller<SheetController>().close(); }
  const std::optional<Sheet>& sheet() const override {
    return controller<SheetController>().sheet();
  }
  std::uint64_t sheets_opened() const override { return controller<SheetController>().opened(); }
  void show_menu(const Menu& menu, vask_ui::Point at) override {
    controller<MenuController>().open(menu, at);
  }
  bool menu_open() const override { return controller<MenuController>().is_open(); }
  /// What the menus, the catalog and the dispatcher read of the window right now.
  Facts facts() const override;
  vask_ui::Rect window_rect() const override { return root_; }
  std::optional<vask_ui::Point> pointer() const override {
    return controller<SelectionController>().pointer();
  }
  const views::DropTargetsHandle& drop_targets() const override { return drop_targets_; }
  const places::PlacesStateHandle& places() const override { return places_; }
  toolbar::FileToolbar& toolbar() override { return toolbar_; }
  void focus_path_bar() override;
  const identity::IdentityFile& identities() const override { return identities_; }
  std::shared_ptr<const vask_ui::search::SearchCatalog> search_catalog() const override {
    return controller<SearchController>().shared_catalog();
  }

  template <class Controller>
  Controller& controller() {
    return controllers_.get<Controller>();
  }
  template <class Controller>
  const Controller& controller() const {
    return controllers_.get<Controller>();
  }

  // Commands: each goes to the one controller that handles it; the compiler refuses a command
  // that none handles, or more than one.
  [[nodiscard]] Outcome execute(const command::ExplorerCommand& command);
  /// Shows what a command did: its notice, its sheet, a redraw.
  void apply(Outcome outcome);

  // Input: route_event walks the parts that may take an event, from the one on top; each
  // returns nullopt to pass the event on.
  vask_ui::EventResult route_event(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_error_panel(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_sheet(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_history(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_drag(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_menu(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_notice(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_search_field(const vask_ui::Event& event);
  std::optional<vask_ui::EventResult> route_location_edit(const vask_ui::Event& event);
  /// What no part on top took: the content under them all.
  vask_ui::EventResult route_content(const vask_ui::Event& event);
  vask_ui::EventResult route_keys(const vask_ui::KeyPress& key);
  /// Every event for the navigation shell goes through here, so its presses and releases pair.
  vask_ui::EventResult to_shell(const vask_ui::Event& event);
  /// Gives the keyboard back to the shell once the notice's buttons no longer hold it (their
  /// notice went), or takes it from the shell when they took it.
  void sync_notice_focus();
  DropZones drop_zones() const;
  DropLayout drop_layout() const;
  /// Scrolls an entry into sight (below the list's sticky header).
  void scroll_into_view(std::size_t index) override;
  RenameGeometry rename_geometry() const;

  /// The accessibility nodes of what stands in the content area.
  void add_main_accessibility(std::vector<vask_ui::AccessNode>& out) const;

  // Layout.
  Panel panel() const;
  void update_panels();
  void build_content_column();
  void rebuild_view() override;
  /// Hands the remote folder view the remote controller's state when it changed.
  void update_remote_view();
  /// Lists the remote accounts in the sidebar.
  void sync_remote_places();
  /// Replaces the remote accounts read from the desktop's store.
  void use_remote_accounts(std::vector<remote::RemoteAccount> accounts);
  /// Waits for every worker and takes their results (tests and screenshot scenarios).
  void settle_background();
  /// Waits until the thumbnail service has finished every request, at most `limit`, and takes
  /// the news; true when none is left.
  bool settle_thumbnails(std::chrono::milliseconds limit);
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

  // Controllers, one per domain, and the automation entry that runs actions through them.
  WindowControllers controllers_{*this};
  ActionController actions_;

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
