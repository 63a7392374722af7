#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "collab_types/uuid.h"
#include "files_app/action_table.h"
#include "runtime_collab/nearby.h"
#include "vask_actions/resource.h"

/// The providers of nearby send: on an entry, sending it to each device that is online (the
/// chooser's entries, and the actions of an entry fetched by lookup); and per transfer the
/// runtime reports, what can be done with it (saved into a destination or declined, retried,
/// cancelled), which the catalog lists as a resource per transfer. Ids travel in payloads as
/// hyphenated lower-case UUID text.
namespace files::app {

/// The 32 lower-case hex digits that name a transfer ("transfer") or a destination
/// ("destination") in resource ids and action names.
std::string nearby_locator(std::string_view word, const collab_types::Uuid& id);
std::string nearby_transfer_resource_id(const collab_types::Uuid& transfer);

/// "Send to <device>" for each online device of the facts, sending `entry`: the catalog's
/// "send-nearby-" + the device's first six bytes in hex, "files.nearby-send" with [entry id,
/// device id].
std::vector<ThingAction> nearby_device_actions(const Facts& facts, const model::FileEntry* entry);
/// What each transfer of the facts offers, transfer by transfer.
std::vector<ThingAction> nearby_transfer_actions(const Facts& facts, const model::FileEntry*);
/// An offer's decisions: each approved destination, once for this transfer and once kept for
/// the session, then declining it.
std::vector<ThingAction> nearby_decision_actions(const runtime_collab::NearbyTransferStatus& t);

/// One "files.nearby-transfer" resource per transfer that offers at least one action.
std::vector<vask_actions::Resource> nearby_transfer_resources(
    const runtime_collab::NearbyStatus& status);

}  // namespace files::app
