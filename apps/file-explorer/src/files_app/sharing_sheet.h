#pragma once

#include <optional>

#include "files_app/sheet.h"
#include "identity/identity_directory.h"
#include "model/file_entry.h"

namespace files::app {

/// The sharing sheet of an entry: its active grant count, then one line per grant (who, what
/// they may do, the grant's status and expiry), each person's grant followed by a line per
/// certified device. None when the entry has no share projection.
std::optional<Sheet> sharing_sheet(const model::FileEntry& entry,
                                   const identity::IdentityDirectory& people);

}  // namespace files::app
