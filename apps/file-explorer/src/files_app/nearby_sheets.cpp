/*
 * Builds the sheets and the notice shown for nearby transfers from a transfer's status and the
 * sending device's name, with all wording taken from i18n keys. The offer sheet and the failure
 * sheet each get a button only when the transfer can use it.
 */
#include "files_app/nearby_sheets.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "i18n/i18n.h"
#include "nearby_send/nearby_send_client.h"

namespace files::app {

Sheet nearby_offer_sheet(const runtime_collab::NearbyTransferStatus& transfer,
                         std::string_view device) {
  Sheet sheet;
  sheet.title = i18n::t_args("files-nearby-offer-title", {{"device", device}});
  sheet.summary = i18n::t_args("files-nearby-offer-summary", {{"name", transfer.item_name}});
  sheet.details.push_back(i18n::t("files-nearby-consent-detail"));
  const std::size_t count = transfer.approved_destinations.size();
  // With no approved destination the sheet says so and, further down, gets no accept button.
  sheet.details.push_back(
      count == 0 ? i18n::t("files-nearby-no-destinations")
                 : i18n::t_args("files-nearby-destination-count", {{"count", i18n::count(count)}}));
  // The size is passed as a signed 64-bit number.
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  // Clamping before the cast keeps a size above the signed maximum from turning negative: a size
  // of 2^63 bytes is shown as 2^63 - 1.
  const auto bytes = static_cast<std::int64_t>(std::min(transfer.size_bytes, kLargest));
  sheet.details.push_back(i18n::t_args("files-nearby-offer-size", {{"bytes", bytes}}));
  if (count > 0) sheet.action = NearbyAcceptAction{transfer.transfer_id};
  return sheet;
}

Outcome nearby_offer_notice(const runtime_collab::NearbyTransferStatus& transfer,
                            std::string_view device) {
  Outcome outcome = Outcome::said(i18n::t_args("files-nearby-offer-notice",
                                               {{"device", device}, {"name", transfer.item_name}}));
  const bool savable = !transfer.approved_destinations.empty();
  // Both labels run the same ShowNearbyOffer command; only the wording changes when there is
  // nowhere to save.
  outcome.notice_actions.push_back({i18n::t(savable ? "files-nearby-accept" : "files-nearby-show"),
                                    command::ShowNearbyOffer{transfer.transfer_id}});
  // Decline runs straight from the notice, without opening a sheet.
  outcome.notice_actions.push_back(
      {i18n::t("files-nearby-decline"), command::DeclineNearbyTransfer{transfer.transfer_id}});
  return outcome;
}

Sheet nearby_failure_sheet(const runtime_collab::NearbyTransferStatus& transfer,
                           std::string_view device) {
  Sheet sheet;
  sheet.title = i18n::t("files-nearby-failed-title");
  // The item name stands alone as the summary, untranslated.
  sheet.summary = transfer.item_name;
  sheet.details.push_back(i18n::t_args("files-nearby-failed-device", {{"device", device}}));
  // Promising a safe retry is only true of a transfer the runtime says it can resume.
  if (nearby::retryable(transfer)) {
    sheet.details.push_back(i18n::t("files-nearby-retry-detail"));
    sheet.action = NearbyRetryAction{transfer.transfer_id};
  }
  return sheet;
}

}  // namespace files::app
