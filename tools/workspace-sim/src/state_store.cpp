/*
 * Keeps the simulator's data on disk in a folder inside the backing folder: one state document
 * replaced atomically, and content blobs under "blobs/" named by the hex SHA-256 digest. `load`
 * falls back to fresh data with a random workspace id when no document exists. `save` and
 * `put_blob` create the blobs folder before writing. Errors come back as text that names the path.
 */
#include "state_store.h"

#include <system_error>

#include "ids.h"
#include "state_codec.h"
#include "sys/atomic_file.h"
#include "sys/fd_io.h"
#include "sys/system_error.h"

namespace workspace_sim {
namespace {

constexpr std::string_view kStateFile = "state.json";
// Reading the state document is capped at 256 MiB.
constexpr std::size_t kMaxStateBytes = 256u << 20;

std::string error_text(const std::filesystem::path& path, int code) {
  return path.string() + ": " + sys::system_error_text(code);
}

/// The state document and the blobs must survive a crash, and only we read them (0600).
std::expected<void, std::string> write_durably(const std::filesystem::path& path,
                                               std::string_view bytes) {
  // Atomic replacement means a crash leaves either the old file or the new one.
  auto written = sys::write_file_atomically(path, bytes);
  if (!written) return std::unexpected(error_text(path, written.error().os_error));
  return {};
}

}  // namespace

StateStore::StateStore(std::filesystem::path backing) : folder_(std::move(backing) / kFolderName) {}

std::expected<WorkspaceData, std::string> StateStore::load() const {
  auto path = folder_ / kStateFile;
  std::error_code ec;
  // `exists` also reports false when it fails, and that case likewise yields fresh data.
  if (!std::filesystem::exists(path, ec)) {
    WorkspaceData fresh;
    fresh.workspace_id = random_uuid();
    return fresh;
  }
  auto text = sys::read_file(path, kMaxStateBytes);
  if (!text) return std::unexpected(path.string() + ": cannot be read");
  auto data = decode_state(*text);
  if (!data) return std::unexpected(path.string() + ": not a state document of this simulator");
  return std::move(*data);
}

std::expected<void, std::string> StateStore::save(const WorkspaceData& data) const {
  std::error_code ec;
  // The blobs folder is created together with the store folder, so both exist after a successful
  // save.
  std::filesystem::create_directories(folder_ / "blobs", ec);
  if (ec) return std::unexpected(error_text(folder_, ec.value()));
  return write_durably(folder_ / kStateFile, encode_state(data));
}

std::expected<Digest, std::string> StateStore::put_blob(std::string_view bytes) const {
  Digest digest = sha256(bytes);
  // Blobs are addressed by content, so identical bytes are written only once.
  if (has_blob(digest)) return digest;
  std::error_code ec;
  std::filesystem::create_directories(folder_ / "blobs", ec);
  if (ec) return std::unexpected(error_text(folder_, ec.value()));
  if (auto written = write_durably(folder_ / "blobs" / digest_hex(digest), bytes); !written)
    return std::unexpected(written.error());
  return digest;
}

std::optional<std::string> StateStore::get_blob(const Digest& digest, std::size_t max_bytes,
                                                bool* too_large) const {
  auto path = folder_ / "blobs" / digest_hex(digest);
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A missing blob returns nullopt without touching `too_large`.
  if (ec) return std::nullopt;
  // With a limit of 1 MiB, a 2 MiB blob sets `too_large` and returns nullopt; the flag is only
  // ever set and never cleared.
  if (size > max_bytes) {
    if (too_large) *too_large = true;
    return std::nullopt;
  }
  auto bytes = sys::read_file(path, max_bytes);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool StateStore::has_blob(const Digest& digest) const {
  std::error_code ec;
  return std::filesystem::exists(folder_ / "blobs" / digest_hex(digest), ec);
}

}  // namespace workspace_sim
