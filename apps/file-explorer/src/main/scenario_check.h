#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "files_app/file_explorer_widget.h"

/// Whether a screenshot scenario's frame really shows what the scenario is for (the open menu,
/// the drag, the selection, the rename field, the sheet …), read from the window's accessibility
/// tree and automation snapshot of that frame: what a person or an assistive tool would find.
namespace files {

/// Succeeds when the frame shows the scenario's subject; otherwise says what is missing.
std::expected<void, std::string> check_scenario_subject(const app::FileExplorerWidget& view,
                                                        std::string_view scenario);

}  // namespace files
