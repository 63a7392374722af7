#include "history/history_texts.h"

#include <fmt/format.h>

#include "i18n/i18n.h"
#include "support/overloaded.h"

namespace files::history {
namespace {

namespace checked = collab_types::checked;
using Kind = collab_types::FileProvenance::Kind;

std::string hex(const collab_types::PublicKey& key, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i)
    out += fmt::format("{:02x}", key[i]);
  return out;
}

std::string time_text(const collab_types::FileVersionV1& version) {
  return i18n::format_time(static_cast<std::int64_t>(
      std::min<std::uint64_t>(version.timestamp_ms, std::numeric_limits<std::int64_t>::max())));
}

}  // namespace

std::string person_fingerprint(const collab_types::PublicKey& key) {
  return hex(key, 0, 6) + "…" + hex(key, key.size() - 6, 6);
}

std::string device_fingerprint(const collab_types::PublicKey& key) {
  return hex(key, 0, 6);
}

std::string action_text(const collab_types::FileProvenance& provenance) {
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

std::string row_title(const collab_types::FileVersionV1& version) {
  return action_text(version.provenance);
}

std::string row_detail(const collab_types::FileVersionV1& version, const PersonNamer& names) {
  return i18n::t_args("files-history-timeline-detail",
                      {{"action", action_text(version.provenance)},
                       {"person", names(version.actor.person)},
                       {"device", device_fingerprint(version.actor.device)},
                       {"time", time_text(version)}});
}

std::vector<std::string> version_lines(const collab_types::FileVersionV1& version,
                                       const PersonNamer& names) {
  std::vector<std::string> lines = {
      i18n::t_args("files-history-selected-action", {{"action", action_text(version.provenance)}}),
      i18n::t_args("files-history-selected-by",
                   {{"person", names(version.actor.person) + " · " +
                                   device_fingerprint(version.actor.device)}}),
      i18n::t_args("files-history-selected-at", {{"time", time_text(version)}}),
      i18n::t_args("files-history-version-id", {{"id", version.id}}),
  };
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
  return !std::holds_alternative<checked::Applied>(outcome) &&
         !std::holds_alternative<checked::Unchanged>(outcome) &&
         !std::holds_alternative<checked::RecoveryPending>(outcome);
}

std::string restore_outcome_text(collab_types::RestoreOperationV1::Kind kind,
                                 const CheckedOutcome& outcome) {
  const auto failed = [](std::string error) {
    return i18n::t_args("files-history-restore-failed", {{"error", std::move(error)}});
  };
  return std::visit(
      Overloaded{
          [&](const checked::Applied&) {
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

}  // namespace files::history
