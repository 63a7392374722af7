#pragma once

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

}  // namespace workspace_sim
