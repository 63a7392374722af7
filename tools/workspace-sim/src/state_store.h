#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "workspace_data.h"

namespace workspace_sim {

/// The simulator's memory, in a hidden folder inside the backing folder: the item records in
/// one JSON document (replaced atomically, so a crash leaves the old or the new one) and the
/// contents of versions as blobs named by their SHA-256 digest.
class StateStore {
 public:
  /// The name of the hidden folder at the top of the backing folder.
  static constexpr std::string_view kFolderName = ".workspace-sim";

  explicit StateStore(std::filesystem::path backing);

  const std::filesystem::path& folder() const { return folder_; }

  /// The saved data, an empty document when nothing was saved yet, or an error text when the
  /// saved document cannot be read.
  std::expected<WorkspaceData, std::string> load() const;
  std::expected<void, std::string> save(const WorkspaceData& data) const;

  /// Stores content under its digest (once) and returns the digest.
  std::expected<Digest, std::string> put_blob(std::string_view bytes) const;
  /// The content of a blob when it is stored and at most `max_bytes` long; `too_large` is set
  /// when it is stored but longer.
  std::optional<std::string> get_blob(const Digest& digest, std::size_t max_bytes,
                                      bool* too_large = nullptr) const;
  bool has_blob(const Digest& digest) const;

 private:
  std::filesystem::path folder_;
};

/// Reads a whole file, none when it cannot be read or is longer than `max_bytes`.
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes);
/// Writes all bytes to a descriptor; false with errno set on failure.
bool write_all(int fd, std::string_view bytes);
/// Writes a file through a temporary name and a rename.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view bytes, mode_t mode = 0600);

}  // namespace workspace_sim
