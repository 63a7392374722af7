/*
 * One pending mark and a map of finished results by handle: begin sets the mark, finish files its
 * result under the marked handle and clears the mark, and take returns a result once and erases
 * it.
 */
#include "vask_actions/completion_slot.h"

namespace vask_actions {

bool CompletionSlot::begin(RequestHandle handle) {
  if (pending_) return false;
  pending_ = handle;
  return true;
}

bool CompletionSlot::finish(Completion completion) {
  if (!pending_) return false;
  store(*pending_, std::move(completion));
  pending_.reset();
  return true;
}

void CompletionSlot::store(RequestHandle handle, Completion completion) {
  // A second store under the same handle replaces the earlier result instead of adding one.
  stored_.insert_or_assign(handle, std::move(completion));
  // Handles count up, so the smallest key is the oldest result.
  while (stored_.size() > kMaxStored)
    stored_.erase(stored_.begin());
}

std::optional<Completion> CompletionSlot::take(RequestHandle handle) {
  auto it = stored_.find(handle);
  if (it == stored_.end()) return std::nullopt;
  Completion completion = std::move(it->second);
  stored_.erase(it);
  return completion;
}

}  // namespace vask_actions
