/*
 * Builds history-transport sample JSON by plain string concatenation, with no escaping, so every
 * piece spliced in must already be valid JSON text. The builders nest: transport_version_json
 * feeds page_value_json, which embeds scope_json, and read_response_json and ok_json wrap such
 * values. review_json, receipt_json and restore_response_json stand beside them. All samples share
 * kWorkspaceId, kMountLifetime, kRecordId and version_id, so parts built by different functions
 * agree on their identifiers.
 */
#pragma once

#include <string>
#include <string_view>

#include "collab_types/sample_documents.h"

// Documents of the history transport as the workspace filesystem writes them, for the record
// tests of this library and the transport tests of the program.
namespace collab_types::testing {

inline constexpr std::string_view kWorkspaceId = "11111111-2222-4333-8444-555555555555";
inline constexpr std::string_view kMountLifetime = "66666666-7777-4888-8999-aaaaaaaaaaaa";

inline std::string json_quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// n picks the version id and offsets the timestamp (n = 3 gives 1700000000003). Through a uint8_t
// cast it also sets the content_hash argument, so n and n + 256 share a content hash. Every other
// field is the same for all n.
inline std::string transport_version_json(int n) {
  return R"({"id":")" + version_id(n) + R"(","record_id":")" + std::string(kRecordId) +
         R"(","parents":[],"actor":{"person":)" + bytes32_json(1) + R"(,"device":)" +
         bytes32_json(2) + R"(},"timestamp_ms":)" + std::to_string(1700000000000 + n) +
         R"(,"content_hash":)" + bytes32_json(static_cast<std::uint8_t>(n)) +
         R"(,"metadata_hash":)" + bytes32_json(9) + R"(,"provenance":"Edit"})";
}

inline std::string scope_json() {
  return R"({"workspace_id":")" + std::string(kWorkspaceId) + R"(","mount_lifetime":")" +
         std::string(kMountLifetime) + R"(","record_id":")" + std::string(kRecordId) +
         R"(","frontier":[")" + version_id(3) + R"("]})";
}

/// A page with versions 3, 2, 1 (newest first); `next_after` is a JSON value.
inline std::string page_value_json(std::string_view next_after = "null",
                                   std::string_view extra = "") {
  // The scope's frontier, the heads and current_revision all name version 3, the newest of the
  // three versions listed. extra is inserted just before the closing brace with nothing in
  // between, so it must start with its own comma, as in ",\"x\":1".
  return R"({"kind":"Page","scope":)" + scope_json() + R"(,"versions":[)" +
         transport_version_json(3) + "," + transport_version_json(2) + "," +
         transport_version_json(1) + R"(],"total_versions":3,"heads":[")" + version_id(3) +
         R"("],"current_revision":3,"next_after":)" + std::string(next_after) + std::string(extra) +
         "}";
}

// result is spliced in raw, so a caller nests other builders, as in
// read_response_json(ok_json(page_value_json())). schema lets a sample carry a schema_version
// other than 1.
inline std::string read_response_json(std::string_view result, int schema = 1) {
  return R"({"schema_version":)" + std::to_string(schema) + R"(,"result":)" + std::string(result) +
         "}";
}

inline std::string ok_json(std::string_view value) {
  return R"({"Ok":)" + std::string(value) + "}";
}

inline std::string review_json(std::string_view record_id = kRecordId, int schema = 1) {
  return R"({"schema_version":)" + std::to_string(schema) + R"(,"workspace_id":")" +
         std::string(kWorkspaceId) + R"(","mount_lifetime":")" + std::string(kMountLifetime) +
         R"(","record_id":")" + std::string(record_id) + R"(","frontier":[")" + version_id(3) +
         R"("]})";
}

// Restoring version 1 takes the record from revision 3 to restored_revision 4, and the prior
// reference repeats revision 3.
inline std::string receipt_json() {
  return R"({"schema_version":1,"intent_id":")" + version_id(700) + R"(","workspace_id":")" +
         std::string(kWorkspaceId) + R"(","mount_lifetime":")" + std::string(kMountLifetime) +
         R"(","record_id":")" + std::string(kRecordId) + R"(","selected_version":")" +
         version_id(1) + R"(","prior_revision":3,"prior_reference":{"observed_revision":3,)" +
         R"("legacy_content_representative":)" + bytes32_json(3) +
         R"(},"restored_revision":4,"compensates":null})";
}

inline std::string restore_response_json(std::string_view outcome, int schema = 1) {
  return R"({"schema_version":)" + std::to_string(schema) + R"(,"outcome":)" +
         std::string(outcome) + "}";
}

}  // namespace collab_types::testing
