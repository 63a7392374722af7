#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "collab_types/keys.h"
#include "files_app/availability.h"
#include "files_app/explorer_state.h"
#include "history/history_source.h"
#include "identity/identity_directory.h"
#include "remote/account_view.h"
#include "sharing/share_call.h"
#include "vask_ui/sysdirs.h"

namespace files::app {

/// Where the thumbnail cache may live.
struct ThumbnailFolders {
  /// The application's cache folder; absent when it is not known.
  std::optional<std::filesystem::path> app_cache;
  /// The system's temporary folder, where the cache goes when the other cannot hold it.
  std::filesystem::path temp;
};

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

}  // namespace files::app
