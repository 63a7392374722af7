#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

#include <collab_types/file_properties.h>

#include "item_state.h"

/// JSON forms shared by the published documents: keys as arrays of 32 integers, versions and
/// conflicts in the form the program's readers take.
namespace workspace_sim::json_forms {

using Json = nlohmann::ordered_json;

/// Bytes as an array of integers from 0 to 255.
template <std::size_t N>
Json bytes(const std::array<std::uint8_t, N>& bytes) {
  Json out = Json::array();
  for (std::uint8_t b : bytes)
    out.push_back(b);
  return out;
}

Json key(const collab_types::PublicKey& key);
Json actor(const HistoryActor& actor);
Json provenance(const collab_types::FileProvenance& provenance);
Json version(const Version& version, const Uuid& record_id);
Json conflict(const collab_types::FileConflictV1& conflict);
Json properties(const collab_types::FilePropertiesV1& properties);

}  // namespace workspace_sim::json_forms
