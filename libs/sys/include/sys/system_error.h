#pragma once

#include <cerrno>
#include <string>

namespace sys {

/// The operating system's own text for an errno value ("No such file or directory"), in
/// English. An error that crosses layers travels as a `sys::Error` (sys/error.h), whose log line
/// carries this text; the file operations still show it inside messages such as
/// "Rename failed: { $error }".
std::string system_error_text(int error_number);

/// Runs a system call again while it is interrupted by a signal.
template <typename Call>
auto retry_eintr(Call&& call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace sys
