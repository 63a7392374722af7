#include "fileops/transfer.h"

#include <sys/stat.h>

#include <optional>

#include "fileops/item_name.h"
#include "fileops/mount_points.h"
#include "fileops/remove.h"
#include "fileops/renames.h"
#include "fileops/transfer_staging.h"
#include "fileops/tree_copy.h"
#include "i18n/i18n.h"
#include "sys/system_error.h"
#include "sys/utf8.h"

namespace files::fileops {
namespace {

std::string names_exhausted(const std::string& name, const std::filesystem::path& folder) {
  return i18n::t_args("files-destination-names-exhausted",
                      {{"name", name}, {"path", path_text(folder)}});
}

/// The outcome of renaming an item onto the first free candidate name: the target tried last
/// and the rename's errno there (0 on success), or nullopt when every candidate was taken.
struct Placement {
  std::filesystem::path target;
  int error_number = 0;
};

/// Renames `from` onto the free candidates in order, refusing to replace; a name taken between
/// the check and the rename moves on to the next one. Stops at the first other rename failure.
/// The error is that of the destination check.
std::expected<std::optional<Placement>, std::string> rename_onto_free_candidate(
    const std::filesystem::path& from, const std::filesystem::path& destination,
    const NameCandidates& candidates, FaultPoint point) {
  for (unsigned n = kFirstCandidate; n <= kLastCandidate; ++n) {
    std::filesystem::path target = destination / candidates.candidate(n);
    auto occupancy = check_destination(target);
    if (!occupancy) return std::unexpected(occupancy.error());
    if (*occupancy == Occupancy::Taken) continue;
    const int error_number = rename_no_replace(from, target, point);
    if (error_number != EEXIST) return Placement{std::move(target), error_number};
  }
  return std::nullopt;
}

/// The fast move: try to rename the source onto the free candidates. Returns the final path, an
/// error from the destination check, or nullopt when the algorithm must continue with the staged
/// copy (other file system, flag unsupported, permission, or no free name).
std::optional<TransferResult> fast_move(const std::filesystem::path& source,
                                        const std::filesystem::path& destination,
                                        const NameCandidates& candidates) {
  auto placed = rename_onto_free_candidate(source, destination, candidates, FaultPoint::FastRename);
  if (!placed) return std::unexpected(placed.error());
  if (*placed && (*placed)->error_number == 0) return (*placed)->target;
  return std::nullopt;
}

/// Publishing: rename the payload onto the first free candidate.
TransferResult publish(TransferStaging& staging, const std::filesystem::path& destination,
                       const NameCandidates& candidates) {
  auto placed = rename_onto_free_candidate(staging.payload(), destination, candidates,
                                           FaultPoint::PublishRename);
  if (!placed) return std::unexpected(placed.error());
  if (!*placed) return std::unexpected(names_exhausted(candidates.base_name(), destination));
  if ((*placed)->error_number != 0) {
    return std::unexpected(sys::system_error_text((*placed)->error_number));
  }
  staging.finish_after_publish();
  return (*placed)->target;
}

/// Resolves a path with all links; the error is the system's text.
std::expected<std::filesystem::path, std::string> resolve(const std::filesystem::path& path) {
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  if (error) return std::unexpected(error.message());
  return resolved;
}

/// A folder never goes into itself or one of its own folders (links resolved).
std::expected<void, std::string> check_not_into_itself(const std::filesystem::path& source,
                                                       const std::filesystem::path& destination) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return std::unexpected(sys::system_error_text(errno));
  if (!S_ISDIR(st.st_mode)) return {};
  auto canonical_source = resolve(source);
  if (!canonical_source) return std::unexpected(canonical_source.error());
  auto canonical_destination = resolve(destination);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  if (is_same_or_inside(*canonical_destination, *canonical_source)) {
    return std::unexpected(i18n::t("files-error-into-itself"));
  }
  return {};
}

/// The copy assembled privately in `destination`, published under the first free name; for a
/// move the source goes away only once the copy is complete, and comes back from the copy if
/// publishing fails. A source that could not be taken away afterwards (a mount point inside
/// it, a read-only folder) is refused before anything is copied.
TransferResult staged_transfer(const std::filesystem::path& source,
                               const std::optional<std::filesystem::path>& parent,
                               const std::filesystem::path& destination,
                               const NameCandidates& candidates, TransferMode mode) {
  const bool move = mode == TransferMode::Move;
  if (move) {
    if (auto removable = check_removable(source); !removable) {
      return std::unexpected(removable.error());
    }
  }
  auto staging = TransferStaging::allocate(destination);
  if (!staging) return std::unexpected(staging.error());
  const auto metadata = move ? CopyMetadata::AsMove : CopyMetadata::PermissionsOnly;
  if (auto copied = copy_tree(source, staging->payload(), metadata); !copied) {
    return std::unexpected(staging->cleanup(copied.error()));
  }

  if (move) {
    if (!parent) return std::unexpected(staging->cleanup(i18n::t("files-error-no-parent")));
    auto quarantine = quarantine_source(source, *parent);
    if (!quarantine) return std::unexpected(staging->cleanup(quarantine.error()));
    if (auto removed = remove_if_exists(*quarantine); !removed) {
      return std::unexpected(staging->restore(source, *quarantine, removed.error()));
    }
  }

  // Publish under the first free name; on failure give the source back or clean up.
  auto published = publish(*staging, destination, candidates);
  if (published) return published;
  if (move) return std::unexpected(staging->restore(source, std::nullopt, published.error()));
  return std::unexpected(staging->cleanup(published.error()));
}

}  // namespace

std::expected<Occupancy, std::string> check_destination(const std::filesystem::path& candidate) {
  struct stat st {};
  if (::lstat(candidate.c_str(), &st) == 0) return Occupancy::Taken;
  if (errno == ENOENT) return Occupancy::Free;
  return std::unexpected(
      i18n::t_args("files-destination-inspect-failed",
                   {{"path", path_text(candidate)}, {"error", sys::system_error_text(errno)}}));
}

TransferResult transfer(const std::filesystem::path& source,
                        const std::filesystem::path& destination, TransferMode mode) {
  const bool move = mode == TransferMode::Move;
  if (auto allowed = check_not_into_itself(source, destination); !allowed) {
    return std::unexpected(allowed.error());
  }

  // The names this item may take.
  const auto file_name = item_file_name(source);
  if (!file_name) return std::unexpected(i18n::t("files-source-no-name"));
  const NameCandidates candidates(sys::lossy_utf8(file_name->native()));

  const auto parent = item_parent(source);
  if (move && parent && same_after_resolving(*parent, destination)) {
    // A move into the folder that already holds the item would only rename it.
    return std::unexpected(i18n::t("files-error-already-here"));
  }

  // A destination we cannot even look into fails early, before anything is created.
  if (auto occupancy = check_destination(destination / candidates.base_name()); !occupancy) {
    return std::unexpected(occupancy.error());
  }

  // Within one file system a move is a single rename.
  if (move) {
    if (auto moved = fast_move(source, destination, candidates)) return *moved;
  }
  return staged_transfer(source, parent, destination, candidates, mode);
}

TransferResult copy_into(const std::filesystem::path& source,
                         const std::filesystem::path& destination) {
  return transfer(source, destination, TransferMode::Copy);
}

TransferResult move_into(const std::filesystem::path& source,
                         const std::filesystem::path& destination) {
  return transfer(source, destination, TransferMode::Move);
}

}  // namespace files::fileops
