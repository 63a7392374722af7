#include "main/launch_config.h"

#include <cstdlib>

#include "files_app/file_explorer_widget.h"
#include "i18n/i18n.h"
#include "main/screenshots.h"
#include "main/workspace.h"
#include "received_shares/received_share.h"
#include "runtime_portal/runtime_portal.h"
#include "sys/overloaded.h"
#include "sys/utf8.h"
#include "vask_ui/diag.h"
#include "vask_ui/persist.h"
#include "xdg_paths/xdg_paths.h"

namespace files {
namespace {

bool usable(const char* value) {
  return value != nullptr && value[0] != '\0' && sys::is_valid_utf8(value);
}

/// The window's configuration with what the command line adds to it.
app::WindowConfig launch_window_config(const vask_ui::LaunchArgs& args) {
  app::WindowConfig config = window_config();
  // Remote accounts on a server with a certificate of a private authority; verification stays
  // on, against that authority instead of the system's.
  if (auto ca = args.value("--ca-file")) config.remote.ca_file = *ca;
  return config;
}

std::expected<std::unique_ptr<vask_ui::Widget>, vask_ui::LaunchError> build_root(
    const vask_ui::LaunchArgs& args) {
  // With "--open-share-stdin" the shared link is admitted before the window exists (both steps
  // are time-limited, so the window always opens), and a positional folder is ignored.
  bool received_share_mode = false;
  for (const std::string& arg : args.raw()) {
    if (arg == "--open-share-stdin") received_share_mode = true;
  }
  if (received_share_mode) {
    // The share is admitted before the window exists; whatever happens, the window opens.
    const auto outcome = received_shares::receive_share_from_stdin();
    auto window = std::make_unique<app::FileExplorerWidget>(launch_window_config(args));
    apply_received_share(*window, outcome);
    return window;
  }
  auto target = positional_target(args);
  if (!target) return std::unexpected(vask_ui::LaunchError{target.error()});
  auto window = std::make_unique<app::FileExplorerWidget>(launch_window_config(args));
  // The folder asked for is opened like any other, from the start folder: a missing one shows
  // its load error, an archive its read-only notice, and Back returns to the start folder.
  if (*target) open_target(*window, **target);
  return window;
}

std::expected<vask_ui::StateDocument, sys::Error> open_state_document() {
  auto doc = vask_ui::persist::open(kApplicationId);
  if (!doc) return doc;
  std::string actor =
      choose_actor(std::getenv("DRELL_APP_ID"), std::getenv("VASK_USER_ID"), doc->actor_hex());
  vask_ui::diag::write_line("state document actor: " + actor);
  doc->set_actor(std::vector<std::uint8_t>(actor.begin(), actor.end()));
  return doc;
}

/// Another application's request, answered by the window the build callback made.
std::expected<void, std::string> show_in_window(vask_ui::Widget& root,
                                                const vask_ui::host::ShowRequest& request) {
  auto* window = dynamic_cast<app::FileExplorerWidget*>(&root);
  if (window == nullptr) return std::unexpected(std::string("no file window to show it in"));
  return answer_show_request(*window, request);
}

}  // namespace

app::WindowConfig window_config() {
  app::WindowConfig config;
  auto dirs = xdg_paths::AppDirs::for_app(kConfigFolderName);
  config.config_dir = dirs ? dirs->config() : std::filesystem::path(".") / kConfigFolderName;
  config.user_home = user_home();
  config.user_dirs = vask_ui::sysdirs::UserDirs::from_system();
  config.start_folder = start_folder();
  config.in_workspace = [](const std::filesystem::path& path) { return is_in_workspace(path); };
  config.workspace_roots = workspace_roots();
  // The desktop's collaboration runtime, for nearby send, when it handed one down.
  config.nearby_runtime = runtime_portal::service_fd("nearby");
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  config.thumbnail_folders =
      app::ThumbnailFolders{dirs ? std::optional(dirs->cache()) : std::nullopt, std::move(temp)};
  config.record_index_roots = record_index_roots();
  return config;
}

void apply_received_share(app::FileExplorerWidget& window,
                          const received_shares::ReceivedShareOutcome& outcome) {
  std::visit(sys::Overloaded{
                 [&](const received_shares::Notice& notice) { window.set_notice(notice.text); },
                 [&](const received_shares::Admitted& admitted) {
                   if (!admitted.local_path) {
                     window.set_notice(i18n::t("files-received-admitted"));
                     return;
                   }
                   window.navigate(*admitted.local_path);
                   window.set_notice(i18n::t(admitted.ready ? "files-received-file"
                                                            : "files-received-mount-starting"));
                 },
             },
             outcome);
}

std::expected<std::optional<OpenTarget>, std::string> positional_target(
    const vask_ui::LaunchArgs& args) {
  if (args.positionals().empty()) return std::optional<OpenTarget>{};
  auto target = launch_target(args.positionals().front());
  if (!target) return std::unexpected(std::move(target.error()));
  return std::optional(std::move(*target));
}

std::expected<std::filesystem::path, std::string> launch_path(const std::string& argument) {
  if (argument.empty()) return std::unexpected(std::string("cannot make an empty path absolute"));
  std::error_code ec;
  auto absolute = std::filesystem::absolute(argument, ec);
  if (ec) return std::unexpected(argument + ": " + ec.message());
  // "." and ".." are resolved by name, as the shell's `cd -L` does, and a trailing "/" is
  // dropped: "…/x/." must be the folder "…/x", so that Up goes to its parent.
  auto normal = absolute.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::string choose_actor(const char* drell_app_id, const char* vask_user_id,
                         std::string_view existing_actor_hex) {
  if (usable(drell_app_id)) return drell_app_id;
  if (usable(vask_user_id)) return std::string("files-") + vask_user_id;
  return "files-" + std::string(existing_actor_hex.substr(0, 12));
}

const vask_ui::LaunchConfig& launch_config() {
  static const vask_ui::LaunchConfig config = [] {
    vask_ui::LaunchConfig c;
    c.application_id = std::string(kApplicationId);
    c.title = i18n::t("files-app-title");
    c.version = FILES_VERSION;
    c.help = {
        .operands = "[FOLDER | file:// URI]",
        .summary =
            "Files, the file manager: local folders, the inside of ZIP and tar archives\n"
            "and the folders of a collaborative workspace.",
        .options = {{"--open-share-stdin", "",
                     "open the shared file whose link is on standard input"},
                    {"--path", "FOLDER", "the folder a screenshot scenario shows"},
                    {"--ca-file", "FILE",
                     "trust the certificate authorities in FILE for remote accounts"}},
    };
    c.value_options = {"--size", "--path", "--ca-file"};
    c.switches = {"--open-share-stdin"};
    c.scenarios = {"archive",       "archive-menu",   "context-menu", "dropmove", "error",
                   "grid",          "history",        "loading",      "menu",     "pindrag",
                   "places",        "remote-account", "rename",       "reorder",  "select",
                   "share-menu",    "sharing",        "status",       "sync",     "thumbnails",
                   "thumbnails-fs", "undo-trash"};
    c.history_mode = {std::string(kApplicationId), {{"selected-file", "Selected file"}}};
    c.build = build_root;
    c.screenshot = render_screenshot;
    c.default_size = [] { return vask_ui::Size{1280, 800}; };
    c.predicate = [] { return true; };
    c.state_document = open_state_document;
    c.show_request = show_in_window;
    return c;
  }();
  return config;
}

}  // namespace files
