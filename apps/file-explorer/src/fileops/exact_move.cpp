#include "fileops/exact_move.h"

#include <cerrno>
#include <optional>

#include "fileops/item_name.h"
#include "fileops/mount_points.h"
#include "fileops/remove.h"
#include "fileops/renames.h"
#include "fileops/transfer_staging.h"
#include "fileops/tree_copy.h"
#include "i18n/i18n.h"
#include "sys/system_error.h"

namespace files::fileops {
namespace {

using Result = std::expected<void, ExactMoveError>;

std::unexpected<ExactMoveError> fail(std::string text) {
  return std::unexpected(ExactMoveError{std::move(text)});
}

/// Copies `source` into a staging folder in `staging_parent` and renames the copy to exactly
/// `target`. The error is the text to show.
std::expected<void, std::string> publish_copy(const std::filesystem::path& source,
                                              const std::filesystem::path& target,
                                              const std::filesystem::path& staging_parent) {
  std::optional<std::filesystem::path> staging_folder = staging_parent;
  if (staging_parent.empty()) staging_folder = item_parent(target);
  if (!staging_folder) return std::unexpected(sys::system_error_text(EINVAL));
  auto staging = TransferStaging::allocate(*staging_folder);
  if (!staging) return std::unexpected(staging.error());
  if (auto copied = copy_tree(source, staging->payload(), CopyMetadata::AsMove); !copied) {
    return std::unexpected(staging->cleanup(copied.error()));
  }
  if (const int error_number =
          rename_no_replace(staging->payload(), target, FaultPoint::PublishRename)) {
    return std::unexpected(staging->cleanup(sys::system_error_text(error_number)));
  }
  staging->finish_after_publish();
  return {};
}

/// Once the copy is at `target`: takes the source aside and deletes it. A source that cannot
/// be taken aside is whole, so the copy is withdrawn; one whose deletion stops half-way is put
/// back under its own name and the copy stays, so nothing is lost either way.
Result take_source_away(const std::filesystem::path& source, const std::filesystem::path& parent,
                        const std::filesystem::path& target) {
  auto quarantine = quarantine_source(source, parent);
  if (!quarantine) {
    ExactMoveError error{quarantine.error()};
    if (auto withdrawn = remove_if_exists(target, RemoveMode::MakeWritable); !withdrawn) {
      error.text += "; the copy stays at " + path_text(target) + ": " + withdrawn.error();
      error.copy_kept = true;
      error.remains = source;
    }
    return std::unexpected(std::move(error));
  }
  auto removed = remove_if_exists(*quarantine);
  if (removed) return {};
  ExactMoveError error{removed.error(), true, source};
  if (rename_no_replace(*quarantine, source) != 0) error.remains = *quarantine;
  return std::unexpected(std::move(error));
}

}  // namespace

Result move_to_exact(const std::filesystem::path& source, const std::filesystem::path& target,
                     const std::filesystem::path& staging_parent) {
  const int error_number = rename_no_replace(source, target, FaultPoint::FastRename);
  if (error_number == 0) return {};
  if (error_number == EEXIST) return fail(sys::system_error_text(error_number));

  if (auto removable = check_removable(source); !removable) return fail(removable.error());
  const auto parent = item_parent(source);
  if (!parent) return fail(i18n::t("files-error-no-parent"));
  if (auto published = publish_copy(source, target, staging_parent); !published) {
    return fail(published.error());
  }
  return take_source_away(source, *parent, target);
}

}  // namespace files::fileops
