#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files_app/file_explorer_widget.h"
#include "main/open_target.h"
#include "received_shares/received_share.h"
#include "vask_ui/launch.h"

/// The program's launch configuration and the callbacks the toolkit calls.
namespace files {

inline constexpr std::string_view kApplicationId = "so.vask.file-explorer";
/// The per-application configuration folder's name (favourites and zoom files).
inline constexpr std::string_view kConfigFolderName = "vask-files";

const vask_ui::LaunchConfig& launch_config();

/// What the first positional argument names (see `launch_target`); nullopt without
/// positionals; an error text when it names nothing that can be opened.
std::expected<std::optional<OpenTarget>, std::string> positional_target(
    const vask_ui::LaunchArgs& args);

/// A path given at launch made absolute against the current directory and normalised by name:
/// "." and ".." components resolved, no trailing separator. An error text when it is empty or
/// cannot be made absolute.
std::expected<std::filesystem::path, std::string> launch_path(const std::string& argument);

/// Shows a received share's outcome in the new window: a failure as its notice; an admitted
/// item by opening its folder with "files-received-file" (or "files-received-mount-starting"
/// while it is not there yet), or "files-received-admitted" when the service named no place.
void apply_received_share(app::FileExplorerWidget& window,
                          const received_shares::ReceivedShareOutcome& outcome);

/// The state document's actor: DRELL_APP_ID, else "files-" + VASK_USER_ID, else "files-" and
/// the first 12 hexadecimal characters of the document's existing actor. Empty values and
/// values that are not valid UTF-8 fall through to the next rule.
std::string choose_actor(const char* drell_app_id, const char* vask_user_id,
                         std::string_view existing_actor_hex);

/// What the window is built from on this machine: the "vask-files" configuration folder, the
/// user's home and folders, the workspace test, and the start folder.
app::WindowConfig window_config();

}  // namespace files
