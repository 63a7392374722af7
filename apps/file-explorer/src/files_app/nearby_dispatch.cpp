#include <nlohmann/json.hpp>

#include "files_app/action_dispatch.h"
#include "nearby_send/nearby_send_client.h"

// The dispatcher's checks of the nearby actions, against the runtime's last status as the
// catalog listed it.

namespace files::app::dispatch {

namespace {

using nlohmann::json;
namespace rc = runtime_collab;
using collab_types::Uuid;

constexpr std::string_view kTransferGone = "nearby transfer is no longer available";

const rc::NearbyTransferStatus* transfer_named(const Facts& facts, std::string_view text) {
  auto id = Uuid::parse(text);
  if (!id) return nullptr;
  for (const auto& t : facts.nearby.transfers) {
    if (t.transfer_id == *id) return &t;
  }
  return nullptr;
}

Decision send(const json& payload, const Facts& facts) {
  const auto words = payload.get<std::vector<std::string>>();
  auto entry = words.empty() ? std::nullopt : find_entry(facts.entries, words[0]);
  if (!entry) return Refused{std::string(kEntryNotVisible)};
  auto device = words.size() < 2 ? std::nullopt : Uuid::parse(words[1]);
  for (const auto& d : facts.nearby.devices) {
    if (device && d.id == *device && d.online) return NearbySend{*entry, *device};
  }
  return Refused{"nearby device is no longer available"};
}

Decision decide(const json& payload, const Facts& facts) {
  const auto word = payload.at(0).get<std::string>();
  if (word != "accept" && word != "decline") return NotHandled{};
  const rc::NearbyTransferStatus* t = transfer_named(facts, payload.at(1).get<std::string>());
  if (t == nullptr) return Refused{std::string(kTransferGone)};
  if (!nearby::awaits_decision(*t))
    return Refused{"nearby transfer no longer awaits a receiver decision"};
  if (word == "decline") return NearbyDecide{t->transfer_id, false, {}, false};
  const auto destination = Uuid::parse(payload.at(2).get<std::string>());
  const bool remember = payload.at(3).get<bool>();
  for (const auto& d : t->approved_destinations) {
    if (destination && d.id == *destination)
      return NearbyDecide{t->transfer_id, true, d.folder, remember};
  }
  return Refused{"nearby destination is no longer available"};
}

Decision retry_or_cancel(bool retry, const json& payload, const Facts& facts) {
  const rc::NearbyTransferStatus* t = transfer_named(facts, payload.get<std::string>());
  if (t == nullptr) return Refused{std::string(kTransferGone)};
  if (retry) {
    if (!nearby::retryable(*t)) return Refused{"nearby transfer is not retryable"};
    return NearbyRetry{t->transfer_id};
  }
  if (!nearby::cancellable(*t)) return Refused{"nearby transfer is not cancellable"};
  return NearbyCancel{t->transfer_id};
}

}  // namespace

Decision accept_nearby(const vask_actions::ActionRequest& request, const Facts& facts) {
  if (request.kind != OperationKind::Effect) return NotHandled{};
  const std::string& id = request.action_id;
  // A payload of another shape fails with the JSON reader's own text.
  try {
    const json payload = json::parse(request.payload);
    if (id == "files.nearby-send") return send(payload, facts);
    if (id == "files.nearby-decide") return decide(payload, facts);
    if (id == "files.nearby-retry") return retry_or_cancel(true, payload, facts);
    if (id == "files.nearby-cancel") return retry_or_cancel(false, payload, facts);
  } catch (const json::exception& error) {
    return Refused{error.what()};
  }
  return NotHandled{};
}

}  // namespace files::app::dispatch
