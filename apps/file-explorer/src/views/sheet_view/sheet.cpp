/*
 * Maps each confirmation-sheet action to its confirm-label id, its explanation id, the
 * ExplorerCommand posted when it is confirmed, and whether it counts as destructive. All four
 * functions visit the same SheetAction variant with one lambda per alternative and no fallback, so
 * an alternative added to SheetAction needs a case in each.
 */
#include "views/sheet_view/sheet.h"

#include "sys/overloaded.h"

namespace files::app {

std::string_view action_label_id(const SheetAction& action) {
  return std::visit(
      sys::Overloaded{
          [](const EvictionAction&) { return "files-destructive-eviction-confirm"; },
          [](const PermanentDeleteAction&) { return "files-permanent-delete-confirm"; },
          [](const EmptyTrashAction&) { return "files-empty-trash-confirm"; },
          [](const NearbyAcceptAction&) { return "files-nearby-choose-destination"; },
          [](const NearbyRetryAction&) { return "files-nearby-retry"; },
          [](const ApplySafeMerge&) { return "files-merge-apply-safe"; },
          [](const RemoteDeleteAction&) { return "files-remote-delete-confirm"; },
      },
      action);
}

// Empty trash reuses the permanent-delete loss text, since both confirm that files go for good.
std::string_view action_description_id(const SheetAction& action) {
  return std::visit(sys::Overloaded{
                        [](const EvictionAction&) { return "files-destructive-eviction-loss"; },
                        [](const PermanentDeleteAction&) { return "files-permanent-delete-loss"; },
                        [](const EmptyTrashAction&) { return "files-permanent-delete-loss"; },
                        [](const NearbyAcceptAction&) { return "files-nearby-consent-detail"; },
                        [](const NearbyRetryAction&) { return "files-nearby-retry-detail"; },
                        [](const ApplySafeMerge&) { return "files-merge-apply-safe-detail"; },
                        [](const RemoteDeleteAction&) { return "files-remote-delete-loss"; },
                    },
                    action);
}

// Each action carries its data into its command: paths for eviction and purge, the transfer for
// the nearby actions, the conflict and version for a merge, and the path for a remote delete.
command::ExplorerCommand action_command(const SheetAction& action) {
  return std::visit(
      sys::Overloaded{
          [](const EvictionAction& a) -> command::ExplorerCommand {
            return command::ConfirmDestructiveEviction{a.paths};
          },
          [](const PermanentDeleteAction& a) -> command::ExplorerCommand {
            return command::PurgePaths{a.paths};
          },
          [](const EmptyTrashAction&) -> command::ExplorerCommand { return command::EmptyTrash{}; },
          [](const NearbyAcceptAction& a) -> command::ExplorerCommand {
            return command::ChooseNearbyDestination{a.transfer};
          },
          [](const NearbyRetryAction& a) -> command::ExplorerCommand {
            return command::RetryNearbyTransfer{a.transfer};
          },
          [](const ApplySafeMerge& a) -> command::ExplorerCommand {
            // A safe merge resolves the conflict with the Merge strategy against the version the
            // sheet was opened for.
            return command::ResolveConflict{a.conflict, collab_types::ConflictStrategy::Merge,
                                            a.version};
          },
          [](const RemoteDeleteAction& a) -> command::ExplorerCommand {
            return command::DeleteRemoteEntry{a.path};
          },
      },
      action);
}

// Remote delete counts as destructive alongside eviction, purge and empty trash.
bool action_destructive(const SheetAction& action) {
  // The confirmations ask before something is lost for good; the nearby sheets lose nothing,
  // and a merge keeps both versions in the history.
  return std::visit(sys::Overloaded{
                        [](const EvictionAction&) { return true; },
                        [](const PermanentDeleteAction&) { return true; },
                        [](const EmptyTrashAction&) { return true; },
                        [](const NearbyAcceptAction&) { return false; },
                        [](const NearbyRetryAction&) { return false; },
                        [](const ApplySafeMerge&) { return false; },
                        [](const RemoteDeleteAction&) { return true; },
                    },
                    action);
}

}  // namespace files::app
