#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "identity/identity_directory.h"

namespace files::identity {

/// The trusted identity file as the window keeps it: read at construction and again at every
/// re-check of the folder on view. The document is parsed again only when the file changed
/// (its size, its modification time or the digest of its bytes); certificates are measured
/// against the clock at every reload, so a device drops out at the first reload after its
/// certificate expires even when the file stays the same.
class IdentityFile {
 public:
  /// Reads `path` at `now_ns` (nanoseconds since the Unix epoch).
  explicit IdentityFile(std::filesystem::path path, std::uint64_t now_ns = identity::now_ns());
  /// A directory given from outside (a screenshot scenario): `reload` never changes it.
  static IdentityFile fixed(IdentityDirectory directory);

  /// Reads the file again at `now_ns`; true when the directory changed. A missing file means
  /// nobody is known; an unreadable, oversized or untrusted one too, silently.
  bool reload(std::uint64_t now_ns = identity::now_ns());
  const IdentityDirectory& directory() const { return current_; }
  /// How often a document was parsed since construction.
  std::size_t parse_count() const { return parses_; }

 private:
  /// What identifies one version of the file's content.
  struct Stamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modified_s = 0;
    std::int64_t modified_ns = 0;
    std::array<std::uint8_t, 32> digest{};
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  IdentityFile() = default;

  std::optional<std::filesystem::path> path_;
  /// The stamp of the content `document_` was read from; none after a failed read.
  std::optional<Stamp> stamp_;
  /// Every person with every device, before the clock is applied; none when nobody is known.
  std::optional<IdentityDirectory> document_;
  IdentityDirectory current_;
  std::size_t parses_ = 0;
};

}  // namespace files::identity
