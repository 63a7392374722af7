#include "state_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "ids.h"
#include "state_codec.h"
#include "sys/system_error.h"

namespace workspace_sim {
namespace {

constexpr std::string_view kStateFile = "state.json";
constexpr std::size_t kMaxStateBytes = 256u << 20;

std::string error_text(const std::filesystem::path& path, int code) {
  return path.string() + ": " + sys::system_error_text(code);
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    out.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (out.size() > max_bytes) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return out;
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view bytes, mode_t mode) {
  auto temporary = path;
  temporary += ".partial";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(error_text(temporary, errno));
  if (!write_all(fd, bytes)) {
    int code = errno;
    ::close(fd);
    return std::unexpected(error_text(temporary, code));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) return std::unexpected(error_text(temporary, errno));
  if (::rename(temporary.c_str(), path.c_str()) != 0)
    return std::unexpected(error_text(path, errno));
  return {};
}

StateStore::StateStore(std::filesystem::path backing) : folder_(std::move(backing) / kFolderName) {}

std::expected<WorkspaceData, std::string> StateStore::load() const {
  auto path = folder_ / kStateFile;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    WorkspaceData fresh;
    fresh.workspace_id = random_uuid();
    return fresh;
  }
  auto text = read_file(path, kMaxStateBytes);
  if (!text) return std::unexpected(path.string() + ": cannot be read");
  auto data = decode_state(*text);
  if (!data) return std::unexpected(path.string() + ": not a state document of this simulator");
  return std::move(*data);
}

std::expected<void, std::string> StateStore::save(const WorkspaceData& data) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_ / "blobs", ec);
  if (ec) return std::unexpected(error_text(folder_, ec.value()));
  return write_file_atomically(folder_ / kStateFile, encode_state(data));
}

std::expected<Digest, std::string> StateStore::put_blob(std::string_view bytes) const {
  Digest digest = sha256(bytes);
  if (has_blob(digest)) return digest;
  std::error_code ec;
  std::filesystem::create_directories(folder_ / "blobs", ec);
  if (ec) return std::unexpected(error_text(folder_, ec.value()));
  if (auto written = write_file_atomically(folder_ / "blobs" / digest_hex(digest), bytes); !written)
    return std::unexpected(written.error());
  return digest;
}

std::optional<std::string> StateStore::get_blob(const Digest& digest, std::size_t max_bytes,
                                                bool* too_large) const {
  auto path = folder_ / "blobs" / digest_hex(digest);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  if (size > max_bytes) {
    if (too_large) *too_large = true;
    return std::nullopt;
  }
  return read_file(path, max_bytes);
}

bool StateStore::has_blob(const Digest& digest) const {
  std::error_code ec;
  return std::filesystem::exists(folder_ / "blobs" / digest_hex(digest), ec);
}

}  // namespace workspace_sim
