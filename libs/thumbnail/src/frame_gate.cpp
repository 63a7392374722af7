/*
 * Implements a gate that threads pass freely while it is open and wait at while it is closed, but
 * never longer than longest_wait_. Its 32-bit atomic word doubles as a Linux futex. close stores
 * 1; open stores 0 and wakes every waiter; pass sleeps on the word with the time remaining.
 */
#include "thumbnail/frame_gate.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace thumbnail {

namespace {

// The kernel reads the atomic as a plain 32-bit integer, so their layouts must match.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the gate's word is waited on by the kernel");

std::uint32_t* word(const std::atomic<std::uint32_t>& closed) {
  return reinterpret_cast<std::uint32_t*>(const_cast<std::atomic<std::uint32_t>*>(&closed));
}

}  // namespace

void FrameGate::close() noexcept {
  closed_.store(1, std::memory_order_release);
}

void FrameGate::open() noexcept {
  closed_.store(0, std::memory_order_release);
  ::syscall(SYS_futex, word(closed_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void FrameGate::pass() const noexcept {
  if (closed_.load(std::memory_order_acquire) == 0) return;
  // The deadline is fixed once, so spurious wakeups and EINTR returns do not extend the total
  // wait.
  const auto until = std::chrono::steady_clock::now() + longest_wait_;
  while (closed_.load(std::memory_order_acquire) != 0) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
        until - std::chrono::steady_clock::now());
    // Returns even if the gate is still closed, which bounds the wait.
    if (left.count() <= 0) return;
    // Splits the remaining nanoseconds into seconds and a remainder: 1,500,000,000 ns becomes {1,
    // 500000000}.
    const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                           static_cast<long>(left.count() % 1'000'000'000)};
    // Sleeps only if the gate is still closed when the kernel looks; `open` wakes it.
    ::syscall(SYS_futex, word(closed_), FUTEX_WAIT_PRIVATE, 1u, &timeout, nullptr, 0);
  }
}

}  // namespace thumbnail
