#include "identity/identity_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "sys/fd_io.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files::identity {
namespace {

struct Content {
  bool exists = false;
  struct stat metadata {};
  std::string bytes;
};

/// The file's bytes and the metadata of what was read; a missing file is no failure. None
/// for anything that is not a regular file of at most the bound, or that cannot be read.
std::optional<Content> read_content(const std::filesystem::path& path) {
  sys::UniqueFd fd(sys::retry_eintr(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
  Content out;
  if (!fd) {
    if (errno == ENOENT) return out;
    return std::nullopt;
  }
  out.exists = true;
  if (::fstat(fd.get(), &out.metadata) != 0 || !S_ISREG(out.metadata.st_mode)) return std::nullopt;
  const auto limit = vask_user_identity::kMaxProjectionBytes;
  // A larger file is refused before any of it is read.
  if (static_cast<std::uint64_t>(out.metadata.st_size) > limit) return std::nullopt;
  // A file that grew past the bound since it was measured is refused too.
  auto bytes = sys::read_all(fd.get(), limit);
  if (!bytes) return std::nullopt;
  out.bytes = std::move(*bytes);
  return out;
}

std::array<std::uint8_t, 32> digest_of(const std::string& bytes) {
  std::array<std::uint8_t, 32> out{};
  if (sodium_init() < 0) return out;
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return out;
}

}  // namespace

IdentityFile::IdentityFile(std::filesystem::path path, std::uint64_t now_ns)
    : path_(std::move(path)) {
  reload(now_ns);
}

IdentityFile IdentityFile::fixed(IdentityDirectory directory) {
  IdentityFile out;
  out.current_ = std::move(directory);
  return out;
}

bool IdentityFile::reload(std::uint64_t now_ns) {
  if (!path_) return false;
  const std::optional<Content> content = read_content(*path_);
  if (!content) {
    stamp_.reset();
    document_.reset();
  } else {
    Stamp stamp{.exists = content->exists};
    if (content->exists) {
      stamp.size = content->bytes.size();
      stamp.modified_s = content->metadata.st_mtim.tv_sec;
      stamp.modified_ns = content->metadata.st_mtim.tv_nsec;
      stamp.digest = digest_of(content->bytes);
    }
    if (stamp != stamp_) {
      stamp_ = stamp;
      document_.reset();
      if (content->exists) {
        ++parses_;
        document_ = read_identity_document(content->bytes, now_ns);
      }
    }
  }
  IdentityDirectory next = document_ ? current_at(*document_, now_ns) : IdentityDirectory{};
  if (next == current_) return false;
  current_ = std::move(next);
  return true;
}

}  // namespace files::identity
