/*
 * Converts the simulator's saved data to and from JSON with nlohmann::json. The collab_types
 * conversions cover types shared with the message library, and the workspace_sim ones cover the
 * simulator's own records. `encode_state` and `decode_state` wrap them in a document holding a
 * format number, the workspace id, the items and the restores. Enums are stored as their integer
 * values and digests as hex text. Optional fields are written only when set and are reset before
 * reading, so an absent key decodes as empty. Any parse or shape error in `decode_state` becomes
 * nullopt rather than an exception.
 */
#include "state_codec.h"

#include <nlohmann/json.hpp>

#include "ids.h"
#include "json_forms.h"

// The conversions below are found by nlohmann's argument-dependent lookup.
namespace collab_types {

// A Uuid is stored as its text form.
void to_json(nlohmann::json& j, const Uuid& id) {
  j = id.to_string();
}
void from_json(const nlohmann::json& j, Uuid& id) {
  auto parsed = Uuid::parse(j.get<std::string>());
  // A malformed id throws nlohmann's other_error, which `decode_state` catches.
  if (!parsed) throw nlohmann::json::other_error::create(501, "bad uuid", &j);
  id = *parsed;
}
void to_json(nlohmann::json& j, const HistoryActor& a) {
  j = {{"person", a.person}, {"device", a.device}};
}
void from_json(const nlohmann::json& j, HistoryActor& a) {
  j.at("person").get_to(a.person);
  j.at("device").get_to(a.device);
}
void to_json(nlohmann::json& j, const FileProvenance& p) {
  // The kind is stored as its integer, so reordering the enum would change the meaning of saved
  // documents.
  j = {{"kind", static_cast<int>(p.kind)}, {"restored", p.restored_version}};
}
void from_json(const nlohmann::json& j, FileProvenance& p) {
  // The integer is cast without a range check, so any number is accepted.
  p.kind = static_cast<FileProvenance::Kind>(j.at("kind").get<int>());
  j.at("restored").get_to(p.restored_version);
}
void to_json(nlohmann::json& j, const ConflictResolution& r) {
  j = {{"strategy", static_cast<int>(r.strategy)},
       {"result", r.result},
       {"actor", r.actor},
       {"timestamp_ms", r.timestamp_ms}};
}
void from_json(const nlohmann::json& j, ConflictResolution& r) {
  r.strategy = static_cast<ConflictStrategy>(j.at("strategy").get<int>());
  j.at("result").get_to(r.result);
  j.at("actor").get_to(r.actor);
  j.at("timestamp_ms").get_to(r.timestamp_ms);
}
void to_json(nlohmann::json& j, const FileConflictV1& c) {
  // The status is reduced to a boolean: Open is written as true, and any other status is written
  // as false and read back as Resolved.
  j = {{"id", c.id},
       {"record_id", c.record_id},
       {"versions", c.versions},
       {"open", c.status == ConflictStatus::Open}};
  // The resolution key is written only when a resolution exists.
  if (c.resolution) j["resolution"] = *c.resolution;
}
void from_json(const nlohmann::json& j, FileConflictV1& c) {
  j.at("id").get_to(c.id);
  j.at("record_id").get_to(c.record_id);
  j.at("versions").get_to(c.versions);
  c.status = j.at("open").get<bool>() ? ConflictStatus::Open : ConflictStatus::Resolved;
  // The resolution is read only when its key exists.
  if (j.contains("resolution")) c.resolution = j.at("resolution").get<ConflictResolution>();
}
void to_json(nlohmann::json& j, const FilePropertiesV1& p) {
  // Written through json_forms::properties; reading expects `schema_version` plus the optional
  // keys listed below.
  j = workspace_sim::json_forms::properties(p);
}
void from_json(const nlohmann::json& j, FilePropertiesV1& p) {
  j.at("schema_version").get_to(p.schema_version);
  // Fills an optional field from `key` when that key exists, decoding it as the optional's
  // value_type; an absent key leaves the field as it was.
  auto optional = [&](const char* key, auto& field) {
    if (j.contains(key))
      field = j.at(key).get<typename std::decay_t<decltype(field)>::value_type>();
  };
  optional("image_width", p.image_width);
  optional("image_height", p.image_height);
  optional("duration_ms", p.duration_ms);
  optional("page_count", p.page_count);
  optional("codec", p.codec);
  optional("container", p.container);
}

}  // namespace collab_types

