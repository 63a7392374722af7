/*
 * Fills an entry's collaborative fields from a CollabState, tells whether an entry's history has
 * an open conflict, and turns a modification time into Unix milliseconds without overflowing.
 */
#include "model/file_entry.h"

#include <limits>

namespace files::model {

void FileEntry::set_collab_state(CollabState state) {
  sync_state = state.sync;
  content_hash = state.content_hash;
  record_id = state.record_id;
  availability = std::move(state.availability);
  share = std::move(state.share);
  history = std::move(state.history);
  metadata = std::move(state.metadata);
}

bool has_open_conflict(const FileEntry& entry) {
  return has_open_conflict(entry.history.get());
}

std::int64_t to_unix_ms(FileTime time) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const std::int64_t millis = time.nanoseconds / 1'000'000;
  // This is checked before multiplying, so seconds * 1000 + millis cannot overflow. Example:
  // seconds = kMax / 1000 with millis 999 is above (kMax - 999) / 1000, so the result is kMax.
  if (time.seconds > (kMax - millis) / 1000) return kMax;
  // millis is never negative, so only the multiplication can fall below kMin.
  if (time.seconds < kMin / 1000) return kMin;
  return time.seconds * 1000 + millis;
}

}  // namespace files::model
