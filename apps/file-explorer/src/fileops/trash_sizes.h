#pragma once

#include <filesystem>
#include <string>

namespace files::fileops {

/// The "directorysizes" file of a Trash (freedesktop.org Trash specification 1.0): one line
/// "<bytes on disk> <record modification time> <percent-encoded name>" per trashed folder, so
/// that other Trash clients can show folder sizes without walking them. It is only a cache:
/// failing to keep it is a warning, never a failed operation. It is rewritten whole through a
/// temporary file and one rename, so no reader ever sees half of it.

/// Adds the line of the folder `trash_name` that was just moved into the Trash at `root`
/// (replacing an older line of that name), and drops lines of folders no longer there.
void note_trashed_folder(const std::filesystem::path& root, const std::string& trash_name);

/// Drops the lines of folders no longer in the Trash (after a restore, purge or emptying).
void prune_directory_sizes(const std::filesystem::path& root);

}  // namespace files::fileops
