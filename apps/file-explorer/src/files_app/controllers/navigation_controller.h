#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/background.h"

/// Where the window is and how it shows it: navigation and history, opening items (folders
/// here, files through the desktop opener on a worker), and the view settings.
namespace files::app {

class NavigationController {
 public:
  /// `actions` receives the desktop opener's verdict for an open that an automation action
  /// asked for.
  explicit NavigationController(WindowContext& window)
      : state_(window.state()), actions_(window.completions()) {}

  Outcome handle(const command::Refresh&);
  Outcome handle(const command::GoToFolder& c);
  Outcome handle(const command::GoToTypedPath& c);
  Outcome handle(const command::GoUp&);
  Outcome handle(const command::GoBack&);
  Outcome handle(const command::GoForward&);
  Outcome handle(const command::OpenEntry& c) { return open_item(c.path); }
  Outcome handle(const command::OpenPrimary&);
  Outcome handle(const command::SetViewMode& c);
  Outcome handle(const command::SetSortKey& c);
  Outcome handle(const command::SetSortDirection& c);
  Outcome handle(const command::SortByColumn& c);
  Outcome handle(const command::ToggleHidden&);
  Outcome handle(const command::SetZoom& c);
  Outcome handle(const command::ZoomBy& c);
  Outcome handle(const command::OpenTerminal&);

  /// Opens an entry as a double-click would: archives and folders here; files are handed to the
  /// desktop opener on a worker, whose verdict comes back through `poll` (an error becomes the
  /// notice, or the failure of the action `action` waiting for it).
  Outcome open_item(std::filesystem::path path,
                    std::optional<vask_actions::RequestHandle> action = std::nullopt);
  /// Starts "terminal" in the folder on view; the error is the text to show.
  std::expected<void, std::string> open_terminal();

  /// Takes one verdict of the desktop opener, if one came in.
  std::optional<Outcome> poll();
  /// Whether a file is still being handed to the desktop opener.
  bool opening() const { return openers_.busy(); }
  /// Waits for the opener's verdicts (tests and screenshot mode only).
  void wait_idle() const { openers_.wait_idle(); }

 private:
  /// The window as it was when a file was handed to the opener, so that a late verdict can
  /// tell whether the window has moved on since.
  struct OpenerAsked {
    std::filesystem::path path;
    std::filesystem::path folder;
    std::uint64_t notice_serial = 0;
    /// Whether the file was one of the folder's listed entries.
    bool listed = false;
  };
  struct OpenerVerdict {
    std::expected<void, std::string> result;
    std::optional<vask_actions::RequestHandle> action;
    OpenerAsked asked;
  };

  /// Whether a failed verdict still speaks of what the window shows: the folder is the same,
  /// a listed file is still listed (it was not moved away), and no newer notice took the place it
  /// would have.
  bool still_current(const OpenerAsked& asked) const;

  ExplorerState& state_;
  vask_actions::CompletionSlot& actions_;
  vask_ui::background::BackgroundJobs<OpenerVerdict> openers_;
};

}  // namespace files::app
