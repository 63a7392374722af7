#pragma once

#include <collab_types/history_records.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "history/history_source.h"
#include "history/line_diff.h"
#include "history/version_preview.h"
#include "vask_ui/background.h"

/// The state behind the history view of one file: the timeline read page by page, the preview
/// of the selected version, its comparison with the current version and the checked restore
/// with its undo and redo. Every read and write runs on a worker through the target's
/// transport; results come back through `poll` on the UI thread. Nothing here draws.
namespace files::history {

using collab_types::FileVersionV1;
using collab_types::RestoreOperationV1;
using collab_types::Uuid;

/// The comparison of the selected version with the file's current version.
struct Comparison {
  Uuid selected;
  Uuid current;
  bool content_same = false;
  bool metadata_same = false;
  /// The line diff from the selected version to the current one; empty when either content is
  /// not text (or both are the same).
  std::vector<DiffLine> lines;
  /// Set when a content could not be read.
  std::optional<ReadError> error;
};

/// How far the last restore got: a restore can be undone once, and the undo redone once.
enum class RestoreStep : std::uint8_t { None, Restored, Undone, Redone };

/// What one finished restore operation did, for the window to say and act on.
struct RestoreFinished {
  RestoreOperationV1::Kind kind = RestoreOperationV1::Kind::Restore;
  CheckedOutcome outcome;
};

class HistorySession {
 public:
  /// Versions asked for per page of the timeline.
  static constexpr std::uint16_t kPageSize = 16;

  explicit HistorySession(HistoryTarget target) : target_(std::move(target)) {}

  const HistoryTarget& target() const { return target_; }

  // The timeline.
  /// Reads the newest page again (the first time, and after a restore changed the history).
  void load_first_page();
  /// The version to select when the first page arrives, instead of the newest (when listed).
  void prefer(std::string version_id) { preferred_ = std::move(version_id); }
  /// Reads the page after the last loaded version, when there is one.
  void load_older();
  const std::vector<FileVersionV1>& versions() const { return versions_; }
  std::uint64_t total_versions() const { return total_versions_; }
  const std::vector<Uuid>& heads() const { return heads_; }
  bool is_head(const FileVersionV1& version) const;
  bool has_older() const { return next_after_.has_value(); }
  bool loading() const { return page_loading_; }
  const std::optional<ReadError>& page_error() const { return page_error_; }

  // The selected version, its preview and its comparison.
  /// Selects a loaded version and starts reading its preview (once per version).
  void select(std::size_t index);
  std::optional<std::size_t> selected_index() const { return selected_; }
  const FileVersionV1* selected() const;
  /// The preview of the selected version; none while it is read.
  const VersionPreview* preview() const;
  /// Shows or hides the comparison of the selected version with the current one.
  void set_comparing(bool comparing);
  bool comparing() const { return comparing_; }
  /// The comparison of the selected version; none while it is computed.
  const Comparison* comparison() const;

  // The checked restore.
  /// Whether the selected version can be restored: loaded, not a current head, with content.
  bool can_restore_selected() const;
  bool can_undo() const { return step_ == RestoreStep::Restored; }
  bool can_redo() const { return step_ == RestoreStep::Undone; }
  bool restoring() const { return restore_running_; }
  /// A restore runs, or the history is read again: nothing can be restored until the user sees
  /// the history the next restore is checked against.
  bool busy() const { return restore_running_ || reviewing_; }
  RestoreStep step() const { return step_; }
  /// Starts a restore of the selected version, or the undo or redo of the last one. The intent
  /// carries the review read with the timeline on screen, so the filesystem refuses it
  /// ("review_required") when the file changed since; the timeline is then read again. The
  /// caller has made sure no other history change is in flight.
  bool start_restore(RestoreOperationV1::Kind kind);
  /// How the last restore, undo or redo ended; none before the first.
  const std::optional<RestoreFinished>& last_restore() const { return last_restore_; }

  /// What one finished read or write changed: the view is drawn again, and a finished restore
  /// is handed to the window.
  struct Update {
    std::optional<RestoreFinished> restore;
  };
  /// Takes one finished read or write; none when nothing finished.
  std::optional<Update> poll();
  /// Waits for every read and write (tests and screenshots only).
  void wait_idle() const { jobs_.wait_idle(); }

 private:
  using Review = std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome>;
  struct PageRead {
    std::uint64_t request = 0;
    bool first = false;
    std::expected<collab_types::FileHistoryReadResponseV1, ReadError> response;
    /// With the first page: the review read just before it.
    std::optional<Review> review;
  };
  struct PreviewRead {
    std::string version;
    VersionPreview preview;
  };
  struct CompareRead {
    std::uint64_t request = 0;
    Comparison comparison;
  };
  struct RestoreDone {
    RestoreOperationV1::Kind kind;
    std::optional<Uuid> intent;
    CheckedOutcome outcome;
  };
  using Result = std::variant<PageRead, PreviewRead, CompareRead, RestoreDone>;

  void start_page(std::optional<Uuid> after, bool first);
  void take(PageRead read);
  void take_page(const collab_types::FileHistoryPageV1& page, bool first);
  void start_preview(const FileVersionV1& version);
  void start_comparison();
  std::optional<RestoreFinished> take(RestoreDone done);
  std::optional<Uuid> restore_target(RestoreOperationV1::Kind kind) const;

  HistoryTarget target_;
  vask_ui::background::BackgroundJobs<Result> jobs_;

  std::vector<FileVersionV1> versions_;
  std::uint64_t total_versions_ = 0;
  std::vector<Uuid> heads_;
  std::optional<Uuid> next_after_;
  std::uint64_t page_request_ = 0;
  bool page_loading_ = false;
  std::optional<ReadError> page_error_;

  std::optional<std::size_t> selected_;
  std::optional<std::string> preferred_;
  /// Previews by version id; a version's preview is read once.
  std::map<std::string, std::optional<VersionPreview>> previews_;
  bool comparing_ = false;
  std::optional<Comparison> comparison_;
  std::uint64_t compare_request_ = 0;

  /// The review read with the newest page on screen: what a restore is checked against.
  Review review_ = std::unexpected(CheckedOutcome(collab_types::checked::Unavailable{}));
  /// The newest page and its review are being read.
  bool reviewing_ = false;

  RestoreStep step_ = RestoreStep::None;
  bool restore_running_ = false;
  std::optional<RestoreFinished> last_restore_;
  /// The restore intent an undo names, then the undo intent a redo names.
  std::optional<Uuid> last_intent_;
};

}  // namespace files::history
