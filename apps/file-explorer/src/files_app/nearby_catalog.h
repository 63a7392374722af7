#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collab_types/uuid.h"
#include "runtime_collab/nearby.h"
#include "vask_actions/resource.h"

/// What nearby send adds to the semantic catalog: a resource per transfer the runtime reports
/// that can be acted on (accepted or declined, retried, cancelled), and on an entry fetched by
/// lookup, sending it to each device that is online. Ids travel in payloads as hyphenated
/// lower-case UUID text.
namespace files::app {

/// The 32 lower-case hex digits that name a transfer ("transfer") or a destination
/// ("destination") in resource ids and action names.
std::string nearby_locator(std::string_view word, const collab_types::Uuid& id);
std::string nearby_transfer_resource_id(const collab_types::Uuid& transfer);

/// One "files.nearby-transfer" resource per transfer that offers at least one action.
std::vector<vask_actions::Resource> nearby_transfer_resources(
    const runtime_collab::NearbyStatus& status);
/// "send-nearby-" + the device's first six bytes in hex, for each online device.
std::vector<vask_actions::ActionSpec> nearby_send_actions(
    std::string_view entry_id, const std::vector<runtime_collab::NearbyDevice>& devices);

}  // namespace files::app
