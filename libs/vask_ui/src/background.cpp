#include "vask_ui/background.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace vask_ui::background {
namespace {

/// One eventfd for the process: a counter that any thread may bump and the host drains.
int make_wake_fd() {
  return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

}  // namespace

int wake_fd() {
  static const int fd = make_wake_fd();
  return fd;
}

void wake() {
  const int fd = wake_fd();
  if (fd < 0) return;
  const std::uint64_t one = 1;
  // A full counter (EAGAIN) already means "wake up"; nothing else can fail here.
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void drain_wakes() {
  const int fd = wake_fd();
  if (fd < 0) return;
  std::uint64_t count = 0;
  while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace vask_ui::background
