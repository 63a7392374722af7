/*
 * Builds the transport that reads a file's history from its extended attributes, picks the version
 * a restore of a previous version offers, and keeps the history source's target in step with the
 * focused entry. The transport opens the file only when its first operation runs. If that open
 * fails, every later operation reports the same error. `follow` asks the factory for a new
 * transport only when the path or record id differs from the current target, so repeated calls
 * with the same entry keep the target and its id.
 */
#include "history/history_source.h"

#include <mutex>

namespace files::history {
namespace {

/// Opens the descriptor on first use and keeps it for the transport's lifetime; every operation
/// then goes to the one open file.
class LazyXattrTransport final : public HistoryTransport {
 public:
  explicit LazyXattrTransport(std::filesystem::path path) : path_(std::move(path)) {}

  std::expected<collab_types::FileHistoryReadResponseV1, ReadError> read_history(
      const collab_types::FileHistoryReadQueryV1& query) const override {
    // A failed open is kept as its errno and turned into the matching read error on every call,
    // without another attempt to open.
    if (!open()) return std::unexpected(read_error_of(open_error_));
    return file_->read_history(query);
  }
  std::expected<std::string, ReadError> read_content(
      const collab_types::Digest& hash, const collab_types::Uuid& version) const override {
    if (!open()) return std::unexpected(read_error_of(open_error_));
    return file_->read_content(hash, version);
  }
  std::expected<collab_types::FileRestoreReviewV1, CheckedOutcome> read_review() const override {
    // The same errno becomes a checked outcome here, because review and restore calls report
    // outcomes rather than read errors.
    if (!open()) return std::unexpected(checked_outcome_of(open_error_));
    return file_->read_review();
  }
  CheckedOutcome submit_restore(const collab_types::FileRestoreIntentV1& intent) const override {
    if (!open()) return checked_outcome_of(open_error_);
    return file_->submit_restore(intent);
  }
  CheckedOutcome read_restore_result(const collab_types::Uuid& intent) const override {
    if (!open()) return checked_outcome_of(open_error_);
    return file_->read_restore_result(intent);
  }

 private:
  bool open() const {
    // `call_once` runs the open a single time even when several workers call at once. Later
    // callers then see `file_` and `open_error_` as that one run left them.
    std::call_once(opened_, [&] {
      file_ = XattrHistoryTransport::open(path_);
      if (!file_) open_error_ = errno;
    });
    return file_ != nullptr;
  }

  std::filesystem::path path_;
  mutable std::once_flag opened_;
  // These are mutable because every transport operation is const but the first one must store the
  // opened file.
  mutable std::shared_ptr<XattrHistoryTransport> file_;
  mutable int open_error_ = 0;
};

}  // namespace

TransportFactory xattr_transport_factory() {
  return [](const std::filesystem::path& path) -> std::shared_ptr<const HistoryTransport> {
    return std::make_shared<LazyXattrTransport>(path);
  };
}

std::optional<collab_types::Uuid> restore_candidate(
    const collab_types::HistoryProjection& history) {
  const auto& heads = history.heads;
  // The loop walks from the last listed version back to the first. For example, with versions [a,
  // b, c] and heads {c}, c is skipped as a head and b is returned if it has content and a UUID id.
  for (auto v = history.versions.rbegin(); v != history.versions.rend(); ++v) {
    if (std::find(heads.begin(), heads.end(), v->id) != heads.end()) continue;
    if (!v->content_hash) continue;
    // A version whose id does not parse as a UUID is passed over, and the search goes on to the
    // one before it.
    if (auto id = collab_types::Uuid::parse(v->id)) return id;
  }
  return std::nullopt;
}

bool FileHistorySource::follow(const model::FileEntry* entry) {
  std::optional<collab_types::Uuid> record;
  // Only an entry whose history projection names a parsable record id gets a target. A null entry,
  // no projection or a bad id all clear it.
  if (entry != nullptr && entry->history)
    record = collab_types::Uuid::parse(entry->history->record_id);
  if (!record) {
    // This is true only when there was a target to clear, so calls made every frame with no
    // history report a change just once.
    const bool changed = target_.has_value();
    target_.reset();
    return changed;
  }
  // For the same path and record, the existing target, its transport and its id stay as they are.
  if (target_ && target_->path == entry->path && target_->record_id == *record) return false;
  auto transport = factory_(entry->path);
  // When the factory gives no transport, the target is cleared as if the entry had no record.
  if (!transport) {
    const bool changed = target_.has_value();
    target_.reset();
    return changed;
  }
  // A fresh random id lets results still in flight for the previous target be recognised and
  // dropped.
  target_ = HistoryTarget{entry->path, *record, random_uuid(), std::move(transport)};
  return true;
}

}  // namespace files::history
