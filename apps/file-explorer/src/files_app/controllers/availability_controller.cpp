/*
 * Runs availability commands on the selected entries through the configured control writer,
 * turning notice, sheet and reload into an outcome, and shows the availability sheet of the
 * primary entry.
 */
#include "files_app/controllers/availability_controller.h"

#include "files_app/info_sheets.h"
#include "vask_ui/clock.h"

namespace files::app {

template <class Command>
Outcome AvailabilityController::run(const Command& command) {
  std::vector<const model::FileEntry*> selected;
  const auto& entries = state_.entries();
  // A selected index at or past the end of the entry list is skipped.
  for (std::size_t index : state_.selection().selected()) {
    if (index < entries.size()) selected.push_back(&entries[index]);
  }
  AvailabilityOutcome result = run_availability_command(command, selected, *writer_);
  // The filesystem answers with its new state at once: the folder is listed again silently.
  if (result.reload) state_.recheck(vask_ui::ui_clock::now(), false, false);
  Outcome outcome = Outcome::said(std::move(result.notice));
  outcome.sheet = std::move(result.sheet);
  return outcome;
}

Outcome AvailabilityController::handle(const command::ShowAvailability&) {
  const model::FileEntry* entry = state_.primary_entry();
  // No primary entry, or no sheet for it, yields an empty outcome.
  if (entry == nullptr) return Outcome::none();
  auto sheet = availability_sheet(*entry);
  if (!sheet) return Outcome::none();
  return Outcome::show(std::move(*sheet));
}

// The template is defined only in this file, so it is instantiated here once for each command the
// header forwards to run().
template Outcome AvailabilityController::run(const command::KeepOffline&);
template Outcome AvailabilityController::run(const command::UseAutomaticStorage&);
template Outcome AvailabilityController::run(const command::FreeLocalSpace&);
template Outcome AvailabilityController::run(const command::RetryDownload&);
template Outcome AvailabilityController::run(const command::ConfirmDestructiveEviction&);

}  // namespace files::app
