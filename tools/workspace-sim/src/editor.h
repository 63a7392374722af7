#pragma once

#include <optional>
#include <string_view>

#include "core.h"

namespace workspace_sim {

/// Changes the workspace's records directly: how scenarios and tests set up content that
/// came from elsewhere (other devices' versions, grants, media facts). Used under the
/// workspace's lock, from `Workspace::edit`.
class Editor {
 public:
  explicit Editor(WorkspaceCore& core) : core_(core) {}

  WorkspaceCore& core() { return core_; }
  ItemState& folder(std::string_view rel);
  /// Writes a file into the workspace (replacing its content) and returns its record.
  ItemState& file(std::string_view rel, std::string_view content);
  /// The record of an existing item; aborts when there is none (scripts name their items).
  ItemState& item(std::string_view rel);
  Digest blob(std::string_view bytes);

  /// Makes a text conflict: `base` written here first, then edited here to `current`, while
  /// `incoming_actor` edited the same base to `incoming`. Returns the conflict id.
  Uuid conflict(std::string_view rel, std::string_view base, std::string_view current,
                std::string_view incoming, const HistoryActor& incoming_actor);
  /// A later version of the file made elsewhere and synchronised here.
  Version& remote_edit(std::string_view rel, std::string_view content, const HistoryActor& actor);

  Grant& grant(std::string_view rel, std::optional<PublicKey> person,
               collab_types::SharePermission permission,
               std::optional<std::uint64_t> expires_at_ms);

 private:
  WorkspaceCore& core_;
};

}  // namespace workspace_sim
