/*
 * Declares a controller that holds a reference to the shared ExplorerState, which must outlive it,
 * and answers three archive commands with an Outcome each.
 */
#pragma once

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"

/// Extracting archives and compressing the selection.
namespace files::app {

class ArchiveController {
 public:
  explicit ArchiveController(ExplorerState& state) : state_(state) {}

  Outcome handle(const command::ExtractArchive& c);
  Outcome handle(const command::ExtractSelectedArchive&);
  Outcome handle(const command::CompressSelection&);

 private:
  ExplorerState& state_;
};

}  // namespace files::app
