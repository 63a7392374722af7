/*
 * Carries out restore, undo and redo intents against a file's history and records each one's
 * outcome. An intent carries a review, which is a snapshot of workspace, mount, record and head
 * versions taken by the client; it is refused with EBUSY unless that snapshot still matches.
 * selected_version follows earlier records in core.data.restores: an undo names a restore and a
 * redo names an undo. The chosen content is then written and a Restore version appended, unless
 * the content already matches. Each accepted intent stores a RestoreRecord holding the outcome
 * JSON, keyed by intent id, which the transport's result read later returns.
 */
#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "history_transport.h"
#include "ids.h"
#include "json_forms.h"
#include "workspace_sim/people.h"

namespace workspace_sim::history_transport {
namespace {

using json_forms::Json;
using json = nlohmann::ordered_json;

// Size cap checked before parsing the intent.
constexpr std::size_t kMaxIntentBytes = 1024;

// The enumerator order matches kForms in parse_intent, whose index is cast to this type.
enum class OperationKind : std::uint8_t { Restore, Undo, Redo };

struct Review {
  Uuid workspace_id, mount_lifetime, record_id;
  std::vector<Uuid> frontier;
  // Kept so an "unchanged" outcome can echo the client's review back exactly.
  json document;  ///< as written, echoed in an "unchanged" outcome
};

struct Intent {
  Uuid id;
  Review review;
  OperationKind kind = OperationKind::Restore;
  Uuid target;  ///< the version, restore intent or undo intent the operation names
};

bool has_exactly(const json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object() || object.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(), [&](const char* k) { return object.contains(k); });
}

// Callers check the key set first, since at throws on a missing key; a non-string value yields
// empty.
std::optional<Uuid> uuid_at(const json& object, const char* key) {
  const auto& value = object.at(key);
  return value.is_string() ? Uuid::parse(value.get<std::string>()) : std::nullopt;
}

// Requires exactly the five review keys; every frontier entry must be a UUID string, and an empty
// frontier is accepted.
std::optional<Review> parse_review(const json& r) {
  if (!has_exactly(r,
                   {"schema_version", "workspace_id", "mount_lifetime", "record_id", "frontier"}) ||
      r["schema_version"] != 1 || !r["frontier"].is_array())
    return std::nullopt;
  Review out;
  auto workspace = uuid_at(r, "workspace_id"), lifetime = uuid_at(r, "mount_lifetime"),
       record = uuid_at(r, "record_id");
  if (!workspace || !lifetime || !record) return std::nullopt;
  out = {*workspace, *lifetime, *record, {}, r};
  for (const auto& head : r["frontier"]) {
    auto id = head.is_string() ? Uuid::parse(head.get<std::string>()) : std::nullopt;
    if (!id) return std::nullopt;
    out.frontier.push_back(*id);
  }
  return out;
}

std::optional<Intent> parse_intent(std::string_view text) {
  if (text.size() > kMaxIntentBytes) return std::nullopt;
  auto doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() ||
      !has_exactly(doc, {"schema_version", "intent_id", "review", "operation"}) ||
      doc["schema_version"] != 1)
    return std::nullopt;
  auto id = uuid_at(doc, "intent_id");
  auto review = parse_review(doc["review"]);
  const auto& op = doc["operation"];
  // Nil intent ids are rejected, as are nil targets below.
  if (!id || id->is_nil() || !review || !op.is_object() || !op.contains("operation"))
    return std::nullopt;
  static constexpr std::pair<const char*, const char*> kForms[] = {
      {"restore", "version_id"}, {"undo", "restore_intent"}, {"redo", "undo_intent"}};
  // The operation name picks a form and the object must hold exactly that name plus the form's
  // key, e.g. {"operation": "undo", "restore_intent": <uuid>} becomes an Undo targeting that
  // restore; a matching name with wrong keys falls through and is rejected.
  for (std::size_t k = 0; k < std::size(kForms); ++k) {
    if (op["operation"] != kForms[k].first || !has_exactly(op, {"operation", kForms[k].second}))
      continue;
    auto target = uuid_at(op, kForms[k].second);
    if (!target || target->is_nil()) return std::nullopt;
    return Intent{*id, std::move(*review), static_cast<OperationKind>(k), *target};
  }
  return std::nullopt;
}

/// The review still describes the file: same workspace, same mount, same record, same heads.
bool review_current(const WorkspaceCore& core, const ItemState& item, const Review& review) {
  // Heads and frontier are compared as sorted lists, so order does not matter but duplicates do.
  auto heads = item.heads, frontier = review.frontier;
  std::sort(heads.begin(), heads.end());
  std::sort(frontier.begin(), frontier.end());
  return review.workspace_id == core.data.workspace_id &&
         review.mount_lifetime == core.mount_lifetime && review.record_id == item.record_id &&
         heads == frontier;
}

