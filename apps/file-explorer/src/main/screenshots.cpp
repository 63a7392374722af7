#include "main/screenshots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "main/demo_content.h"
#include "main/demo_history.h"
#include "main/launch_config.h"
#include "main/scenario_check.h"
#include "main/workspace.h"
#include "vask_ui/regions.h"

namespace files {
namespace {

namespace fs = std::filesystem;
using app::FileExplorerWidget;

/// The placeholder the undo scenario offers to restore; nothing of that name exists.
constexpr std::string_view kShotTrashEntry = "/shot-only-trash-entry";
/// How long the thumbnail scenarios wait for their previews at most.
constexpr std::chrono::seconds kThumbnailPatience{20};
constexpr std::string_view kShotRemoteAccount = "shot-remote-account";

bool lies_in(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

std::optional<std::size_t> first_entry(const FileExplorerWidget& view, bool want_folder) {
  const auto& entries = view.state().entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].is_dir == want_folder) return i;
  }
  return std::nullopt;
}

/// Set-ups that only change state, before anything is laid out.
void set_up_before_frame(FileExplorerWidget& view, std::string_view scenario) {
  if (scenario == "grid" || scenario == "thumbnails" || scenario == "thumbnails-fs") {
    view.state().set_view_mode(model::ViewMode::Grid);
  } else if (scenario == "select") {
    auto& selection = view.state().selection();
    if (view.state().entries().size() > 8) {
      selection.select_only(7);
      selection.add(8);
    }
    inspect(view).set_status_pinned(true);
  } else if (scenario == "status") {
    inspect(view).set_status_pinned(true);
  } else if (scenario == "rename") {
    if (view.state().entries().size() > 3) view.state().selection().select_only(3);
    view.commands()->push(command::BeginRename{});
    view.drain_commands();
  } else if (scenario == "places") {
    inspect(view).set_sidebar_snapped(true);
  } else if (scenario == "remote-account") {
    // A demonstration account in place of the desktop's store; its host is a placeholder that
    // is never contacted.
    inspect(view).use_remote_accounts(
        {remote::RemoteAccount{.id = std::string(kShotRemoteAccount),
                               .label = "Personal cloud",
                               .provider = remote::Provider::Nextcloud,
                               .state = remote::AccountState::Ready,
                               .server_url = "https://cloud.example.invalid",
                               .username = "alex"}});
    (void)view.perform(command::ShowRemoteAccount{std::string(kShotRemoteAccount)});
  } else if (scenario == "loading") {
    view.state().force_loading(true);
  } else if (scenario == "error") {
    view.state().force_load_error(view.state().current_folder().string() + ": Permission denied");
  } else if (scenario == "undo-trash") {
    inspect(view).record_trash_undo(
        fileops::TrashUndo{{fs::path(kShotTrashEntry).filename().string()}});
  }
}

/// Selects the entry with this name alone.
void select_named(FileExplorerWidget& view, std::string_view name) {
  const auto& entries = view.state().entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].path.filename() == name) view.state().selection().select_only(i);
  }
}

/// Rests the pointer on the entry with this label in the innermost open panel, opening its
/// submenu.
void hover_menu_entry(FileExplorerWidget& view, vask_ui::ShotFrame& frame, std::string_view label) {
  const auto& menu = inspect(view).menu();
  if (!menu.is_open()) return;
  const std::size_t level = menu.depth() - 1;
  const auto& entries = menu.entries_at(level);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].label == label) {
      frame.deliver(view, vask_ui::PointerMove{menu.item_rect(level, i).center(), {}});
      return;
    }
  }
}

/// The shared plan's context menu, opened by a secondary click on its row, with Share and then
/// Grace Hopper open beside it.
void open_share_menu(FileExplorerWidget& view, vask_ui::ShotFrame& frame) {
  auto row = vask_ui::regions::current().find(
      vask_ui::regions::file_row_id(std::string(demo::kSharingDemoFile)));
  if (!row) return;
  frame.deliver(view, vask_ui::PointerPress{
                          {row->x0 + 60, row->center().y}, vask_ui::PointerButton::Secondary, {}});
  hover_menu_entry(view, frame, i18n::t("files-share-menu"));
  hover_menu_entry(view, frame, "Grace Hopper");
}

/// Set-ups that aim at where things were laid out.
void set_up_after_layout(FileExplorerWidget& view, vask_ui::ShotFrame& frame,
                         std::string_view scenario) {
  vask_ui::Size size = frame.size();
  if (scenario == "menu" || scenario == "undo-trash" || scenario == "archive-menu") {
    // Where the toolbar's View options button sits, at the window's top-right corner.
    (void)view.perform(command::OpenViewMenu{{size.width - 16, 52}});
  } else if (scenario == "context-menu") {
    frame.deliver(view, vask_ui::PointerPress{{size.width * 0.45f, size.height * 0.34f},
                                              vask_ui::PointerButton::Secondary,
                                              {}});
  } else if (scenario == "reorder") {
    inspect(view).sidebar().show_drag_preview(4, 1);
  } else if (scenario == "pindrag") {
    if (auto folder = first_entry(view, true)) {
      frame.deliver(view, vask_ui::PointerMove{{150, 304}, {}});
      (void)view.perform(command::BeginDrag{view.state().entries()[*folder].path, true});
    }
  } else if (scenario == "dropmove") {
    auto file = first_entry(view, false);
    if (file && !inspect(view).drop_targets().empty()) {
      frame.deliver(view,
                    vask_ui::PointerMove{inspect(view).drop_targets().front().rect.center(), {}});
      (void)view.perform(command::BeginDrag{view.state().entries()[*file].path, false});
    }
  } else if (scenario == "select") {
    frame.deliver(view, vask_ui::PointerMove{{size.width * 0.35f, 560}, {}});
  } else if (scenario == "share-menu") {
    open_share_menu(view, frame);
  } else if (scenario == "sharing") {
    select_named(view, demo::kSharingDemoFile);
    (void)view.perform(command::ShowSharing{});
  } else if (scenario == "history") {
    select_named(view, demo::kHistoryDemoFile);
    (void)view.perform(command::ShowVersionHistory{});
    // The timeline and the newest version's preview are read before the frame is drawn.
    inspect(view).settle_background();
  }
}

