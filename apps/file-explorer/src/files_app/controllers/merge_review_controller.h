#pragma once

#include <collab_types/merge_preflight.h>

#include <optional>
#include <string>
#include <variant>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "identity/key_names.h"
#include "vask_ui/background.h"

/// The merge review of a text conflict: a sheet that says whether the workspace filesystem can
/// merge both changes safely, read once from its preflight attribute on a worker, and offers to
/// apply the merge only when it can.
namespace files::app {

/// The preflight of `conflict` on the file at `path`: none when it is missing, unreadable, above
/// its bound or not a valid preflight of that conflict. Runs on a worker.
std::optional<collab_types::MergePreflightProjectionV1> read_merge_preflight(
    const std::filesystem::path& path, const collab_types::Uuid& conflict);

class MergeReviewController {
 public:
  /// `names` names the incoming version's device.
  explicit MergeReviewController(WindowContext& window)
      : state_(window.state()), window_(window), names_(window.key_names()) {}

  Outcome handle(const command::ReviewMerge& c);
  /// Takes a finished preflight and updates the review sheet it belongs to.
  std::optional<Outcome> poll();
  void wait_idle() const { preflights_.wait_idle(); }

 private:
  struct Review {
    collab_types::Uuid conflict;
    collab_types::Uuid version;
    /// The sheet the review opened; any sheet opened since ends the review.
    std::uint64_t sheet = 0;
  };
  struct Preflight {
    collab_types::Uuid conflict;
    collab_types::Uuid version;
    std::optional<collab_types::MergePreflightProjectionV1> projection;
  };

  ExplorerState& state_;
  WindowContext& window_;
  identity::KeyNames names_;
  std::optional<Review> active_;
  vask_ui::background::BackgroundJobs<Preflight> preflights_;
};

}  // namespace files::app
