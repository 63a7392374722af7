#pragma once

#include <expected>
#include <optional>
#include <string>

#include "command/explorer_command.h"
#include "files_app/action_catalog.h"
#include "files_app/action_dispatch.h"
#include "files_app/controllers/file_ops_controller.h"
#include "files_app/controllers/navigation_controller.h"
#include "files_app/controllers/nearby_controller.h"
#include "files_app/controllers/remote_controller.h"
#include "files_app/outcome.h"
#include "vask_actions/completion_slot.h"
#include "vask_actions/outcome.h"

/// The window's side of the semantic actions: what it publishes to automation and assistive
/// clients, and what it does with the actions they send back. Every accepted action runs
/// through the same commands as a click or a key.
namespace files::app {

/// What the action entry needs of the window that owns it.
class ActionHost {
 public:
  virtual ~ActionHost() = default;
  /// What the catalog and the dispatcher read of the window right now.
  virtual Facts facts() const = 0;
  /// Runs one command now and shows its outcome.
  virtual Outcome run(const command::ExplorerCommand& command) = 0;
  /// Presses a control of the window by its id; false when no control has that id.
  virtual bool invoke_control(const vask_ui::ControlInvocation& invocation) = 0;
};

class ActionController {
 public:
  ActionController(ActionHost& host, ExplorerState& state, NavigationController& navigation,
                   FileOpsController& file_ops, NearbyController& nearby, RemoteController& remote,
                   vask_actions::CompletionSlot& completions)
      : host_(host),
        state_(state),
        navigation_(navigation),
        file_ops_(file_ops),
        nearby_(nearby),
        remote_(remote),
        completions_(completions) {}

  vask_actions::ActionOutcome perform(const vask_actions::ActionRequest& request);

 private:
  vask_actions::ActionOutcome run_answer(const dispatch::Answer& answer,
                                         vask_actions::RequestHandle handle);
  /// Runs an accepted action of the table as its row says (`runs`).
  vask_actions::ActionOutcome run_action(const dispatch::Accepted& accepted,
                                         vask_actions::RequestHandle handle);
  /// The actions that run through their controller's own entry for clients.
  vask_actions::ActionOutcome run_own(const dispatch::Accepted& accepted,
                                      vask_actions::RequestHandle handle);
  vask_actions::ActionOutcome open(const std::filesystem::path& path,
                                   vask_actions::RequestHandle handle);
  /// Starts the remote operation; the action stays pending until the worker reports.
  vask_actions::ActionOutcome remote_dav(const remote::RemoteDavRequest& request,
                                         vask_actions::RequestHandle handle);
  std::expected<void, std::string> run(const command::ExplorerCommand& command);
  /// Pastes the file clipboard, or what another application holds on the desktop clipboard;
  /// pending while that is read.
  vask_actions::ActionOutcome paste(vask_actions::RequestHandle handle);
  /// Sends an entry to a nearby device; pending until the runtime answers.
  vask_actions::ActionOutcome nearby_send(const dispatch::Accepted& accepted,
                                          vask_actions::RequestHandle handle);
  /// The archive view is read-only for the actions' own forms too.
  std::expected<void, std::string> writable();

  ActionHost& host_;
  ExplorerState& state_;
  NavigationController& navigation_;
  FileOpsController& file_ops_;
  NearbyController& nearby_;
  RemoteController& remote_;
  vask_actions::CompletionSlot& completions_;
};

}  // namespace files::app
