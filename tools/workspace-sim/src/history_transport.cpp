/*
 * Answers reads of history attributes: the attribute name is decoded either into a history query,
 * into the review name or into a result name carrying an intent id. Page, version and review
 * answers are JSON in an envelope holding Ok or Err; content answers are the raw blob, and result
 * answers return the stored outcome of submit_restore. The scope and sorted frontier given here
 * are the same fields a restore intent's review must repeat, so a client reads the review, then
 * submits an intent built from it.
 */
#include "history_transport.h"

#include <collab_types/attribute_names.h>
#include <collab_types/history_query.h>

#include <algorithm>
#include <cerrno>

#include "json_forms.h"

namespace workspace_sim::history_transport {
namespace {

namespace names = collab_types::attribute_names;
using json_forms::Json;

// Largest content answer; bigger blobs fail with E2BIG.
constexpr std::size_t kMaxContentBytes = 49152;

// Sorted so the frontier is stable and comparable with a review's.
Json frontier(const ItemState& item) {
  auto heads = item.heads;
  std::sort(heads.begin(), heads.end());
  Json out = Json::array();
  for (const auto& head : heads)
    out.push_back(head.to_string());
  return out;
}

Json scope(const WorkspaceCore& core, const ItemState& item) {
  return Json{{"workspace_id", core.data.workspace_id.to_string()},
              {"mount_lifetime", core.mount_lifetime.to_string()},
              {"record_id", item.record_id.to_string()},
              {"frontier", frontier(item)}};
}

// Success and failure envelopes; query failures such as a stale cursor are reported as Err values
// rather than errno.
std::string ok(Json value) {
  return Json{{"schema_version", 1}, {"result", {{"Ok", std::move(value)}}}}.dump();
}
std::string err(const char* kind) {
  return Json{{"schema_version", 1}, {"result", {{"Err", kind}}}}.dump();
}

std::string page_of(const WorkspaceCore& core, const ItemState& item,
                    const std::vector<const Version*>& listed, const Version* next_after) {
  Json versions = Json::array();
  for (const auto* v : listed)
    versions.push_back(json_forms::version(*v, item.record_id));
  Json heads = Json::array();
  for (const auto& head : item.heads)
    heads.push_back(head.to_string());
  Json value = {{"kind", "Page"},       {"scope", scope(core, item)},
                {"versions", versions}, {"total_versions", item.versions.size()},
                {"heads", heads},       {"current_revision", item.versions.size()}};
  value["next_after"] = next_after ? Json(next_after->id.to_string()) : Json(nullptr);
  return ok(std::move(value));
}

/// Versions newest first, starting after `after` (or at the newest).
std::string page(const WorkspaceCore& core, const ItemState& item, std::optional<Uuid> after,
                 std::size_t limit) {
  // Example with 5 versions and limit 2: the first call lists the two newest, the next call with
  // after set to the second of them lists the next two, and the one after that lists the last
  // version with no cursor.
  std::vector<const Version*> newest_first;
  for (auto it = item.versions.rbegin(); it != item.versions.rend(); ++it)
    newest_first.push_back(&*it);
  std::size_t start = 0;
  if (after) {
    auto at = std::find_if(newest_first.begin(), newest_first.end(),
                           [&](const Version* v) { return v->id == *after; });
    // An after id no longer among the versions is reported as Stale.
    if (at == newest_first.end()) return err("Stale");
    start = static_cast<std::size_t>(at - newest_first.begin()) + 1;
  }
  std::size_t end = std::min(newest_first.size(), start + limit);
  std::vector<const Version*> listed(newest_first.begin() + static_cast<std::ptrdiff_t>(start),
                                     newest_first.begin() + static_cast<std::ptrdiff_t>(end));
  // The cursor is the last listed version, to be passed back as after; it is null once the list
  // reaches the oldest version.
  return page_of(core, item, listed, end < newest_first.size() ? newest_first[end - 1] : nullptr);
}

// Lists the heads' versions in stored order, skipping any head without a version record, and never
// gives a cursor.
std::string heads_page(const WorkspaceCore& core, const ItemState& item) {
  std::vector<const Version*> listed;
  for (const auto& head : item.heads) {
    if (const auto* v = core.find_version(item, head)) listed.push_back(v);
  }
  return page_of(core, item, listed, nullptr);
}

AttributeValue answer(const WorkspaceCore& core, const ItemState& item,
                      const collab_types::FileHistoryReadQueryV1& query) {
  using namespace collab_types;
  if (const auto* p = std::get_if<HistoryPageQuery>(&query.query))
    return page(core, item, p->after, p->limit);
  if (std::holds_alternative<HistoryHeadsQuery>(query.query)) return heads_page(core, item);
  if (const auto* v = std::get_if<HistoryVersionQuery>(&query.query)) {
    const auto* version = core.find_version(item, v->version);
    if (!version) return err("MissingVersion");
    return ok(Json{{"kind", "Version"},
                   {"scope", scope(core, item)},
                   {"version", json_forms::version(*version, item.record_id)}});
  }
  const auto& c = std::get<HistoryContentQuery>(query.query);
  const auto* version = core.find_version(item, c.version);
  // Content is served only when the version exists and its content hash matches the requested one;
  // otherwise ENODATA.
  if (!version || version->content != c.content_hash) return std::unexpected(ENODATA);
  bool too_large = false;
  // The blob read is bounded by kMaxContentBytes, and too_large reports a blob past that bound.
  auto content = core.store.get_blob(c.content_hash, kMaxContentBytes, &too_large);
  if (too_large) return std::unexpected(E2BIG);
  if (!content) return std::unexpected(ENODATA);
  return std::move(*content);
}

// schema_version plus the scope fields, the same keys parse_review requires of an intent's review.
Json review(const WorkspaceCore& core, const ItemState& item) {
  Json out = {{"schema_version", 1}};
  out.update(scope(core, item));
  return out;
}

}  // namespace

std::optional<AttributeValue> read(WorkspaceCore& core, std::string_view rel,
                                   std::string_view name) {
  auto query = collab_types::FileHistoryReadQueryV1::from_xattr_name(name);
  bool is_review = name == names::kHistoryReview;
  auto result_id = names::parse_history_result(name);
  // Empty when the name is none of the three, so other attribute handling can take it.
  if (!query && !is_review && !result_id) return std::nullopt;
  auto* item = core.find(rel);
  if (!item || item->is_dir) return std::unexpected(ENODATA);
  if (query) return answer(core, *item, *query);
  if (is_review) return ok(review(core, *item));
  auto record = core.data.restores.find(*result_id);
  // A result is only readable from the file it was recorded for.
  if (record == core.data.restores.end() || record->second.record_id != item->record_id)
    return std::unexpected(ENODATA);
  return record->second.outcome_json;
}

}  // namespace workspace_sim::history_transport
