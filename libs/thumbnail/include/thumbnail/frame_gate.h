#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace thumbnail {

/// Lets a window have the processor while it works. The window closes the gate when its thread
/// starts working (an event, a frame and showing it) and opens it when the thread is about to
/// wait again; threads that make thumbnails pass it at safe points (before each job, between
/// rows of a decode) and wait there while it is closed. A decode then never competes with a
/// frame for the cores, the memory bus or the kernel, and frames drawn while a folder of photos
/// loads keep the speed of frames drawn without it.
///
/// Lowering the workers' priority is not enough on its own: the kernel still gives idle-policy
/// threads their small share, a whole scheduler tick (4 ms on many systems) at a time, and
/// sometimes takes it in the middle of a frame. With the gate closed such a turn ends at the
/// worker's next safe point, a fraction of a millisecond later.
///
/// A worker waits at most `longest_wait` (50 ms unless told) per safe point, so a window that
/// stops with the gate closed slows the workers down but never stops them.
class FrameGate {
 public:
  explicit FrameGate(std::chrono::milliseconds longest_wait = std::chrono::milliseconds(50))
      : longest_wait_(longest_wait) {}

  void close() noexcept;
  void open() noexcept;
  /// A worker's safe point: returns at once while the gate is open.
  void pass() const noexcept;

 private:
  std::chrono::milliseconds longest_wait_;
  std::atomic<std::uint32_t> closed_{0};  // also the word the workers wait on
};

}  // namespace thumbnail
