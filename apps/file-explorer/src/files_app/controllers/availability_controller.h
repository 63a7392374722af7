#pragma once

#include <memory>

#include "command/explorer_command.h"
#include "files_app/availability.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"

/// The window's side of the availability controls: the selection in, the notice, the
/// confirmation sheet and a silent re-list out, so the badges show what the filesystem made of
/// the request.
namespace files::app {

/// The availability controls of the workspace and the availability sheet.
class AvailabilityController {
 public:
  /// Writes availability controls where the window's configuration says, else as the items'
  /// own attributes.
  explicit AvailabilityController(WindowContext& window)
      : state_(window.state()),
        writer_(window.config().control_writer ? window.config().control_writer
                                               : std::make_shared<XattrControlWriter>()) {}

  Outcome handle(const command::KeepOffline& c) { return run(c); }
  Outcome handle(const command::UseAutomaticStorage& c) { return run(c); }
  Outcome handle(const command::FreeLocalSpace& c) { return run(c); }
  Outcome handle(const command::RetryDownload& c) { return run(c); }
  Outcome handle(const command::ConfirmDestructiveEviction& c) { return run(c); }
  Outcome handle(const command::ShowAvailability&);

 private:
  template <class Command>
  Outcome run(const Command& command);

  ExplorerState& state_;
  std::shared_ptr<ControlWriter> writer_;
};

}  // namespace files::app
