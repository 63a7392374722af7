#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace files::fileops {

/// Why `move_to_exact` failed.
struct ExactMoveError {
  /// What went wrong: the system's text or one of the transfer's messages.
  std::string text;
  /// Set when the complete copy stays at the target although the source could not be removed
  /// (or only in part): nothing is lost, and what is left of the source is at `remains` (its own
  /// path, unless even putting it back under that name failed).
  bool copy_kept = false;
  std::filesystem::path remains;
};

/// Moves `source` to exactly `target` (no numbered names), keeping what `mv` keeps: one rename
/// that refuses to replace when possible; otherwise, after checking that the source can be
/// taken away at all (`check_removable`), a copy staged in `staging_parent` (which must be on
/// the target's file system; the target's folder when empty), published with such a rename,
/// and only then the source removed. A source that cannot even be taken aside is left whole
/// and the published copy withdrawn again, so a failed move leaves no duplicate. The Trash
/// uses it to move items in and out across file systems.
std::expected<void, ExactMoveError> move_to_exact(const std::filesystem::path& source,
                                                  const std::filesystem::path& target,
                                                  const std::filesystem::path& staging_parent = {});

}  // namespace files::fileops
