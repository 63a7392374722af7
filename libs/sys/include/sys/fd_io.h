#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "sys/error.h"

/// The one loop that writes a whole buffer to a descriptor and the one that reads a descriptor
/// to its end: short transfers and interrupted calls are carried on, never taken for the end.
namespace sys {

/// Writes all of `bytes` to `fd`. 0, or the errno of the write that failed (EIO for a write
/// that stored nothing). What was written before a failure stays written.
[[nodiscard]] int write_all(int fd, std::span<const std::byte> bytes);
[[nodiscard]] int write_all(int fd, std::string_view bytes);
[[nodiscard]] int write_all(int fd, std::span<const std::uint8_t> bytes);

/// Reads `fd` until its end. At most `max_bytes`: a source with more gives EFBIG as soon as it
/// passes the bound, so an endless one (a FIFO, /dev/zero) is never read whole. Otherwise the
/// errno of the read that failed.
std::expected<std::string, int> read_all(
    int fd, std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

/// The whole of the file at `path`, of at most `max_bytes`. The open follows links, never
/// makes the file the process's terminal and never waits on a FIFO or device: anything but a
/// regular file gives InvalidData. A missing file is NotFound, a larger one TooLarge (EFBIG);
/// the subject is the path.
std::expected<std::string, Error> read_file(
    const std::filesystem::path& path,
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max());

/// Text read by read_file or read_all as the unsigned bytes that decoders take.
inline std::span<const std::uint8_t> byte_view(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace sys
