#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "sys/system_error.h"

/// An error as a value: what kind of failure it is, the errno behind it, what it concerns and,
/// for the log, what was being done. Layers hand it up unchanged; the words a person reads are
/// made once, where the error is shown, from the kind (the window's catalog has a text for each
/// code), so a system's English never ends up inside a translated message.
namespace sys {

/// The kinds callers branch on and the window has words for. Kept small on purpose: a layer
/// that needs finer kinds keeps its own enum and carries an Error inside it.
enum class ErrorCode : std::uint8_t {
  NotFound,          ///< no such file, attribute or socket
  PermissionDenied,  ///< refused by permissions, ownership or a read-only file system
  Exists,            ///< something is already there
  NoSpace,           ///< the file system or the quota is full
  InvalidData,       ///< malformed input: a document, an answer, an argument
  Unsupported,       ///< the file system or the peer cannot do this
  Timeout,           ///< time ran out
  Cancelled,         ///< the person (or the program) stopped it
  Unavailable,       ///< a service, connection or resource is not there right now
  Io,                ///< an input/output error, and every errno without a kind of its own
  TooLarge,          ///< above a size bound: a frame, a value, a name
  NotAFolder,        ///< a folder was needed and something else is there
};

struct Error {
  ErrorCode code = ErrorCode::Io;
  /// The errno of the failed system call; 0 when the error did not come from one.
  int os_error = 0;
  /// The path or endpoint it concerns (a file, a socket, a URL); empty when none.
  std::string subject;
  /// For the log: what was being done, or a library's own description (a frame cut short, a
  /// malformed answer). People read the words of the code or the errno instead; only a protocol
  /// layer may quote its own description of the bytes it was sent.
  std::string detail;

  /// The error of a failed system call: its code by `error_number` (see `code_of_errno`).
  static Error from_errno(int error_number, std::string subject = {}, std::string detail = {});

  friend bool operator==(const Error&, const Error&) = default;
};

/// The kind of an errno value: ENOENT is NotFound, EACCES, EPERM and EROFS PermissionDenied,
/// ECONNREFUSED and EMFILE Unavailable, ENAMETOOLONG TooLarge, and so on; Io for the rest.
ErrorCode code_of_errno(int error_number);

/// The code's stable name for logs and automation ("not-found", "permission-denied", …).
std::string_view code_name(ErrorCode code);

/// One line for the log: the code, the subject, the system's text of the errno and the detail,
/// e.g. "permission-denied: /srv/a.txt: Permission denied (rename)". Not for people.
std::string describe(const Error& error);
/// Writes `describe(error)` (test failures print errors this way).
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace sys

/// `log->warn("could not save: {}", error)` logs `describe(error)`.
template <>
struct fmt::formatter<sys::Error> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(const sys::Error& error, Context& context) const {
    return fmt::formatter<std::string_view>::format(sys::describe(error), context);
  }
};

/// Hands an error up at once, or gives the value: `auto bytes = SYS_TRY(read(path));` in a
/// function that returns a `std::expected` whose error type can be made from the expression's.
/// A `std::expected<void, E>` gives nothing: `SYS_TRY(save(doc));`. The expression is evaluated
/// once, into a local (an lvalue is copied, never moved from). It is a GNU statement
/// expression, which GCC and clang both build; `__extension__` tells -Wpedantic it is meant.
#define SYS_TRY(expression)                                                           \
  __extension__({                                                                     \
    auto sys_try_result_ = (expression);                                              \
    if (!sys_try_result_) return std::unexpected(std::move(sys_try_result_).error()); \
    std::move(sys_try_result_).value();                                               \
  })
