/*
 * Turns the simulator's records into the JSON shapes its documents publish: keys and hashes become
 * arrays of byte values, identifiers become their string form, and optional fields are written as
 * null or left out. version and conflict build on actor and key, so a change to either reaches
 * every document that embeds versions or conflicts.
 */
#include "json_forms.h"

namespace workspace_sim::json_forms {

// version also passes its content and metadata digests here, so those come out as arrays of
// integers too.
Json key(const collab_types::PublicKey& key) {
  return bytes(key);
}

Json actor(const HistoryActor& actor) {
  return Json{{"person", key(actor.person)}, {"device", key(actor.device)}};
}

// Every kind but Restore is a bare string; Restore becomes an object carrying the restored
// version, as {"Restore":{"version":...}}.
Json provenance(const collab_types::FileProvenance& provenance) {
  using Kind = collab_types::FileProvenance::Kind;
  switch (provenance.kind) {
    case Kind::Create:
      return "Create";
    case Kind::Edit:
      return "Edit";
    case Kind::Rename:
      return "Rename";
    case Kind::Move:
      return "Move";
    case Kind::Delete:
      return "Delete";
    case Kind::ConflictResolution:
      return "ConflictResolution";
    case Kind::Restore:
      return Json{{"Restore", {{"version", provenance.restored_version}}}};
  }
  // Reached only for a kind value outside the listed cases, which is then written as "Edit".
  return "Edit";
}

Json version(const Version& version, const Uuid& record_id) {
  Json parents = Json::array();
  for (const auto& parent : version.parents)
    parents.push_back(parent.to_string());
  Json out = {{"id", version.id.to_string()},
              {"record_id", record_id.to_string()},
              {"parents", parents},
              {"actor", actor(version.actor)},
              {"timestamp_ms", version.timestamp_ms}};
  // A version without content gets an explicit null rather than a missing field.
  out["content_hash"] = version.content ? key(*version.content) : Json(nullptr);
  out["metadata_hash"] = key(version.metadata_hash);
  out["provenance"] = provenance(version.provenance);
  return out;
}

Json conflict(const collab_types::FileConflictV1& conflict) {
  Json versions = Json::array();
  for (const auto& id : conflict.versions)
    versions.push_back(id.to_string());
  Json out = {
      {"id", conflict.id.to_string()},
      {"record_id", conflict.record_id.to_string()},
      {"versions", versions},
      {"status", conflict.status == collab_types::ConflictStatus::Open ? "Open" : "Resolved"}};
  if (conflict.resolution) {
    const auto& r = *conflict.resolution;
    out["resolution"] = {{"strategy", std::string(collab_types::to_json_name(r.strategy))},
                         {"result", r.result.to_string()},
                         {"actor", actor(r.actor)},
                         {"timestamp_ms", r.timestamp_ms}};
  }
  return out;
}

// Fields whose optional is empty are left out, so a record holding only its schema version dumps
// as {"schema_version":N}.
Json properties(const collab_types::FilePropertiesV1& p) {
  Json out = {{"schema_version", p.schema_version}};
  if (p.image_width) out["image_width"] = *p.image_width;
  if (p.image_height) out["image_height"] = *p.image_height;
  if (p.duration_ms) out["duration_ms"] = *p.duration_ms;
  if (p.page_count) out["page_count"] = *p.page_count;
  if (p.codec) out["codec"] = *p.codec;
  if (p.container) out["container"] = *p.container;
  return out;
}

}  // namespace workspace_sim::json_forms
