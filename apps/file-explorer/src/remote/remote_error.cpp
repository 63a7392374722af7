#include "remote/remote_error.h"

#include "i18n/i18n.h"

namespace files::remote {

std::string remote_error_text(RemoteErrorKind kind) {
  switch (kind) {
    case RemoteErrorKind::Unavailable:
      return "This remote file account is unavailable";
    case RemoteErrorKind::SignIn:
      return "Sign in again in Settings before opening remote files";
    case RemoteErrorKind::Offline:
      return "The remote file service is unavailable while offline";
    case RemoteErrorKind::NeedsAttention:
      return "This remote account needs attention in Settings";
    case RemoteErrorKind::CrossOriginRedirect:
      return "The server redirected to another origin; credentials were not sent";
    case RemoteErrorKind::InvalidResponse:
      return "The remote server returned an invalid file response";
    case RemoteErrorKind::TooLarge:
      return "The remote response is larger than Files can safely handle";
    case RemoteErrorKind::Changed:
      return "The remote file changed before this operation completed";
    case RemoteErrorKind::TooSlow:
      return i18n::t("files-remote-too-slow");
    case RemoteErrorKind::Cancelled:
      return i18n::t("files-remote-cancelled");
  }
  return "This remote file account is unavailable";
}

}  // namespace files::remote