/// The demonstration folder the scenario shows, created afresh; nullopt when it has none.
std::expected<std::optional<fs::path>, vask_ui::LaunchError> demo_folder(
    std::string_view scenario) {
  auto demo = demo::demo_folder_for(scenario);
  if (!demo) return std::optional<fs::path>{};
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  if (ec) return std::unexpected(vask_ui::LaunchError{"temporary folder: " + ec.message()});
  auto created = demo::create_demo(*demo, temp);
  if (!created) return std::unexpected(vask_ui::LaunchError{created.error()});
  return std::optional<fs::path>(std::move(*created));
}

app::WindowConfig scenario_config(const std::optional<fs::path>& demo_path) {
  app::WindowConfig config = window_config();
  if (demo_path) {
    // The demonstration stands in for a workspace folder, so its collaborative attributes are
    // read and drawn as they would be there.
    config.in_workspace = [demo = *demo_path](const fs::path& path) {
      return lies_in(path, demo) || is_in_workspace(path);
    };
    // Its history is answered from memory: a plain folder has no history queries.
    config.history_transports = [demo = *demo_path](const fs::path& path) {
      return lies_in(path, demo) ? demo::demo_history_transport(path)
                                 : history::xattr_transport_factory()(path);
    };
  }
  if (demo_path && demo_path->filename() == demo::demo_folder_name(demo::DemoFolder::Sharing)) {
    // A workspace root whose share service is named on it, shared among the demo's people.
    config.workspace_roots.push_back(*demo_path);
    config.people = demo::sharing_demo_people();
    config.user_person = demo::sharing_demo_user();
  }
  return config;
}

/// Lays out and draws the scenario's frames, with the set-ups before and after the first.
void draw_frames(FileExplorerWidget& view, vask_ui::ShotFrame& frame, std::string_view scenario) {
  set_up_before_frame(view, scenario);
  frame.sync_and_layout(view);
  frame.draw(view);
  set_up_after_layout(view, frame, scenario);
  if (scenario == "thumbnails" || scenario == "thumbnails-fs") {
    // The previews these scenarios are about are asked for in this frame too.
    frame.sync_and_layout(view);
    frame.draw(view);
  }
  // Every shot waits for the previews its frames asked for, so that it shows them, or their
  // type tiles, the same way on every run rather than as a race with the workers has it.
  inspect(view).settle_thumbnails(kThumbnailPatience);
  // A frame paints a few new previews, and asks again for any it was refused while a worker
  // held the service; the shot is taken once every ready one is painted.
  const std::size_t most_frames = view.state().entries().size() + 1;
  for (std::size_t drawn = 0; drawn == 0 || ((inspect(view).previews_put_off() > 0 ||
                                              inspect(view).thumbnail_pending() > 0) &&
                                             drawn < most_frames);
       ++drawn) {
    frame.sync_and_layout(view);
    frame.draw(view);
    inspect(view).settle_thumbnails(kThumbnailPatience);
  }
}

}  // namespace

std::expected<void, vask_ui::LaunchError> render_screenshot(const vask_ui::LaunchArgs& args) {
  const std::string& scenario = *args.scenario();
  auto demo_path = demo_folder(scenario);
  if (!demo_path) return std::unexpected(demo_path.error());
  std::optional<fs::path> folder;
  if (auto path = args.value("--path")) {
    auto absolute = launch_path(*path);
    if (!absolute) return std::unexpected(vask_ui::LaunchError{absolute.error()});
    folder = std::move(*absolute);
  }
  FileExplorerWidget view(scenario_config(*demo_path));
  if (*demo_path) {
    view.navigate(**demo_path);
  } else if (folder) {
    view.navigate(std::move(*folder));
  }
  inspect(view).set_static_spinner(true);
  vask_ui::ShotFrame frame(args.size().value_or(vask_ui::Size{1280, 800}),
                           vask_ui::Theme::screenshot());
  draw_frames(view, frame, scenario);
  const std::filesystem::path& out = *args.output();
  if (auto written = frame.write_png(out); !written) {
    return std::unexpected(vask_ui::LaunchError{written.error()});
  }
  std::printf("file-explorer: wrote shot to %s\n", out.c_str());
  std::fflush(stdout);
  // The frame is written either way, so a failing scenario can be looked at; the failure is the
  // program's exit status.
  if (auto shown = check_scenario_subject(view, scenario); !shown) {
    return std::unexpected(vask_ui::LaunchError{"scenario \"" + scenario +
                                                "\" does not show its subject: " + shown.error()});
  }
  return {};
}

}  // namespace files