namespace workspace_sim {
namespace {

using nlohmann::json;

template <typename T>
void put_optional(json& j, const char* key, const std::optional<T>& value) {
  if (value) j[key] = *value;
}
template <typename T>
void get_optional(const json& j, const char* key, std::optional<T>& value) {
  // Reset first so that decoding into a reused object does not keep a stale value when the key is
  // absent.
  value.reset();
  if (j.contains(key)) value = j.at(key).get<T>();
}

}  // namespace

void to_json(json& j, const Transfer& t) {
  j = {{"phase", static_cast<int>(t.phase)},
       {"started_ms", t.started_ms},
       {"bytes_per_second", t.bytes_per_second},
       {"total_bytes", t.total_bytes}};
  put_optional(j, "last_error", t.last_error);
  put_optional(j, "last_error_at_ms", t.last_error_at_ms);
}
void from_json(const json& j, Transfer& t) {
  // The phase is cast from its integer without a range check.
  t.phase = static_cast<Phase>(j.at("phase").get<int>());
  j.at("started_ms").get_to(t.started_ms);
  j.at("bytes_per_second").get_to(t.bytes_per_second);
  j.at("total_bytes").get_to(t.total_bytes);
  get_optional(j, "last_error", t.last_error);
  get_optional(j, "last_error_at_ms", t.last_error_at_ms);
}
void to_json(json& j, const Replicas& r) {
  j = {{"reachable", r.reachable}, {"durable", r.durable}};
}
void from_json(const json& j, Replicas& r) {
  j.at("reachable").get_to(r.reachable);
  j.at("durable").get_to(r.durable);
}
void to_json(json& j, const Version& v) {
  j = {{"id", v.id},
       {"parents", v.parents},
       {"actor", v.actor},
       {"timestamp_ms", v.timestamp_ms},
       {"metadata_hash", digest_hex(v.metadata_hash)},
       {"provenance", v.provenance}};
  if (v.content) j["content"] = digest_hex(*v.content);
}
void from_json(const json& j, Version& v) {
  j.at("id").get_to(v.id);
  j.at("parents").get_to(v.parents);
  j.at("actor").get_to(v.actor);
  j.at("timestamp_ms").get_to(v.timestamp_ms);
  // The metadata hash is required: bad hex makes `.value()` throw std::bad_optional_access, a
  // std::exception, so `decode_state` returns nullopt.
  v.metadata_hash = parse_digest_hex(j.at("metadata_hash").get<std::string>()).value();
  j.at("provenance").get_to(v.provenance);
  v.content.reset();
  // The content key is optional, and hex that does not parse yields no content rather than an
  // error.
  if (j.contains("content")) v.content = parse_digest_hex(j.at("content").get<std::string>());
}
void to_json(json& j, const Grant& g) {
  // The permission is stored as its integer, and person, expiry and limit are written only when
  // set.
  j = {{"id", g.id},
       {"permission", static_cast<int>(g.permission)},
       {"revoked", g.revoked},
       {"redemptions", g.redemptions}};
  put_optional(j, "person", g.person);
  put_optional(j, "expires_at_ms", g.expires_at_ms);
  put_optional(j, "max_redemptions", g.max_redemptions);
}
void from_json(const json& j, Grant& g) {
  j.at("id").get_to(g.id);
  g.permission = static_cast<collab_types::SharePermission>(j.at("permission").get<int>());
  j.at("revoked").get_to(g.revoked);
  j.at("redemptions").get_to(g.redemptions);
  get_optional(j, "person", g.person);
  get_optional(j, "expires_at_ms", g.expires_at_ms);
  get_optional(j, "max_redemptions", g.max_redemptions);
}

void to_json(json& j, const ItemState& s) {
  j = {{"record_id", s.record_id},
       {"is_dir", s.is_dir},
       {"hashed_size", s.hashed_size},
       {"hashed_mtime_ns", s.hashed_mtime_ns},
       {"residency", static_cast<int>(s.residency)},
       {"resident_bytes", s.resident_bytes},
       {"pinned", s.pinned},
       {"transfer", s.transfer},
       {"versions", s.versions},
       {"heads", s.heads},
       {"conflicts", s.conflicts},
       {"grants", s.grants}};
  // The content hash and thumbnail are written as hex only when present.
  if (s.content_hash) j["content_hash"] = digest_hex(*s.content_hash);
  if (s.thumbnail) j["thumbnail"] = digest_hex(*s.thumbnail);
  put_optional(j, "replicas", s.replicas);
  put_optional(j, "current_version", s.current_version);
  put_optional(j, "properties", s.properties);
}
void from_json(const json& j, ItemState& s) {
  j.at("record_id").get_to(s.record_id);
  j.at("is_dir").get_to(s.is_dir);
  j.at("hashed_size").get_to(s.hashed_size);
  j.at("hashed_mtime_ns").get_to(s.hashed_mtime_ns);
  s.residency = static_cast<Residency>(j.at("residency").get<int>());
  j.at("resident_bytes").get_to(s.resident_bytes);
  j.at("pinned").get_to(s.pinned);
  j.at("transfer").get_to(s.transfer);
  j.at("versions").get_to(s.versions);
  j.at("heads").get_to(s.heads);
  j.at("conflicts").get_to(s.conflicts);
  j.at("grants").get_to(s.grants);
  s.content_hash.reset();
  if (j.contains("content_hash"))
    s.content_hash = parse_digest_hex(j.at("content_hash").get<std::string>());
  s.thumbnail.reset();
  if (j.contains("thumbnail")) s.thumbnail = parse_digest_hex(j.at("thumbnail").get<std::string>());
  get_optional(j, "replicas", s.replicas);
  get_optional(j, "current_version", s.current_version);
  get_optional(j, "properties", s.properties);
}
void to_json(json& j, const RestoreRecord& r) {
  j = {{"record_id", r.record_id}, {"outcome_json", r.outcome_json}};
  put_optional(j, "selected_version", r.selected_version);
  put_optional(j, "prior_version", r.prior_version);
  put_optional(j, "compensates", r.compensates);
}
void from_json(const json& j, RestoreRecord& r) {
  j.at("record_id").get_to(r.record_id);
  j.at("outcome_json").get_to(r.outcome_json);
  get_optional(j, "selected_version", r.selected_version);
  get_optional(j, "prior_version", r.prior_version);
  get_optional(j, "compensates", r.compensates);
}

// Restores are keyed by their id's text because JSON object keys must be strings.
std::string encode_state(const WorkspaceData& data) {
  json restores = json::object();
  for (const auto& [id, record] : data.restores)
    restores[id.to_string()] = record;
  // The format number is what `decode_state` checks before reading anything else.
  json doc = {{"format", 1},
              {"workspace_id", data.workspace_id},
              {"items", data.items},
              {"restores", restores}};
  // Dumped with a one-space indent.
  return doc.dump(1);
}

std::optional<WorkspaceData> decode_state(std::string_view text) {
  try {
    json doc = json::parse(text);
    // Only format 1 is accepted, and any other number gives nullopt.
    if (doc.at("format").get<int>() != 1) return std::nullopt;
    WorkspaceData data;
    doc.at("workspace_id").get_to(data.workspace_id);
    doc.at("items").get_to(data.items);
    for (const auto& [id, record] : doc.at("restores").items())
      data.restores.emplace(Uuid::parse(id).value(), record.get<RestoreRecord>());
    return data;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace workspace_sim
