#include "sys/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

#include "sys/fd_io.h"
#include "sys/hex.h"
#include "sys/random_bytes.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace sys {
namespace {

// Twelve random hex digits make a clash unlikely; these attempts only cover a crowded folder.
constexpr int kNameAttempts = 16;
// Room for the dot, the separator and the random digits within a 255-byte name.
constexpr std::size_t kMaxNameStem = 200;

struct Temporary {
  UniqueFd fd;
  std::filesystem::path path;
};

std::filesystem::path temporary_name(const std::filesystem::path& path) {
  std::array<std::uint8_t, 6> random{};
  fill_random(random);
  const std::string stem = path.filename().string().substr(0, kMaxNameStem);
  return path.parent_path() / ("." + stem + "." + to_hex(random));
}

std::expected<Temporary, Error> create_temporary(const std::filesystem::path& path, mode_t mode) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    Temporary out{UniqueFd(), temporary_name(path)};
    out.fd = UniqueFd(retry_eintr([&] {
      return ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    }));
    if (out.fd) return out;
    if (errno != EEXIST) {
      return std::unexpected(Error::from_errno(errno, path.string(), "create the temporary"));
    }
  }
  return std::unexpected(Error::from_errno(EEXIST, path.string(), "find a free temporary name"));
}

/// Syncs the folder that holds `path`, so that its new name survives a crash. EINVAL says
/// the file system cannot sync a folder; there is nothing more to do then.
int sync_folder(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  const UniqueFd folder(
      retry_eintr([&] { return ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder) return errno;
  if (retry_eintr([&] { return ::fsync(folder.get()); }) != 0 && errno != EINVAL) return errno;
  return 0;
}

/// Writes, syncs and closes the temporary; the step that failed and its errno, or none.
std::pair<const char*, int> fill(Temporary& temporary, std::span<const std::byte> bytes,
                                 Durability durability) {
  if (const int error = write_all(temporary.fd.get(), bytes)) return {"write", error};
  if (durability == Durability::Durable &&
      retry_eintr([&] { return ::fsync(temporary.fd.get()); }) != 0) {
    return {"sync", errno};
  }
  // A failed close of a written file can mean the data never reached the disk (NFS, quota).
  if (const int error = temporary.fd.close_checked()) return {"close", error};
  return {nullptr, 0};
}

}  // namespace

std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes,
                                                 AtomicWriteOptions options) {
  auto temporary = create_temporary(path, options.mode);
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  auto [step, error] = fill(*temporary, bytes, options.durability);
  if (error == 0 && ::rename(temporary->path.c_str(), path.c_str()) != 0) {
    step = "rename";
    error = errno;
  }
  if (error != 0) {
    ::unlink(temporary->path.c_str());
    return std::unexpected(Error::from_errno(error, path.string(), step));
  }
  if (options.durability == Durability::Durable) {
    if (const int sync_error = sync_folder(path)) {
      return std::unexpected(Error::from_errno(sync_error, path.string(), "sync the folder"));
    }
  }
  return {};
}

std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::string_view bytes,
                                                 AtomicWriteOptions options) {
  return write_file_atomically(path, std::as_bytes(std::span(bytes.data(), bytes.size())), options);
}

std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> bytes,
                                                 AtomicWriteOptions options) {
  return write_file_atomically(path, std::as_bytes(bytes), options);
}

}  // namespace sys
