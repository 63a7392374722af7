/*
 * Writes a resolve-conflict control message as fixed JSON text with schema 1; the ids are UUID
 * text and the strategy comes from a fixed name table.
 */
#include "collab_types/history_control.h"

namespace collab_types {

std::string encode_history_control(const HistoryControlV1& control) {
  return R"({"schema_version":1,"operation":{"operation":"resolve_conflict","conflict_id":")" +
         control.conflict_id.to_string() + R"(","strategy":")" +
         std::string(to_json_name(control.strategy)) + R"(","version_id":")" +
         control.version_id.to_string() + R"("}})";
}

}  // namespace collab_types
