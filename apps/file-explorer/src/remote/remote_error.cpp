/*
 * Turns remote errors into localized user text and sorts out which errors concern the account
 * itself. `remote_error_text` covers kinds that need no detail. `failure_text` adds a cause or an
 * item name where a kind needs one. `RemoteError::text` wraps that in upload wording when an
 * upload stopped partway.
 */
#include "remote/remote_error.h"

#include "i18n/error_text.h"
#include "i18n/i18n.h"

namespace files::remote {

// NotSaved, FolderUpload and SourceUnreadable need a cause or an item name, so here they fall back
// to the generic unavailable text.
std::string remote_error_text(RemoteErrorKind kind) {
  switch (kind) {
    case RemoteErrorKind::Unavailable:
      return i18n::t("files-remote-unavailable");
    case RemoteErrorKind::SignIn:
      return i18n::t("files-remote-sign-in");
    case RemoteErrorKind::Offline:
      return i18n::t("files-remote-offline");
    case RemoteErrorKind::NeedsAttention:
      return i18n::t("files-remote-needs-attention");
    case RemoteErrorKind::CrossOriginRedirect:
      return i18n::t("files-remote-cross-origin");
    case RemoteErrorKind::InvalidResponse:
      return i18n::t("files-remote-invalid-response");
    case RemoteErrorKind::TooLarge:
      return i18n::t("files-remote-too-large");
    case RemoteErrorKind::Changed:
      return i18n::t("files-remote-changed");
    case RemoteErrorKind::TooSlow:
      return i18n::t("files-remote-too-slow");
    case RemoteErrorKind::Cancelled:
      return i18n::t("files-remote-cancelled");
    case RemoteErrorKind::NotSaved:
    case RemoteErrorKind::FolderUpload:
    case RemoteErrorKind::SourceUnreadable:
      break;
    case RemoteErrorKind::NameEmpty:
      return i18n::t("files-name-empty");
    case RemoteErrorKind::NameSlash:
      return i18n::t("files-name-slash");
    case RemoteErrorKind::NameInvalid:
      return i18n::t("files-name-invalid");
  }
  return i18n::t("files-remote-unavailable");
}

namespace {

/// The text of the failure itself, before anything is said about an upload it stopped.
std::string failure_text(const RemoteError& error) {
  // A lambda, so the cause is turned into text only when NotSaved uses it. A missing cause is
  // described as a general I/O error.
  const auto reason = [&] {
    return error.cause ? i18n::error_text(*error.cause) : i18n::t("files-error-kind-io");
  };
  switch (error.kind) {
    case RemoteErrorKind::NotSaved:
      return i18n::t_args("files-remote-not-saved", {{"reason", reason()}});
    case RemoteErrorKind::FolderUpload:
      return i18n::t_args("files-remote-folder-upload", {{"name", error.item}});
    case RemoteErrorKind::SourceUnreadable:
      // With no item name the message speaks of the source in general.
      return error.item.empty()
                 ? i18n::t("files-remote-source-unreadable")
                 : i18n::t_args("files-remote-upload-unreadable", {{"name", error.item}});
    default:
      return remote_error_text(error.kind);
  }
}

std::string upload_stop_text(const RemoteError& error, const UploadStop& stop) {
  // A name taken on the server is said as such; anything else as why that file failed.
  std::string text = error.kind == RemoteErrorKind::Changed
                         ? i18n::t_args("files-remote-upload-taken", {{"name", stop.name}})
                         : i18n::t_args("files-remote-upload-failed",
                                        {{"name", stop.name}, {"reason", failure_text(error)}});
  // With three files sent before the stop, the message is wrapped with a count of 3. With none, it
  // is left as is.
  if (stop.sent_before == 0) return text;
  return i18n::t_args("files-remote-upload-sent-before",
                      {{"failure", text}, {"count", i18n::count(stop.sent_before)}});
}

}  // namespace

std::string RemoteError::text() const {
  // An attached upload stop switches to upload wording.
  return upload ? upload_stop_text(*this, *upload) : failure_text(*this);
}

// These kinds count against the account unless they stopped an upload, which is told as that
// file's failure. Every other kind is never an account failure.
bool is_account_failure(const RemoteError& error) {
  switch (error.kind) {
    case RemoteErrorKind::Unavailable:
    case RemoteErrorKind::NeedsAttention:
    case RemoteErrorKind::CrossOriginRedirect:
    case RemoteErrorKind::InvalidResponse:
    case RemoteErrorKind::TooLarge:
      // An upload stopped at one file is told as that file's failure, not the account's.
      return !error.upload;
    default:
      return false;
  }
}

}  // namespace files::remote
