#pragma once

#include <collab_types/history_records.h>
#include <collab_types/keys.h>

#include <functional>
#include <string>

#include "history/history_transport.h"

/// The words the history view uses: a version's kind, author and time, the lines that describe
/// the selected version, and every read error and restore outcome in words.
namespace files::history {

/// The name shown for a person's key: the identity directory's display name where the window
/// knows one, else the key's fingerprint.
using PersonNamer = std::function<std::string(const collab_types::PublicKey&)>;

/// The first 6 bytes of a key as 12 lower-case hex digits, "…", and the last 6 bytes likewise.
std::string person_fingerprint(const collab_types::PublicKey& key);
/// The first 6 bytes of a device key as 12 lower-case hex digits.
std::string device_fingerprint(const collab_types::PublicKey& key);

/// "Created", "Edited", … "Restored".
std::string action_text(const collab_types::FileProvenance& provenance);
/// The timeline row of a version: its kind, and who made it on which device when.
std::string row_title(const collab_types::FileVersionV1& version);
std::string row_detail(const collab_types::FileVersionV1& version, const PersonNamer& names);
/// The lines under the selected version's heading: change, author, time, version id and the
/// content and metadata identities.
std::vector<std::string> version_lines(const collab_types::FileVersionV1& version,
                                       const PersonNamer& names);

/// A read error in words, as the `error` of "files-history-read-failed".
std::string read_error_text(ReadError error);
/// What a finished restore, undo or redo says: a success in its own words, a failure inside
/// "files-history-restore-failed".
std::string restore_outcome_text(collab_types::RestoreOperationV1::Kind kind,
                                 const CheckedOutcome& outcome);
/// Whether the outcome is a failure (the window reports it as one).
bool restore_failed(const CheckedOutcome& outcome);

}  // namespace files::history
