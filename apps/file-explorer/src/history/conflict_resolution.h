#pragma once

#include <collab_types/history_control.h>
#include <collab_types/history_projection.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// Conflicts of a file's history: which resolutions it offers, and sending one to the workspace
/// filesystem.
namespace files::history {

/// The conflict id as the menus show it: the first 8 of its 32 hex digits.
std::string short_conflict_id(const collab_types::Uuid& id);

/// One version of an open conflict that the user can choose over the current one.
struct OtherVersion {
  collab_types::Uuid id;
  /// Who made it: the person and the device.
  collab_types::PublicKey person{};
  collab_types::PublicKey device{};
};
/// One open conflict the file offers resolutions for.
struct ConflictOffer {
  collab_types::Uuid conflict;
  /// The version whose content the file has now.
  collab_types::Uuid current;
  std::vector<OtherVersion> others;
};

/// The open conflicts of a file with `content_hash`, in the history's order. A conflict is offered
/// only when exactly one of its versions has the file's content (and a UUID id); its other
/// versions are those the history lists with a UUID id.
std::vector<ConflictOffer> conflict_offers(const collab_types::HistoryProjection& history,
                                           const collab_types::Digest& content_hash);

/// Writes the resolution as "user.vask.history-control" on `path` (the link itself, never its
/// target). Runs on a worker: the filesystem carries the resolution out inside the write. The
/// failure in the catalog's words (a refusal of the filesystem by its errno), or none.
std::optional<std::string> write_resolution(const std::filesystem::path& path,
                                            const collab_types::HistoryControlV1& control);

}  // namespace files::history
