/*
 * Checks nearby action requests against the last nearby status before they take effect. Each
 * public reader parses the payload as JSON and hands it to a checker: a send is accepted only if
 * nearby_device_actions still offers that device for that entry, and a decision, retry or cancel
 * only if the transfer is still listed and its state allows it. Any JSON error, including a
 * missing element or a wrong type, becomes a refusal carrying the JSON reader's message.
 */
#include <nlohmann/json.hpp>

#include "files_app/action_dispatch.h"
#include "files_app/nearby_catalog.h"
#include "nearby_send/nearby_send_client.h"

// The dispatcher's readers of the nearby actions, against the runtime's last status as the
// catalog listed it: a device to send to is one the provider offers, a transfer's decision one
// its state still allows.

namespace files::app::dispatch {

namespace {

using nlohmann::json;
namespace rc = runtime_collab;
using collab_types::Uuid;

constexpr std::string_view kTransferGone = "nearby transfer is no longer available";

const rc::NearbyTransferStatus* transfer_named(const Facts& facts, std::string_view text) {
  // Text that is not a UUID matches no transfer, so it is reported like a transfer that has gone.
  auto id = Uuid::parse(text);
  if (!id) return nullptr;
  for (const auto& t : facts.nearby.transfers) {
    if (t.transfer_id == *id) return &t;
  }
  return nullptr;
}

/// The payload as JSON; a payload of another shape fails with the JSON reader's own text.
template <class Read>
Answer read_json(const vask_actions::ActionRequest& request, Read read) {
  try {
    return read(json::parse(request.payload));
  } catch (const json::exception& error) {
    return Refused{error.what()};
  }
}

Answer send(const json& payload, const Facts& facts) {
  // A payload that is not an array of strings throws here, and read_json turns that into a
  // refusal.
  const auto words = payload.get<std::vector<std::string>>();
  auto entry = words.empty() ? std::nullopt : find_entry(facts.entries, words[0]);
  if (!entry) return Refused{std::string(kEntryNotVisible)};
  auto device = words.size() < 2 ? std::nullopt : Uuid::parse(words[1]);
  // Rebuilding the device actions for this entry is what limits sends to online devices; an
  // unparsable device id matches none of them.
  for (const ThingAction& thing : nearby_device_actions(facts, &facts.entries[*entry])) {
    if (device && thing.target.nearby == *device)
      return Accepted{thing.action, thing.target, *entry};
  }
  return Refused{"nearby device is no longer available"};
}

Answer decide(const json& payload, const Facts& facts) {
  const auto word = payload.at(0).get<std::string>();
  // Any other first word is returned as NotHandled rather than refused.
  if (word != "accept" && word != "decline") return NotHandled{};
  const rc::NearbyTransferStatus* t = transfer_named(facts, payload.at(1).get<std::string>());
  if (t == nullptr) return Refused{std::string(kTransferGone)};
  // Decline is checked against the same waiting state as accept, so a transfer that has moved on
  // can no longer be declined either.
  if (!nearby::awaits_decision(*t))
    return Refused{"nearby transfer no longer awaits a receiver decision"};
  if (word == "decline") return Accepted{UserAction::DeclineNearby, {.nearby = t->transfer_id}};
  // Elements 2 and 3 exist only in accept payloads; a shorter array throws and is refused through
  // read_json.
  const auto destination = Uuid::parse(payload.at(2).get<std::string>());
  const bool remember = payload.at(3).get<bool>();
  // The destination must still be one the transfer approves, and the folder accepted comes from
  // the status, never from the request.
  for (const auto& d : t->approved_destinations) {
    if (destination && d.id == *destination)
      return Accepted{remember ? UserAction::AcceptNearbyRemember : UserAction::AcceptNearby,
                      {.nearby = t->transfer_id, .destination = d.folder}};
  }
  return Refused{"nearby destination is no longer available"};
}

Answer retry_or_cancel(bool retry, const json& payload, const Facts& facts) {
  // Retry and cancel payloads are the bare transfer id string, not an array.
  const rc::NearbyTransferStatus* t = transfer_named(facts, payload.get<std::string>());
  if (t == nullptr) return Refused{std::string(kTransferGone)};
  if (retry) {
    if (!nearby::retryable(*t)) return Refused{"nearby transfer is not retryable"};
    return Accepted{UserAction::RetryNearby, {.nearby = t->transfer_id}};
  }
  if (!nearby::cancellable(*t)) return Refused{"nearby transfer is not cancellable"};
  return Accepted{UserAction::CancelNearby, {.nearby = t->transfer_id}};
}

}  // namespace

Answer nearby_send(const vask_actions::ActionRequest& request, const Facts& facts) {
  return read_json(request, [&](const json& payload) { return send(payload, facts); });
}

Answer nearby_decide(const vask_actions::ActionRequest& request, const Facts& facts) {
  return read_json(request, [&](const json& payload) { return decide(payload, facts); });
}

Answer nearby_retry(const vask_actions::ActionRequest& request, const Facts& facts) {
  return read_json(request,
                   [&](const json& payload) { return retry_or_cancel(true, payload, facts); });
}

Answer nearby_cancel(const vask_actions::ActionRequest& request, const Facts& facts) {
  return read_json(request,
                   [&](const json& payload) { return retry_or_cancel(false, payload, facts); });
}

}  // namespace files::app::dispatch
