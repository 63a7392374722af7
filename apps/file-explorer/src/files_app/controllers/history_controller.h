#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "history/history_session.h"
#include "history/history_source.h"
#include "vask_actions/completion_slot.h"
#include "views/history_view/history_view.h"

/// The window's side of version history: the target that follows the focused entry, the history
/// screen over the window while it is open, its restores, and the pending history slot that
/// allows one history change per window at a time.
namespace files::app {

class HistoryController {
 public:
  /// `names` names the authors of versions on the history screen.
  explicit HistoryController(WindowContext& window);

  Outcome handle(const command::ShowVersionHistory&);
  Outcome handle(const command::RestorePreviousVersion& c);
  Outcome handle(const command::CloseVersionHistory&);
  Outcome handle(const command::RunHistoryRestore& c);
  Outcome handle(const command::ResolveConflict& c);

  /// Points the history source at the entry the keyboard focus is on (every frame).
  void sync_target();
  /// Whether the history screen covers the window.
  bool is_open() const { return shown_ && session_ != nullptr; }
  const history::HistoryView& view() const { return view_; }
  history::HistoryView& view() { return view_; }
  const history::HistorySession* session() const { return session_.get(); }

  void sync(const vask_ui::FrameContext& frame);
  void layout(vask_ui::Rect root);
  void draw(vask_ui::Canvas& canvas) const;
  /// Every event goes to the screen while it is open; what it asks for is posted as a command.
  vask_ui::EventResult route(const vask_ui::Event& event);
  bool perform_semantic_action(const vask_ui::SemanticAction& action);
  bool take_control_invocation(const vask_ui::ControlInvocation& invocation);

  /// The pending history slot: the file whose history change is in flight.
  const std::optional<std::filesystem::path>& pending() const { return pending_; }
  /// Takes one finished read or history change.
  std::optional<Outcome> poll();
  void wait_idle() const;

 private:
  Outcome open(std::optional<std::string> version);
  void post_requests();
  Outcome finished(const history::RestoreFinished& done);
  /// Lets go of a hidden session once nothing of it is in flight.
  void release_if_closed();
  Outcome resolved(std::optional<std::string> failure);
  /// Hands the resolution's result to the automation request that started it, if one did.
  void complete_action(const std::optional<std::string>& failure);

  ExplorerState& state_;
  command::CommandQueueHandle commands_;
  WindowContext& window_;
  history::FileHistorySource source_;
  std::unique_ptr<history::HistorySession> session_;
  history::HistoryView view_;
  /// The screen is shown; a session closed while its restore runs stays until the result.
  bool shown_ = false;
  std::optional<std::filesystem::path> pending_;
  /// What the window says when the change in flight succeeds.
  std::optional<std::string> success_;
  /// The conflict resolution in flight: its failure in words, or none.
  vask_ui::background::BackgroundJobs<std::optional<std::string>> resolutions_;
  vask_actions::CompletionSlot& actions_;
  /// The automation request waiting for the resolution in flight.
  std::optional<vask_actions::RequestHandle> waiting_action_;
};

}  // namespace files::app
