/*
 * Turns the runtime's nearby status into catalog actions: for an entry, one send action per online
 * device; for each transfer, its accept, decline, retry and cancel actions, all listed on one
 * resource per transfer. Names and resource ids come from nearby_locator, a digest of a domain
 * text, a word and the id's raw bytes, so the same id yields the same name every time. Payloads
 * are JSON arrays or plain strings that nearby_dispatch reads back.
 */
#include "files_app/nearby_catalog.h"

#include "files_app/action_catalog.h"
#include "i18n/i18n.h"
#include "nearby_send/nearby_send_client.h"

namespace files::app {

namespace va = vask_actions;
namespace rc = runtime_collab;
using A = UserAction;

namespace {

/// The payload of a decision: accept with its destination and whether to keep it, or decline.
va::Payload decision_payload(const rc::NearbyTransferStatus& t,
                             const rc::NearbyDestination* destination, bool remember) {
  // The accept payload is ["accept", transfer, destination, remember] and the decline one
  // ["decline", transfer], with both ids written as their hyphenated text.
  const std::string transfer = t.transfer_id.to_string();
  // Ids are hex digits and hyphens, so the text needs no escaping.
  auto parsed = destination == nullptr ? va::Payload::parse(R"(["decline",")" + transfer + "\"]")
                                       : va::Payload::parse(R"(["accept",")" + transfer + "\",\"" +
                                                            destination->id.to_string() + "\"," +
                                                            (remember ? "true" : "false") + "]");
  // If the text fails to parse, the action carries a null payload instead of dropping out of the
  // list.
  return parsed ? std::move(*parsed) : va::Payload::null();
}

/// The resource a transfer's actions are listed on.
ThingResource transfer_resource(const rc::NearbyTransferStatus& t) {
  return {nearby_transfer_resource_id(t.transfer_id), "files.nearby-transfer", t.item_name};
}

/// Saving into `d`, once or kept for the session (which only the menus offer).
ThingAction accept(const rc::NearbyTransferStatus& t, const rc::NearbyDestination& d,
                   bool remember) {
  const UserAction action = remember ? A::AcceptNearbyRemember : A::AcceptNearby;
  const ActionRow& row = row_of(action);
  // The kept-for-session variant gets an empty title and name, so only its menu label carries it.
  return {.action = action,
          .label = i18n::t_args(row.menu_label, {{"destination", d.label}}),
          .title = remember ? "" : i18n::t_args(row.title, {{"destination", d.label}}),
          .name = remember ? "" : std::string(row.name) + nearby_locator("destination", d.id),
          .target = {.nearby = t.transfer_id, .destination = d.folder},
          .payload = decision_payload(t, &d, remember),
          .resource = transfer_resource(t)};
}

/// Retrying or cancelling, whose payload is the transfer id alone.
ThingAction transfer_action(UserAction action, const rc::NearbyTransferStatus& t) {
  const ActionRow& row = row_of(action);
  return {.action = action,
          .title = action_title(row),
          .name = std::string(row.name),
          .target = {.nearby = t.transfer_id},
          .payload = va::Payload::string(t.transfer_id.to_string()),
          .resource = transfer_resource(t)};
}

}  // namespace

// Hashing the raw bytes rather than the printed text keeps the name independent of how the id is
// formatted, and the word keeps a transfer and a destination with equal bytes from sharing a name.
std::string nearby_locator(std::string_view word, const collab_types::Uuid& id) {
  // The domain text and its NUL are 39 bytes; a zero byte ends the word.
  static constexpr std::string_view kDomain("so.vask.files.nearby-action-locator.v1\0", 39);
  const std::string_view bytes(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size());
  return digest_hex16({kDomain, word, std::string_view("\0", 1), bytes});
}

std::string nearby_transfer_resource_id(const collab_types::Uuid& transfer) {
  return "nearby-transfer:" + nearby_locator("transfer", transfer);
}

std::vector<ThingAction> nearby_decision_actions(const rc::NearbyTransferStatus& t) {
  std::vector<ThingAction> out;
  // Each approved destination gives two entries in a row, once and then kept, so two destinations
  // yield four accepts before the single decline.
  for (const rc::NearbyDestination& d : t.approved_destinations) {
    out.push_back(accept(t, d, false));
    out.push_back(accept(t, d, true));
  }
  const ActionRow& decline = row_of(A::DeclineNearby);
  // Decline is appended last whatever the destinations, even when none is approved, and is marked
  // as opening its own section.
  out.push_back({.action = A::DeclineNearby,
                 .label = i18n::t(decline.menu_label),
                 .title = action_title(decline),
                 .name = std::string(decline.name),
                 .section = true,
                 .target = {.nearby = t.transfer_id},
                 .payload = decision_payload(t, nullptr, false),
                 .resource = transfer_resource(t)});
  return out;
}

std::vector<ThingAction> nearby_transfer_actions(const Facts& facts, const model::FileEntry*) {
  std::vector<ThingAction> out;
  // Per transfer the order is its decisions (only while it awaits one), then retry, then cancel;
  // the entry argument is not read.
  for (const rc::NearbyTransferStatus& t : facts.nearby.transfers) {
    if (nearby::awaits_decision(t)) {
      for (ThingAction& decision : nearby_decision_actions(t))
        out.push_back(std::move(decision));
    }
    if (nearby::retryable(t)) out.push_back(transfer_action(A::RetryNearby, t));
    if (nearby::cancellable(t)) out.push_back(transfer_action(A::CancelNearby, t));
  }
  return out;
}

std::vector<ThingAction> nearby_device_actions(const Facts& facts, const model::FileEntry* entry) {
  std::vector<ThingAction> out;
  // With no entry there is nothing to send, so no device is offered.
  if (entry == nullptr) return out;
  const ActionRow& row = row_of(A::SendNearbyTo);
  const std::string entry_id = entry_resource_id(*entry);
  for (const rc::NearbyDevice& device : facts.nearby.devices) {
    // Offline devices are left out here, and since the dispatcher rebuilds this list, a send to
    // one of them is refused.
    if (!device.online) continue;
    // The name carries the device's fingerprint: the hex of its first six bytes.
    out.push_back({.action = A::SendNearbyTo,
                   .label = i18n::t_args(row.menu_label, {{"device", device.name}}),
                   .title = i18n::t_args(row.title, {{"device", device.name}}),
                   .name = std::string(row.name) + device.id.to_simple_string().substr(0, 12),
                   .target = {.entry = entry->path, .nearby = device.id},
                   .payload = va::Payload::strings({entry_id, device.id.to_string()})});
  }
  return out;
}

std::vector<va::Resource> nearby_transfer_resources(const rc::NearbyStatus& status) {
  // Only the nearby status is filled in; every other field of these facts stays default, so the
  // resources depend on this status alone.
  Facts facts;
  facts.nearby = status;
  return thing_resources(Things::NearbyTransfers, facts);
}

}  // namespace files::app
