#pragma once

#include <optional>

#include "identity/identity_directory.h"
#include "model/file_entry.h"
#include "views/sheet_view/sheet.h"

namespace files::app {

/// What the sharing sheet may offer to change, as the entry's workspace allows.
struct SharingOffers {
  /// Share the entry with a person or by link (Share with…, Copy One-Time Link).
  bool share = false;
  /// Revoke its active grants.
  bool revoke = false;
};

/// The sharing sheet of an entry: its active grant count, then one line per grant (who, what
/// they may do, the grant's status and expiry, and how often a link was used), each person's
/// grant followed by a line per certified device. Each active grant has a Revoke button on its
/// line, and the sheet offers Share with… and Copy One-Time Link, as `offers` allow; they post
/// the commands the context menu's entries post. None when the entry has no share projection.
std::optional<Sheet> sharing_sheet(const model::FileEntry& entry,
                                   const identity::IdentityDirectory& people,
                                   SharingOffers offers = {});

}  // namespace files::app
