/*
 * Resolves which conflict a caller means, finds the merge base in an item's version graph and runs
 * a three-way line merge, reporting every refusal as an unsafe result with a reason.
 * merge_preflight ties these together: it finds the conflict, picks the incoming version, calls
 * merge_conflict (which calls common_ancestor and line_merge::merge) and turns the result into a
 * small JSON document. Nothing here changes the item; the control that actually resolves a
 * conflict reuses merge_conflict.
 */
#include "history.h"

#include <cerrno>
#include <deque>
#include <set>

#include "json_forms.h"
#include "sys/utf8.h"

namespace workspace_sim::history {
namespace {

// Byte caps for the preflight document's free-text fields, applied through cut.
constexpr std::size_t kMaxExplanation = 512;
constexpr std::size_t kMaxSummary = 1024;

// An unsafe result that carries only the reason; the other members stay value-initialized.
line_merge::MergeResult unsafe(std::string explanation) {
  return {false, {}, std::move(explanation), {}};
}

/// The version of the conflict that is not the current one: the incoming side.
std::optional<Uuid> incoming_of(const ItemState& item, const collab_types::FileConflictV1& c) {
  // Returns the first listed version that differs from the current one, so with more than two
  // versions only the first such one is used; when every listed version equals the current one the
  // result is empty.
  for (const auto& id : c.versions) {
    if (id != item.current_version) return id;
  }
  return std::nullopt;
}

// Keeps the total within max: a text over the limit becomes the prefix sys::utf8_prefix gives for
// max - 3 plus "...", e.g. a 600-byte explanation leaves at most 509 bytes and the three dots.
std::string cut(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  return std::string(sys::utf8_prefix(text, max - 3)) + "...";
}

}  // namespace

// Linear search; the pointer points into item.conflicts and is only valid while that vector is
// unchanged.
collab_types::FileConflictV1* find_conflict(ItemState& item, const Uuid& conflict_id) {
  for (auto& conflict : item.conflicts) {
    if (conflict.id == conflict_id) return &conflict;
  }
  return nullptr;
}

// Two breadth-first walks: the first collects a and all its ancestors, the second walks back from
// b and returns the first id found in that set, so "nearest" is counted in generations from b.
// Example: C and D both have parent B, whose parent is A; of_a is {C, B, A}, the walk from D
// reaches B first and returns it.
std::optional<Uuid> common_ancestor(const ItemState& item, const Uuid& a, const Uuid& b) {
  auto parents_of = [&](const Uuid& id) -> const std::vector<Uuid>* {
    for (const auto& v : item.versions) {
      if (v.id == id) return &v.parents;
    }
    return nullptr;
  };
  std::set<Uuid> of_a;
  std::deque<Uuid> queue{a};
  while (!queue.empty()) {
    auto id = queue.front();
    queue.pop_front();
    // Skipping ids already seen stops cycles and avoids rescanning shared ancestors reached along
    // several paths.
    if (!of_a.insert(id).second) continue;
    if (const auto* parents = parents_of(id))
      queue.insert(queue.end(), parents->begin(), parents->end());
  }
  std::set<Uuid> seen;
  queue = {b};
  while (!queue.empty()) {
    auto id = queue.front();
    queue.pop_front();
    // Tested before the seen check so that b itself is returned when it equals a or is one of a's
    // ancestors.
    if (of_a.contains(id)) return id;
    if (!seen.insert(id).second) continue;
    if (const auto* parents = parents_of(id))
      queue.insert(queue.end(), parents->begin(), parents->end());
  }
  return std::nullopt;
}

line_merge::MergeResult merge_conflict(WorkspaceCore& core, std::string_view rel,
                                       const ItemState& item, const Uuid& incoming) {
  if (!item.current_version) return unsafe("This file has no current version to merge into.");
  auto base_id = common_ancestor(item, *item.current_version, incoming);
  // A missing ancestor and an ancestor id with no stored version both end in the same refusal
  // below.
  const Version* base = base_id ? core.find_version(item, *base_id) : nullptr;
  const Version* other = core.find_version(item, incoming);
  if (!base || !other) return unsafe("The versions share no earlier version to merge from.");
  auto base_text = core.version_content(*base);
  auto other_text = core.version_content(*other);
  // The current side is the file's present content, read by path, not a stored version's content.
  auto current_text = core.current_content(rel);
  if (!base_text || !other_text || !current_text)
    return unsafe("The content of one of the versions is not stored on this device.");
  // Argument order is base, current, incoming.
  return line_merge::merge(*base_text, *current_text, *other_text);
}

// ENODATA only when the item or the conflict cannot be found; a resolved conflict or a failed
// merge still yields a document, with safe set to false.
AttributeValue merge_preflight(WorkspaceCore& core, std::string_view rel, const Uuid& conflict_id) {
  auto* item = core.find(rel);
  auto* conflict = item ? find_conflict(*item, conflict_id) : nullptr;
  if (!conflict) return std::unexpected(ENODATA);
  line_merge::MergeResult result;
  auto incoming = incoming_of(*item, *conflict);
  if (conflict->status != collab_types::ConflictStatus::Open) {
    result = unsafe("This conflict is already resolved.");
  } else if (!incoming) {
    result = unsafe("The conflict has no incoming version.");
  } else {
    result = merge_conflict(core, rel, *item, *incoming);
  }
  // Both free-text fields are trimmed to their caps before serialization.
  json_forms::Json doc = {{"schema_version", 1},
                          {"conflict_id", conflict_id.to_string()},
                          {"safe", result.safe},
                          {"explanation", cut(result.explanation, kMaxExplanation)},
                          {"diff_summary", cut(result.diff_summary, kMaxSummary)}};
  return doc.dump();
}

}  // namespace workspace_sim::history
