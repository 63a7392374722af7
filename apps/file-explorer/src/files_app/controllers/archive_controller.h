/*
 * Declares the controller that handles the extract, extract-selected and compress commands against
 * the window's explorer state.
 */
#pragma once

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"

/// Extracting archives and compressing the selection.
namespace files::app {

class ArchiveController {
 public:
  // Only a reference to the window's state is kept, so that state must outlive the controller.
  explicit ArchiveController(WindowContext& window) : state_(window.state()) {}

  Outcome handle(const command::ExtractArchive& c);
  Outcome handle(const command::ExtractSelectedArchive&);
  Outcome handle(const command::CompressSelection&);

 private:
  ExplorerState& state_;
};

}  // namespace files::app
