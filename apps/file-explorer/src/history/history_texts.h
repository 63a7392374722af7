#pragma once

#include <collab_types/history_projection.h>
#include <collab_types/history_records.h>
#include <collab_types/keys.h>

#include <optional>
#include <string>
#include <vector>

#include "history/history_transport.h"
#include "identity/key_names.h"

/// The words the history view uses: a version's kind, author and time, the lines that describe
/// the selected version, and every read error and restore outcome in words.
namespace files::history {

/// "Created", "Edited", … "Restored".
std::string action_text(const collab_types::FileProvenance& provenance);
/// The timeline row of a version: its kind, and who made it on which device when.
std::string row_title(const collab_types::FileVersionV1& version);
std::string row_detail(const collab_types::FileVersionV1& version, const identity::KeyNames& names);
/// The lines under the selected version's heading: change, author, time, version id and the
/// content and metadata identities.
std::vector<std::string> version_lines(const collab_types::FileVersionV1& version,
                                       const identity::KeyNames& names);

/// A read error in words, as the `error` of "files-history-read-failed".
std::string read_error_text(ReadError error);
/// What a finished restore, undo or redo says: a success in its own words, a failure inside
/// "files-history-restore-failed".
std::string restore_outcome_text(collab_types::RestoreOperationV1::Kind kind,
                                 const CheckedOutcome& outcome);
/// Whether the outcome is a failure (the window reports it as one).
bool restore_failed(const CheckedOutcome& outcome);

/// What the history screen says about a file in conflict.
struct ConflictNotice {
  /// Two or more current versions explained, or an open conflict that needs review.
  std::string heading;
  /// One line per open conflict: its short id and who made its versions.
  std::vector<std::string> conflicts;
  /// Where the conflicts are resolved, or that Files cannot; none without an open conflict.
  std::optional<std::string> hint;
  friend bool operator==(const ConflictNotice&, const ConflictNotice&) = default;
};
/// None when the file has at most one current version (`heads`) and no open conflict in
/// `history`. A conflict is resolved from the context menu when it offers choices for the file's
/// `content_hash`.
std::optional<ConflictNotice> conflict_notice(std::size_t heads,
                                              const collab_types::HistoryProjection* history,
                                              const collab_types::Digest* content_hash,
                                              const identity::KeyNames& names);

}  // namespace files::history
