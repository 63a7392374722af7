#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "item_state.h"

namespace workspace_sim {

/// What a checked restore did, kept so that a repeated intent is recognised and an undo or
/// redo can name the restore it compensates.
struct RestoreRecord {
  Uuid record_id;
  std::optional<Uuid> selected_version;  ///< the version whose content was put back
  std::optional<Uuid> prior_version;     ///< the version current before the restore
  std::optional<Uuid> compensates;       ///< the intent an undo or redo answers
  std::string outcome_json;              ///< the result document, as it is read back
  friend bool operator==(const RestoreRecord&, const RestoreRecord&) = default;
};

/// Items are keyed by their path relative to the workspace root: "" is the root, "a/b" the
/// item b in the folder a.
struct WorkspaceData {
  Uuid workspace_id;
  std::map<std::string, ItemState> items;
  std::map<Uuid, RestoreRecord> restores;
  friend bool operator==(const WorkspaceData&, const WorkspaceData&) = default;
};

}  // namespace workspace_sim
