/*
 * Turns an errno value into the system's message text for it.
 */
#include "sys/system_error.h"

#include <system_error>

namespace sys {

std::string system_error_text(int error_number) {
  return std::system_category().message(error_number);
}

}  // namespace sys
