#include "files_app/nearby_catalog.h"

#include "files_app/action_catalog.h"
#include "files_app/action_table.h"
#include "i18n/i18n.h"
#include "nearby_send/nearby_send_client.h"

namespace files::app {

namespace va = vask_actions;
namespace rc = runtime_collab;

namespace {

va::ActionSpec row_action(UserAction action, std::string name, std::string title,
                          va::Payload payload) {
  const ActionRow& row = row_of(action);
  return va::ActionSpec(std::move(name), std::move(title), row.kind, "files.nearby-decide",
                        std::move(payload));
}

/// The payload of a decision: accept with its destination and whether to keep it, or decline.
va::Payload decision_payload(const rc::NearbyTransferStatus& t,
                             const rc::NearbyDestination* destination) {
  const std::string transfer = t.transfer_id.to_string();
  // Ids are hex digits and hyphens, so the text needs no escaping.
  auto parsed = destination == nullptr
                    ? va::Payload::parse(R"(["decline",")" + transfer + "\"]")
                    : va::Payload::parse(R"(["accept",")" + transfer + "\",\"" +
                                         destination->id.to_string() + "\",false]");
  return parsed ? std::move(*parsed) : va::Payload::null();
}

void add_decision_actions(const rc::NearbyTransferStatus& t, va::Resource& resource) {
  const ActionRow& accept = row_of(UserAction::AcceptNearby);
  for (const rc::NearbyDestination& d : t.approved_destinations) {
    resource.with_action(row_action(
        UserAction::AcceptNearby, std::string(accept.name) + nearby_locator("destination", d.id),
        i18n::t_args(accept.title, {{"destination", d.label}}), decision_payload(t, &d)));
  }
  const ActionRow& decline = row_of(UserAction::DeclineNearby);
  resource.with_action(row_action(UserAction::DeclineNearby, std::string(decline.name),
                                  action_title(decline), decision_payload(t, nullptr)));
}

/// Retry or cancel, whose payload is the transfer id alone.
va::ActionSpec transfer_action(UserAction action, const char* target,
                               const rc::NearbyTransferStatus& t) {
  const ActionRow& row = row_of(action);
  return va::ActionSpec(std::string(row.name), action_title(row), row.kind, target,
                        va::Payload::string(t.transfer_id.to_string()));
}

}  // namespace

std::string nearby_locator(std::string_view word, const collab_types::Uuid& id) {
  // The domain text and its NUL are 39 bytes; a zero byte ends the word.
  static constexpr std::string_view kDomain("so.vask.files.nearby-action-locator.v1\0", 39);
  const std::string_view bytes(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
  return digest_hex16({kDomain, word, std::string_view("\0", 1), bytes});
}

std::string nearby_transfer_resource_id(const collab_types::Uuid& transfer) {
  return "nearby-transfer:" + nearby_locator("transfer", transfer);
}

std::vector<va::Resource> nearby_transfer_resources(const rc::NearbyStatus& status) {
  std::vector<va::Resource> out;
  for (const rc::NearbyTransferStatus& t : status.transfers) {
    va::Resource resource(nearby_transfer_resource_id(t.transfer_id), "files.nearby-transfer",
                          t.item_name);
    if (nearby::awaits_decision(t)) add_decision_actions(t, resource);
    if (nearby::retryable(t))
      resource.with_action(transfer_action(UserAction::RetryNearby, "files.nearby-retry", t));
    if (nearby::cancellable(t))
      resource.with_action(transfer_action(UserAction::CancelNearby, "files.nearby-cancel", t));
    if (!resource.actions.empty()) out.push_back(std::move(resource));
  }
  return out;
}

std::vector<va::ActionSpec> nearby_send_actions(std::string_view entry_id,
                                                const std::vector<rc::NearbyDevice>& devices) {
  const ActionRow& row = row_of(UserAction::SendNearbyTo);
  std::vector<va::ActionSpec> out;
  for (const rc::NearbyDevice& device : devices) {
    if (!device.online) continue;
    // The name carries the device's fingerprint: the hex of its first six bytes.
    std::string name = std::string(row.name) + device.id.to_simple_string().substr(0, 12);
    out.push_back(va::ActionSpec(
                      std::move(name), i18n::t_args(row.title, {{"device", device.name}}), row.kind,
                      "files.nearby-send", va::Payload::strings({entry_id, device.id.to_string()}))
                      .execution(va::Execution::Worker)
                      .returns(va::ResultShape::Nothing));
  }
  return out;
}

}  // namespace files::app
