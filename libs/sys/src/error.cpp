/*
 * Turns errno values into the small set of Error kinds, names each kind for logs and builds the
 * one-line log text. from_errno classifies through code_of_errno, keeps the raw errno beside the
 * kind and moves the subject and detail it takes by value into the Error. describe joins
 * code_name, the subject, system_error_text and the detail, and operator<< only streams that line.
 */
#include "sys/error.h"

#include <cerrno>
#include <ostream>

namespace sys {

Error Error::from_errno(int error_number, std::string subject, std::string detail) {
  return Error{.code = code_of_errno(error_number),
               .os_error = error_number,
               .subject = std::move(subject),
               .detail = std::move(detail)};
}

ErrorCode code_of_errno(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENODATA:  // an extended attribute that is not there
      return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ErrorCode::PermissionDenied;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorCode::Exists;
    case ENOSPC:
    case EDQUOT:
      return ErrorCode::NoSpace;
    case EINVAL:
    case EILSEQ:
    case EBADMSG:
    case EPROTO:
      return ErrorCode::InvalidData;
    case EOPNOTSUPP:
    case ENOSYS:
    case EXDEV:
    case ENOTSOCK:
      return ErrorCode::Unsupported;
    case ETIMEDOUT:
      return ErrorCode::Timeout;
    case ECANCELED:
      return ErrorCode::Cancelled;
    case ECONNREFUSED:
    case ECONNRESET:
    case ENOTCONN:
    case EPIPE:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    // Busy or exhausted resources (EAGAIN, EBUSY, EMFILE, ENFILE, ENOMEM, ENODEV) share
    // Unavailable with the connection errors, the kind for something that is not there right now.
    case EAGAIN:
    case EBUSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENODEV:
      return ErrorCode::Unavailable;
    case E2BIG:
    case EFBIG:
    case ERANGE:
    case EMSGSIZE:
    case ENAMETOOLONG:
    case EOVERFLOW:
      return ErrorCode::TooLarge;
    case ENOTDIR:
      return ErrorCode::NotAFolder;
    // Any errno not listed above, 0 included, is Io.
    default:
      return ErrorCode::Io;
  }
}

std::string_view code_name(ErrorCode code) {
  switch (code) {
    case ErrorCode::NotFound:
      return "not-found";
    case ErrorCode::PermissionDenied:
      return "permission-denied";
    case ErrorCode::Exists:
      return "exists";
    case ErrorCode::NoSpace:
      return "no-space";
    case ErrorCode::InvalidData:
      return "invalid-data";
    case ErrorCode::Unsupported:
      return "unsupported";
    case ErrorCode::Timeout:
      return "timeout";
    case ErrorCode::Cancelled:
      return "cancelled";
    case ErrorCode::Unavailable:
      return "unavailable";
    case ErrorCode::Io:
      return "io";
    case ErrorCode::TooLarge:
      return "too-large";
    case ErrorCode::NotAFolder:
      return "not-a-folder";
  }
  // Reached only for a value outside the enumerators, such as one made by a cast, since every
  // named code returns inside the switch.
  return "io";
}

std::string describe(const Error& error) {
  std::string line(code_name(error.code));
  // Each part after the code name is added only when it is present: Error{InvalidData, 0, "", "bad
  // frame"} gives "invalid-data (bad frame)", with no subject and no errno text.
  if (!error.subject.empty()) line += ": " + error.subject;
  if (error.os_error != 0) line += ": " + system_error_text(error.os_error);
  if (!error.detail.empty()) line += " (" + error.detail + ")";
  return line;
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
  return out << describe(error);
}

}  // namespace sys
