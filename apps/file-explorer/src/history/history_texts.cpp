/*
 * Turns history records into localized text through i18n keys: version actions, timeline rows, the
 * selected version's description, read errors, restore outcomes and the conflict notice. Each
 * function builds its text from its arguments alone. Author, person and device names come from
 * `identity::KeyNames`, and times come from `i18n::format_time`.
 */
#include "history/history_texts.h"

#include <algorithm>
#include <limits>

#include "history/conflict_resolution.h"
#include "i18n/i18n.h"
#include "sys/overloaded.h"

namespace files::history {
namespace {

namespace checked = collab_types::checked;
using Kind = collab_types::FileProvenance::Kind;

/// "A", "A and B", "A, B and C".
std::string list_text(const std::vector<std::string>& items) {
  // An empty list gives an empty string, and a single item is returned on its own without the
  // "and" template.
  if (items.size() < 2) return items.empty() ? std::string() : items.front();
  std::string first = items.front();
  // Every item except the last is joined with commas into "first". For example, ["A", "B", "C"]
  // gives first "A, B" and second "C".
  for (std::size_t i = 1; i + 1 < items.size(); ++i)
    first += ", " + items[i];
  return i18n::t_args("files-list-and", {{"first", first}, {"second", items.back()}});
}

/// "Open conflict 123e4567 between the versions of A and B": the authors of the conflict's
/// versions the history lists, each once.
std::string conflict_line(const collab_types::HistoryProjection& history,
                          const collab_types::FileConflictV1& conflict,
                          const identity::KeyNames& names) {
  std::vector<std::string> authors;
  // For each version id of the conflict, every listed version whose id parses to it contributes
  // its author. Versions with unparsable ids never match.
  for (const collab_types::Uuid& id : conflict.versions) {
    for (const collab_types::HistoryVersion& v : history.versions) {
      if (collab_types::Uuid::parse(v.id) != id) continue;
      std::string author = names.author(v.actor.person, v.actor.device);
      // Authors are de-duplicated by their formatted name and kept in the order they were first
      // seen.
      if (std::find(authors.begin(), authors.end(), author) == authors.end())
        authors.push_back(std::move(author));
    }
  }
  const std::string short_id = short_conflict_id(conflict.id);
  // When none of the conflict's versions is listed, the line gives how many versions the conflict
  // names instead of who made them.
  if (authors.empty()) {
    return i18n::t_args("files-conflict-line",
                        {{"conflict", short_id}, {"count", i18n::count(conflict.versions.size())}});
  }
  return i18n::t_args("files-history-open-conflict",
                      {{"conflict", short_id}, {"authors", list_text(authors)}});
}

std::string time_text(const collab_types::FileVersionV1& version) {
  // `timestamp_ms` is unsigned, so it is clamped to the int64 maximum first. Otherwise a value
  // above that maximum would cast to a negative time.
  return i18n::format_time(static_cast<std::int64_t>(
      std::min<std::uint64_t>(version.timestamp_ms, std::numeric_limits<std::int64_t>::max())));
}

}  // namespace

std::string action_text(const collab_types::FileProvenance& provenance) {
  // Each kind has its own text. A value outside the enumerators falls through to the generic
  // "changed" text below.
  switch (provenance.kind) {
    case Kind::Create:
      return i18n::t("files-history-action-created");
    case Kind::Edit:
      return i18n::t("files-history-action-edited");
    case Kind::Rename:
      return i18n::t("files-history-action-renamed");
    case Kind::Move:
      return i18n::t("files-history-action-moved");
    case Kind::Delete:
      return i18n::t("files-history-action-deleted");
    case Kind::ConflictResolution:
      return i18n::t("files-history-action-conflict-resolved");
    case Kind::Restore:
      return i18n::t("files-history-action-restored");
  }
  return i18n::t("files-history-action-changed");
}

// The title is the action alone, while `row_detail` repeats the action together with person,
// device and time.
std::string row_title(const collab_types::FileVersionV1& version) {
  return action_text(version.provenance);
}

std::string row_detail(const collab_types::FileVersionV1& version,
                       const identity::KeyNames& names) {
  return i18n::t_args("files-history-timeline-detail",
                      {{"action", action_text(version.provenance)},
                       {"person", names.person(version.actor.person)},
                       {"device", names.device_of(version.actor.person, version.actor.device)},
                       {"time", time_text(version)}});
}

std::vector<std::string> version_lines(const collab_types::FileVersionV1& version,
                                       const identity::KeyNames& names) {
  // The four fixed lines always come first: action, author, time and version id. The identity
  // lines follow.
  std::vector<std::string> lines = {
      i18n::t_args("files-history-selected-action", {{"action", action_text(version.provenance)}}),
      i18n::t_args("files-history-selected-by",
                   {{"person", names.author(version.actor.person, version.actor.device)}}),
      i18n::t_args("files-history-selected-at", {{"time", time_text(version)}}),
      i18n::t_args("files-history-version-id", {{"id", version.id}}),
  };
  // Digests are shown as their first 12 hex characters. A version without a content hash gets the
  // no-content line in that place instead.
  if (version.content_hash) {
    lines.push_back(
        i18n::t_args("files-history-content-identity",
                     {{"hash", collab_types::digest_hex(*version.content_hash).substr(0, 12)}}));
  } else {
    lines.push_back(i18n::t("files-history-no-content"));
  }
  lines.push_back(
      i18n::t_args("files-history-metadata-identity",
                   {{"hash", collab_types::digest_hex(version.metadata_hash).substr(0, 12)}}));
  return lines;
}

// `Unavailable` and any value outside the enumerators share the fallback text after the switch.
std::string read_error_text(ReadError error) {
  switch (error) {
    case ReadError::Stale:
      return i18n::t("files-history-error-stale");
    case ReadError::NotVisible:
      return i18n::t("files-history-error-not-visible");
    case ReadError::MissingVersion:
      return i18n::t("files-history-error-missing-version");
    case ReadError::InvalidRequest:
      return i18n::t("files-history-error-invalid-request");
    case ReadError::TooLarge:
      return i18n::t("files-history-error-too-large");
    case ReadError::NoContent:
      return i18n::t("files-history-no-content");
    case ReadError::Unavailable:
      break;
  }
  return i18n::t("files-history-error-unavailable");
}

bool restore_failed(const CheckedOutcome& outcome) {
  // Only `Applied`, `Unchanged` and `RecoveryPending` count as not failed. Every other outcome is
  // reported as a failure.
  return !std::holds_alternative<checked::Applied>(outcome) &&
         !std::holds_alternative<checked::Unchanged>(outcome) &&
         !std::holds_alternative<checked::RecoveryPending>(outcome);
}

std::string restore_outcome_text(collab_types::RestoreOperationV1::Kind kind,
                                 const CheckedOutcome& outcome) {
  // Every failure text wraps its specific reason inside the "files-history-restore-failed"
  // template.
  const auto failed = [](std::string error) {
    return i18n::t_args("files-history-restore-failed", {{"error", std::move(error)}});
  };
  return std::visit(
      sys::Overloaded{
          [&](const checked::Applied&) {
            // Only an undo has its own success text. A restore and a redo both say the version was
            // restored.
            return i18n::t(kind == collab_types::RestoreOperationV1::Kind::Undo
                               ? "files-history-restore-undone"
                               : "files-version-restored");
          },
          [](const checked::Unchanged&) { return i18n::t("files-history-restore-unchanged"); },
          [](const checked::RecoveryPending&) { return i18n::t("files-history-restore-pending"); },
          [&](const checked::ReviewRequired&) {
            return failed(i18n::t("files-history-error-review-required"));
          },
          [&](const checked::NotVisible&) {
            return failed(i18n::t("files-history-error-not-visible"));
          },
          [&](const checked::ReadOnly&) {
            return failed(i18n::t("files-history-error-read-only"));
          },
          [&](const checked::PendingWrites&) {
            return failed(i18n::t("files-history-error-pending-writes"));
          },
          [&](const checked::UnsupportedOwner& o) { return failed(o.mapping); },
          [&](const checked::Unavailable&) {
            return failed(i18n::t("files-history-error-unavailable"));
          },
          [&](const checked::InvalidRequest&) {
            return failed(i18n::t("files-history-error-invalid-request"));
          },
      },
      outcome);
}

std::optional<ConflictNotice> conflict_notice(std::size_t heads,
                                              const collab_types::HistoryProjection* history,
                                              const collab_types::Digest* content_hash,
                                              const identity::KeyNames& names) {
  ConflictNotice notice;
  // Only open conflicts produce lines, and with a null history there are none.
  if (history != nullptr) {
    for (const collab_types::FileConflictV1& conflict : history->conflicts) {
      if (conflict.status == collab_types::ConflictStatus::Open)
        notice.conflicts.push_back(conflict_line(*history, conflict, names));
    }
  }
  // The notice exists only with two or more heads or at least one open conflict.
  if (heads < 2 && notice.conflicts.empty()) return std::nullopt;
  // The heading follows the head count. Two heads and more than two (with the count) get their own
  // texts. Fewer than two heads means an open conflict made the notice, so it gets the
  // needs-review heading.
  if (heads == 2) {
    notice.heading = i18n::t("files-history-two-heads");
  } else if (heads > 2) {
    notice.heading = i18n::t_args("files-history-many-heads", {{"heads", i18n::count(heads)}});
  } else {
    notice.heading = i18n::t("files-conflict-needs-review");
  }
  // Conflict lines can only exist when `history` is non-null, so dereferencing it below is guarded
  // by this check.
  if (!notice.conflicts.empty()) {
    // The resolve hint is chosen only when a content hash is given and `conflict_offers` yields at
    // least one choice for it. Otherwise the hint says the conflict cannot be resolved here.
    const bool offered =
        content_hash != nullptr && !conflict_offers(*history, *content_hash).empty();
    notice.hint =
        i18n::t(offered ? "files-conflict-resolve-hint" : "files-conflict-unsupported-hint");
  }
  return notice;
}

}  // namespace files::history
