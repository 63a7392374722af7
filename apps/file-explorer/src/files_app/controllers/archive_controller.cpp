#include "files_app/controllers/archive_controller.h"

#include "archive_ops/archive_commands.h"
#include "model/archive_reader.h"

namespace files::app {

namespace cmd = command;

namespace {

Outcome shown(ExplorerState& state, archive_ops::ArchiveOutcome outcome) {
  if (outcome.refresh) state.refresh();
  if (outcome.status) return Outcome::said(*outcome.status);
  return outcome.refresh ? Outcome::done() : Outcome::none();
}

}  // namespace

Outcome ArchiveController::handle(const cmd::ExtractArchive& c) {
  // The archive that contains the folder on view; the command's own path only when the window
  // is not inside one any more.
  auto location = model::archive_view_location(state_.current_folder());
  std::filesystem::path archive = location ? location->archive : c.archive;
  if (archive.empty()) return Outcome::none();
  std::vector<std::filesystem::path> visible;
  for (const auto& entry : state_.entries())
    visible.push_back(entry.path);
  std::vector<std::filesystem::path> selection;
  state_.selection().clear();
  return shown(state_, archive_ops::extract_containing_archive(archive, visible, selection,
                                                               state_.current_folder()));
}

Outcome ArchiveController::handle(const cmd::ExtractSelectedArchive&) {
  // Extraction writes next to the archive, never into an archive view.
  return shown(state_, archive_ops::extract_selected_archives(state_.selected_paths(),
                                                              state_.current_folder()));
}

Outcome ArchiveController::handle(const cmd::CompressSelection&) {
  return shown(state_,
               archive_ops::compress_selection(state_.selected_paths(), state_.current_folder()));
}

}  // namespace files::app
