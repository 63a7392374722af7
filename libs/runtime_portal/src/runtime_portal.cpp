#include "runtime_portal/runtime_portal.h"

#include <fcntl.h>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace runtime_portal {

std::string service_fd_variable(std::string_view name) {
  std::string variable = "VASK_SERVICE_FD_";
  for (char c : name) {
    // A character written in several UTF-8 bytes becomes one "_": its continuation bytes add
    // nothing.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    variable += kept ? c : '_';
  }
  return variable;
}

std::optional<int> service_fd(std::string_view name) {
  const char* value = std::getenv(service_fd_variable(name).c_str());
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  // Only plain digits: no sign, no spaces, no hexadecimal, nothing after the number.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int fd = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (::fcntl(fd, F_GETFD) == -1) return std::nullopt;
  return fd;
}

}  // namespace runtime_portal
