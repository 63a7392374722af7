/*
 * Byte-level client helpers for service tests on Unix sockets: connecting to a path, writing one
 * framed payload, building the framed bytes a service is expected to send, and collecting raw
 * bytes until the peer closes or goes quiet.
 */
#pragma once

#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sys/unique_fd.h"
#include "wire_frame/frame_io.h"

namespace workspace_sim::testing {

/// What a client saw on the wire: the bytes, and whether the service closed the connection.
struct Seen {
  std::vector<std::uint8_t> bytes;
  bool closed = false;
};

inline sys::UniqueFd connect_to(const std::filesystem::path& path) {
  sys::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  // A failed connect returns an empty descriptor, which callers test before use.
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return {};
  }
  return fd;
}

/// Reads raw bytes until the service closes or `wait` passes without anything new.
inline Seen read_raw(int fd, std::chrono::milliseconds wait) {
  Seen seen;
  std::uint8_t chunk[65536];
  for (;;) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    // A timeout or poll error returns what has arrived so far, with closed false. The wait starts
    // again after each chunk.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return seen;
    const ssize_t n = ::read(fd, chunk, sizeof(chunk));
    // End of stream and read errors both count as closed.
    if (n <= 0) {
      seen.closed = true;
      return seen;
    }
    seen.bytes.insert(seen.bytes.end(), chunk, chunk + n);
  }
}

inline void send_frame(int fd, const std::vector<std::uint8_t>& payload) {
  (void)wire_frame::write_frame(fd, payload, wire_frame::poll_until(std::nullopt));
}

inline std::vector<std::uint8_t> frame(const std::vector<std::uint8_t>& payload) {
  // Frames with a limit no test payload reaches, giving the exact bytes a correct answer puts on
  // the wire.
  return wire_frame::Framing(UINT32_MAX).encode(payload).value();
}

}  // namespace workspace_sim::testing
