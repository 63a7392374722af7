#pragma once

#include <string_view>

#include "files_app/outcome.h"
#include "runtime_collab/nearby.h"
#include "views/sheet_view/sheet.h"

/// What nearby send shows: an incoming offer waiting for a decision (its notice and its sheet),
/// and a transfer that failed.
namespace files::app {

/// "Nearby Send from <device>", "Receive <name>?", what accepting means, the destinations and
/// the size. Only an offer with somewhere to save it has the button that chooses a destination
/// (or declines).
Sheet nearby_offer_sheet(const runtime_collab::NearbyTransferStatus& transfer,
                         std::string_view device);
/// The notice of an incoming offer: who offers what, with Accept (which opens the offer's sheet
/// to choose where it goes; Show when there is nowhere to save it) and Decline.
Outcome nearby_offer_notice(const runtime_collab::NearbyTransferStatus& transfer,
                            std::string_view device);
/// "Nearby Send failed" with the device; retrying is offered (and explained) only for a
/// transfer the runtime can resume.
Sheet nearby_failure_sheet(const runtime_collab::NearbyTransferStatus& transfer,
                           std::string_view device);

}  // namespace files::app
