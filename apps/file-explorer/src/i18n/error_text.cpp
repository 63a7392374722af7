/*
 * Chooses a catalog message id for a sys::Error and renders it. The errno wins when it is one of
 * the fourteen numbers with their own message; otherwise the error's code picks the message.
 * error_text uses the t lookup from i18n.h and error_text_in an explicit catalog, both with the
 * same id.
 */
#include "i18n/error_text.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "i18n/i18n.h"

namespace files::i18n {
namespace {

// Any other number, including 0, gives nullopt so the error code decides.
std::optional<std::string_view> errno_message_id(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "files-errno-enoent";
    case EACCES:
      return "files-errno-eacces";
    case EPERM:
      return "files-errno-eperm";
    case EEXIST:
      return "files-errno-eexist";
    case ENOSPC:
      return "files-errno-enospc";
    case EROFS:
      return "files-errno-erofs";
    case EIO:
      return "files-errno-eio";
    case ENOTDIR:
      return "files-errno-enotdir";
    case ENAMETOOLONG:
      return "files-errno-enametoolong";
    case EMFILE:
      return "files-errno-emfile";
    case ECONNREFUSED:
      return "files-errno-econnrefused";
    case ECONNRESET:
      return "files-errno-econnreset";
    case EPIPE:
      return "files-errno-epipe";
    case ETIMEDOUT:
      return "files-errno-etimedout";
    default:
      return std::nullopt;
  }
}

std::string_view code_message_id(sys::ErrorCode code) {
  switch (code) {
    case sys::ErrorCode::NotFound:
      return "files-error-kind-not-found";
    case sys::ErrorCode::PermissionDenied:
      return "files-error-kind-permission-denied";
    case sys::ErrorCode::Exists:
      return "files-error-kind-exists";
    case sys::ErrorCode::NoSpace:
      return "files-error-kind-no-space";
    case sys::ErrorCode::InvalidData:
      return "files-error-kind-invalid-data";
    case sys::ErrorCode::Unsupported:
      return "files-error-kind-unsupported";
    case sys::ErrorCode::Timeout:
      return "files-error-kind-timeout";
    case sys::ErrorCode::Cancelled:
      return "files-error-kind-cancelled";
    case sys::ErrorCode::Unavailable:
      return "files-error-kind-unavailable";
    case sys::ErrorCode::Io:
      return "files-error-kind-io";
    case sys::ErrorCode::TooLarge:
      return "files-error-kind-too-large";
    case sys::ErrorCode::NotAFolder:
      return "files-error-kind-not-a-folder";
  }
  // Reached only for a value outside the listed enumerators, such as one cast from an integer,
  // which then reads as a generic I/O error.
  return "files-error-kind-io";
}

std::string_view message_id(const sys::Error& error) {
  // code_message_id is evaluated even when the errno wins, which costs only a switch. Example:
  // os_error EACCES with code NotFound yields files-errno-eacces.
  return errno_message_id(error.os_error).value_or(code_message_id(error.code));
}

}  // namespace

std::string error_text(const sys::Error& error) {
  return t(message_id(error));
}

std::string error_text_in(const vask_ui::EmbeddedCatalog& catalog, const sys::Error& error) {
  return catalog.t(message_id(error));
}

}  // namespace files::i18n
