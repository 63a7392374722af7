#pragma once

#include <cstddef>
#include <vector>

#include "files_app/action_table.h"

/// The provider of the sharing rows: the sharing composer of a file with a record where the
/// workspace offers sharing (for each known person with a certified device other than the user,
/// at most 16 in the directory's order, a group with the plain share and each permission for
/// each expiry; then the links' group with the one-time link and each permission, expiry and
/// use limit), then the revocation of each active grant whose id is a UUID. Only the menus
/// offer them: the Share submenu and the sharing sheet's "Share with…".
namespace files::app {

/// The sharing composer offers at most this many persons.
inline constexpr std::size_t kMaxComposerPersons = 16;

std::vector<ThingAction> share_actions(const Facts& facts, const model::FileEntry* entry);

}  // namespace files::app
