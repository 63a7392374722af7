#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "sys/error.h"

namespace sys {

/// How far a replaced file must have reached the disk before the write returns.
enum class Durability {
  /// The content, then the new name are synced (fsync of the file, then of its folder): after
  /// a crash or a power cut the file is the old one or the new one, whole. For settings,
  /// accounts, identities and records: anything that must survive.
  Durable,
  /// Nothing is synced, which is much faster. While the system runs, readers still see the
  /// old file or the new one, never part of one; after a crash the new name may hold less
  /// than was written. Only for caches, whose readers check what they read anyway.
  Cache,
};

struct AtomicWriteOptions {
  Durability durability = Durability::Durable;
  /// The permission bits of the new file, reduced by the process's umask like those of any
  /// file created. The replaced file's own bits are not carried over.
  mode_t mode = 0600;
};

/// Replaces the file at `path` with `bytes` so that no reader ever sees part of it: the bytes
/// go to a hidden temporary file in the same folder (".<name>.<12 random hex digits>",
/// created exclusively, so two writers never share one and no listing shows a half-written
/// file under the real name), then one rename gives it the name. The folder must exist.
///
/// On a failure before the rename the temporary is removed and the file at `path` is
/// untouched; the error carries the errno, `path` as its subject and the failed step as its
/// detail. Only a Durable write's folder sync can fail after the rename: the new content is
/// then in place but may not survive a crash.
std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::span<const std::byte> bytes,
                                                 AtomicWriteOptions options = {});
std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::string_view bytes,
                                                 AtomicWriteOptions options = {});
std::expected<void, Error> write_file_atomically(const std::filesystem::path& path,
                                                 std::span<const std::uint8_t> bytes,
                                                 AtomicWriteOptions options = {});

}  // namespace sys
