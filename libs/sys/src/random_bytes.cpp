/*
 * Fills a buffer from getrandom, going on after short reads and after EINTR.
 */
#include "sys/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace sys {

void fill_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t got = ::getrandom(out.data() + filled, out.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      std::random_device device;
      for (; filled < out.size(); ++filled)
        out[filled] = static_cast<std::uint8_t>(device());
    }
  }
}

}  // namespace sys