/// The version whose content the operation puts back, and the restore it compensates.
std::expected<std::pair<Uuid, std::optional<Uuid>>, int> selected_version(const WorkspaceCore& core,
                                                                          const ItemState& item,
                                                                          const Intent& intent) {
  // Returns the version to put back and the intent being compensated. Trace: restore R picks V2
  // while V1 is current, so R's record keeps prior V1; undo U names R and brings back V1,
  // compensating R; a redo naming U follows U to R and brings back V2, compensating U.
  if (intent.kind == OperationKind::Restore) return std::pair{intent.target, std::nullopt};
  auto record = core.data.restores.find(intent.target);
  if (record == core.data.restores.end() || record->second.record_id != item.record_id)
    return std::unexpected(EINVAL);
  const auto& earlier = record->second;
  // Only records without a compensates value are restores; undo records always have one.
  bool names_restore = !earlier.compensates;
  if (intent.kind == OperationKind::Undo) {
    if (!names_restore || !earlier.prior_version) return std::unexpected(EINVAL);
    return std::pair{*earlier.prior_version, intent.target};
  }
  // A redo names an undo, which compensates the restore whose version it brings back.
  if (names_restore) return std::unexpected(EINVAL);
  auto restore = core.data.restores.find(*earlier.compensates);
  if (restore == core.data.restores.end() || !restore->second.selected_version)
    return std::unexpected(EINVAL);
  return std::pair{*restore->second.selected_version, intent.target};
}

Json receipt(const WorkspaceCore& core, const ItemState& item, const Intent& intent,
             const Uuid& selected, std::uint64_t prior_revision,
             const std::optional<Uuid>& compensates) {
  // Here item already reflects the appended version.
  Json prior_reference = {{"observed_revision", prior_revision}};
  prior_reference["legacy_content_representative"] =
      item.content_hash ? json_forms::key(*item.content_hash) : Json(nullptr);
  Json out = {{"schema_version", 1},
              {"intent_id", intent.id.to_string()},
              {"workspace_id", core.data.workspace_id.to_string()},
              {"mount_lifetime", core.mount_lifetime.to_string()},
              {"record_id", item.record_id.to_string()},
              {"selected_version", selected.to_string()},
              {"prior_revision", prior_revision},
              {"prior_reference", prior_reference},
              {"restored_revision", item.versions.size()}};
  out["compensates"] = compensates ? Json(compensates->to_string()) : Json(nullptr);
  return out;
}

// Wraps an outcome in the versioned envelope stored in the record.
std::string outcome(Json value) {
  return Json{{"schema_version", 1}, {"outcome", std::move(value)}}.dump();
}

}  // namespace

// Returns ENOENT, EINVAL, the refuse_controls value, EALREADY for an intent id already recorded,
// EBUSY for a stale review, EINVAL when selection fails or the version is unknown, and ENODATA
// when its content is not stored.
int submit_restore(WorkspaceCore& core, std::string_view rel, std::string_view text) {
  auto* item = core.find(rel);
  if (!item || item->is_dir) return ENOENT;
  auto intent = parse_intent(text);
  if (!intent) return EINVAL;
  if (core.options.refuse_controls != 0) return core.options.refuse_controls;
  if (core.data.restores.contains(intent->id)) return EALREADY;
  if (!review_current(core, *item, intent->review)) return EBUSY;
  auto chosen = selected_version(core, *item, *intent);
  if (!chosen) return chosen.error();
  const Version* version = core.find_version(*item, chosen->first);
  if (!version) return EINVAL;
  auto content = core.version_content(*version);
  if (!content) return ENODATA;
  RestoreRecord record{item->record_id, chosen->first, item->current_version, chosen->second, {}};
  // When the chosen content already matches the file, nothing is written and no version is added,
  // but the intent is still recorded so it cannot run again.
  if (version->content == item->content_hash) {
    record.outcome_json = outcome(Json{{"outcome", "unchanged"},
                                       {"intent_id", intent->id.to_string()},
                                       {"review", intent->review.document}});
  } else {
    // The version count before the append, echoed as prior_revision.
    auto prior_revision = item->versions.size();
    // A failed write returns before the record is stored, so the same intent id can be submitted
    // again.
    if (auto written = core.replace_content(rel, *item, *content); !written) return written.error();
    collab_types::FileProvenance provenance{collab_types::FileProvenance::Kind::Restore,
                                            chosen->first.to_string()};
    // The restore version has a single parent, the current version, or none when there is no
    // current version.
    auto parents =
        item->current_version ? std::vector{*item->current_version} : std::vector<Uuid>{};
    core.append_version(*item, *content, local_actor(), provenance, parents);
    record.outcome_json = outcome(Json{
        {"outcome", "applied"},
        {"receipt", receipt(core, *item, *intent, chosen->first, prior_revision, chosen->second)}});
  }
  // Stored only on success; this is the record the result attribute reads.
  core.data.restores.emplace(intent->id, std::move(record));
  return 0;
}

}  // namespace workspace_sim::history_transport
