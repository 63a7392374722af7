/*
 * Drives one file's version history screen. History pages, previews, comparisons with the current
 * version and restores all run as background jobs. poll takes one finished job at a time and
 * routes it to take, the preview cache or the comparison slot. Page reads and comparisons carry
 * request counters, so the answer to a request superseded by a newer one is dropped. The selection
 * follows the version id across reloads. A restore submits the review read with the first page,
 * and an applied restore or a review-required answer reloads the first page.
 */
#include "history/history_session.h"

#include <algorithm>

#include "sys/overloaded.h"

namespace files::history {
namespace {

using collab_types::FileHistoryPageV1;
using collab_types::FileHistoryReadQueryV1;
using collab_types::HistoryPageQuery;
using collab_types::HistoryVersionQuery;
namespace checked = collab_types::checked;

/// The current version's entry: from the loaded page, or read by id when it is not loaded.
std::optional<FileVersionV1> current_version(const HistoryTransport& transport, const Uuid& head,
                                             std::optional<FileVersionV1> loaded) {
  // A head already on a loaded page saves a transport read.
  if (loaded) return loaded;
  auto read = transport.read_history(FileHistoryReadQueryV1{HistoryVersionQuery{head}});
  // A failed transport call and a failed result both give no version, which compare reports as
  // MissingVersion.
  if (!read || !read->result) return std::nullopt;
  if (const auto* v = std::get_if<collab_types::FileHistoryVersionV1>(&*read->result))
    return v->version;
  return std::nullopt;
}

/// Reads both contents and compares them; runs on a worker.
Comparison compare(const HistoryTransport& transport, const FileVersionV1& selected,
                   const Uuid& head, std::optional<FileVersionV1> loaded_head) {
  Comparison out;
  out.selected = *Uuid::parse(selected.id);
  out.current = head;
  const auto current = current_version(transport, head, std::move(loaded_head));
  if (!current) {
    out.error = ReadError::MissingVersion;
    return out;
  }
  out.content_same = selected.content_hash == current->content_hash;
  out.metadata_same = selected.metadata_hash == current->metadata_hash;
  // Equal content hashes skip both content reads and leave lines empty.
  if (out.content_same) return out;
  auto before = read_version_content(transport, selected);
  auto after = read_version_content(transport, *current);
  // Only ReadError failures are recorded, and if both sides fail, after's error wins because it is
  // checked last. Other failures leave error unset, and the unread side is diffed as empty text.
  for (const auto* read : {&before, &after}) {
    if (!*read && std::holds_alternative<ReadError>(read->error()))
      out.error = std::get<ReadError>(read->error());
  }
  if (out.error) return out;
  const std::string none;
  const std::string& a = before ? *before : none;
  const std::string& b = after ? *after : none;
  // Lines are filled only when both sides are text; otherwise only the two same flags describe the
  // change.
  if (is_text(a) && is_text(b)) out.lines = line_diff(a, b);
  return out;
}

}  // namespace

bool HistorySession::is_head(const FileVersionV1& version) const {
  const auto id = Uuid::parse(version.id);
  return id && std::find(heads_.begin(), heads_.end(), *id) != heads_.end();
}

void HistorySession::start_page(std::optional<Uuid> after, bool first) {
  // Pre-incrementing makes this request the only one whose answer take will accept.
  const std::uint64_t request = ++page_request_;
  page_loading_ = true;
  // Once set, reviewing_ survives older-page loads until a first-page read brings a review back.
  reviewing_ = reviewing_ || first;
  jobs_.start([transport = target_.transport, after, first, request]() -> Result {
    // The review comes first: a change between the two reads then shows in the page, and the
    // older review makes the filesystem refuse a restore rather than accept one the user did
    // not see.
    std::optional<Review> review;
    // Only a first-page read fetches the review.
    if (first) review = transport->read_review();
    const FileHistoryReadQueryV1 query{HistoryPageQuery{after, kPageSize}};
    return PageRead{request, first, transport->read_history(query), std::move(review)};
  });
}

void HistorySession::load_first_page() {
  start_page(std::nullopt, true);
}

void HistorySession::load_older() {
  // Nothing happens at the end of the history or while a page is loading, so the same cursor is
  // not fetched twice.
  if (next_after_ && !page_loading_) start_page(next_after_, false);
}

void HistorySession::take(PageRead read) {
  // A reload started since makes an older read's answer stale.
  if (read.request != page_request_) return;
  page_loading_ = false;
  // A successful read clears an earlier page error.
  page_error_.reset();
  if (read.review) {
    review_ = std::move(*read.review);
    reviewing_ = false;
  }
  if (!read.response) {
    page_error_ = read.response.error();
  } else if (!read.response->result) {
    page_error_ = read.response->result.error();
  } else if (const auto* page = std::get_if<FileHistoryPageV1>(&*read.response->result)) {
    take_page(*page, read.first);
  } else {
    page_error_ = ReadError::InvalidRequest;
  }
}

void HistorySession::take_page(const FileHistoryPageV1& page, bool first) {
  // The selection is kept by id, not index, because a first page clears versions_. preferred_ is
  // consumed only when nothing is selected.
  std::optional<std::string> kept = selected() ? std::optional(selected()->id) : std::nullopt;
  if (!kept) kept = std::exchange(preferred_, std::nullopt);
  if (first) {
    versions_.clear();
    // The history changed: every comparison with the old current version is out of date.
    comparison_.reset();
  }
  versions_.insert(versions_.end(), page.versions.begin(), page.versions.end());
  total_versions_ = page.total_versions;
  heads_ = page.heads;
  next_after_ = page.next_after;
  selected_.reset();
  // If an id repeats across pages, the last match is selected.
  for (std::size_t i = 0; kept && i < versions_.size(); ++i) {
    if (versions_[i].id == *kept) selected_ = i;
  }
  // If the kept id is gone, the first listed version is selected, which also starts its preview
  // and comparison. Otherwise only a missing comparison is restarted.
  if (!selected_ && !versions_.empty()) {
    select(0);
  } else if (comparing_ && !comparison_) {
    start_comparison();
  }
}

void HistorySession::select(std::size_t index) {
  // An out-of-range index leaves the selection unchanged.
  if (index >= versions_.size()) return;
  selected_ = index;
  start_preview(versions_[index]);
  if (comparing_) start_comparison();
}

const FileVersionV1* HistorySession::selected() const {
  return selected_ && *selected_ < versions_.size() ? &versions_[*selected_] : nullptr;
}

void HistorySession::start_preview(const FileVersionV1& version) {
  // An entry holding nullopt marks a preview that was requested but is not ready, so a version is
  // not read twice.
  if (previews_.contains(version.id)) return;
  previews_[version.id] = std::nullopt;
  jobs_.start([transport = target_.transport, version]() -> Result {
    return PreviewRead{version.id, read_preview(*transport, version)};
  });
}

const VersionPreview* HistorySession::preview() const {
  const FileVersionV1* version = selected();
  if (version == nullptr) return nullptr;
  auto found = previews_.find(version->id);
  if (found == previews_.end() || !found->second) return nullptr;
  return &*found->second;
}

void HistorySession::set_comparing(bool comparing) {
  comparing_ = comparing;
  if (comparing_) start_comparison();
}

void HistorySession::start_comparison() {
  const FileVersionV1* version = selected();
  // A comparison needs a selected version with a UUID id and at least one head. The first head is
  // taken as the current version.
  if (version == nullptr || heads_.empty() || !Uuid::parse(version->id)) return;
  const Uuid head = heads_.front();
  std::optional<FileVersionV1> loaded_head;
  for (const auto& v : versions_) {
    if (Uuid::parse(v.id) == head) loaded_head = v;
  }
  // Clearing the slot and bumping the counter hides any running comparison and makes its answer
  // stale.
  comparison_.reset();
  const std::uint64_t request = ++compare_request_;
  jobs_.start(
      [transport = target_.transport, selected = *version, head, loaded_head, request]() -> Result {
        return CompareRead{request, compare(*transport, selected, head, loaded_head)};
      });
}

const Comparison* HistorySession::comparison() const {
  const FileVersionV1* version = selected();
  if (!comparing_ || version == nullptr || !comparison_) return nullptr;
  // A comparison made for an earlier selection stays hidden until the new one arrives.
  if (Uuid::parse(version->id) != comparison_->selected) return nullptr;
  return &*comparison_;
}

bool HistorySession::can_restore_selected() const {
  const FileVersionV1* version = selected();
  // Restore is refused for a head, for a version without a content hash or UUID id, and while
  // busy.
  return version != nullptr && !is_head(*version) && version->content_hash &&
         Uuid::parse(version->id) && !busy();
}

std::optional<Uuid> HistorySession::restore_target(RestoreOperationV1::Kind kind) const {
  switch (kind) {
    case RestoreOperationV1::Kind::Restore:
      return can_restore_selected() ? Uuid::parse(selected()->id) : std::nullopt;
    case RestoreOperationV1::Kind::Undo:
      // Undo and redo both target the intent id of the last applied operation.
      return can_undo() ? last_intent_ : std::nullopt;
    case RestoreOperationV1::Kind::Redo:
      return can_redo() ? last_intent_ : std::nullopt;
  }
  return std::nullopt;
}

bool HistorySession::start_restore(RestoreOperationV1::Kind kind) {
  const auto target = restore_target(kind);
  // The check comes before the flag is set, so a second call while a restore runs returns false.
  if (!target || busy()) return false;
  restore_running_ = true;
  jobs_.start(
      [transport = target_.transport, kind, target = *target, review = review_]() -> Result {
        // The outcome starts as Unavailable. A failed review read becomes the outcome, and nothing
        // is submitted.
        RestoreDone done{kind, std::nullopt, checked::Unavailable{}};
        if (!review) {
          done.outcome = review.error();
          return done;
        }
        // Each attempt gets a fresh random intent id, which is what a later undo or redo targets.
        const collab_types::FileRestoreIntentV1 intent{1, random_uuid(), *review,
                                                       RestoreOperationV1{kind, target}};
        done.intent = intent.intent_id;
        done.outcome = transport->submit_restore(intent);
        return done;
      });
  return true;
}

std::optional<RestoreFinished> HistorySession::take(RestoreDone done) {
  restore_running_ = false;
  if (std::holds_alternative<checked::Applied>(done.outcome)) {
    switch (done.kind) {
      case RestoreOperationV1::Kind::Restore:
        step_ = RestoreStep::Restored;
        break;
      case RestoreOperationV1::Kind::Undo:
        step_ = RestoreStep::Undone;
        break;
      case RestoreOperationV1::Kind::Redo:
        step_ = RestoreStep::Redone;
        break;
    }
    // The intent is remembered only when the operation was applied.
    last_intent_ = done.intent;
    load_first_page();
  } else if (std::holds_alternative<checked::ReviewRequired>(done.outcome)) {
    // The file changed since the timeline was read: it is read again, so that the user can
    // check the versions before trying again.
    load_first_page();
  }
  // Every finish, applied or not, is kept and returned so the caller can report it.
  last_restore_ = RestoreFinished{done.kind, std::move(done.outcome)};
  return last_restore_;
}

std::optional<HistorySession::Update> HistorySession::poll() {
  // One finished job is taken per poll; with none ready, poll returns nullopt.
  auto result = jobs_.take();
  if (!result) return std::nullopt;
  return std::visit(sys::Overloaded{
                        [&](PageRead& r) {
                          take(std::move(r));
                          return Update{};
                        },
                        [&](PreviewRead& r) {
                          // Filling the entry ends the nullopt marker, so preview can now return
                          // it.
                          previews_[r.version] = std::move(r.preview);
                          return Update{};
                        },
                        [&](CompareRead& r) {
                          // Only the comparison asked for last is shown.
                          if (r.request == compare_request_) comparison_ = std::move(r.comparison);
                          return Update{};
                        },
                        [&](RestoreDone& r) { return Update{take(std::move(r))}; },
                    },
                    *result);
}

}  // namespace files::history
