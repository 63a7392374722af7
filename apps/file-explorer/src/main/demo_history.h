#pragma once

#include <filesystem>
#include <memory>

#include "history/history_transport.h"

/// The version history of the history demonstration file, answered from memory: the versions of
/// its history projection, newest first, each with the text it had. The current version's text is
/// the file's own. It stands in for the workspace filesystem where the demonstration is a plain
/// folder (screenshots); it restores nothing.
namespace files::demo {

std::shared_ptr<const history::HistoryTransport> demo_history_transport(
    const std::filesystem::path& file);

}  // namespace files::demo
