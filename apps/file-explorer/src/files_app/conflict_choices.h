#pragma once

#include <optional>
#include <string>
#include <vector>

#include "collab_types/history_control.h"
#include "files_app/action_table.h"
#include "identity/key_names.h"
#include "model/file_entry.h"
#include "vask_actions/resource.h"

/// What a file's open conflicts let the user do, in one list that the context menu and the
/// semantic catalog both read: keep the current version, then for each other version use it,
/// review a merge with it (plain text only) and keep both. Each choice is named by the short
/// conflict id and the other version's author: the person and their device when the identity
/// directory knows the person, else the device's label or fingerprint.
namespace files::app {

struct ConflictChoice {
  /// ResolveKeepCurrent, ResolveUseOther, ReviewMerge or ResolveKeepBoth.
  UserAction action;
  /// The menu's label.
  std::string label;
  /// The conflict, the version chosen and its author device.
  ActionTarget target;
};

/// The choices of the entry's open conflicts, in menu order; none without a history and a
/// content hash.
std::vector<ConflictChoice> conflict_choices(const model::FileEntry& entry,
                                             const identity::KeyNames& names);

/// The strategy a resolving action writes; none for the merge review, which resolves nothing
/// by itself.
std::optional<collab_types::ConflictStrategy> strategy_of(UserAction action);

/// The catalog's resolutions of the entry (every choice but the merge review, which needs the
/// user to read it): "files.resolve-conflict" with [entry id, conflict id, strategy, version
/// id], finished later by the resolution's worker.
std::vector<vask_actions::ActionSpec> conflict_actions(const model::FileEntry& entry,
                                                       const std::string& entry_id,
                                                       const identity::KeyNames& names);

/// The choice of the entry that resolves `conflict` with `strategy` and `version`, or none when
/// the entry does not offer it (any more).
std::optional<ConflictChoice> find_resolution(const model::FileEntry& entry,
                                              std::string_view conflict, std::string_view strategy,
                                              std::string_view version);

}  // namespace files::app
