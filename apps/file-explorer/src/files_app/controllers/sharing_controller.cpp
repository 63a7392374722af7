/*
 * Runs the sharing commands for the primary entry through one background slot. Each command
 * handler first passes `check`, then `start` records the item, launches a share job on the worker
 * and returns a progress notice. `poll`, called until a result arrives, frees the slot and turns
 * the response into a notice. On success it also re-reads the entry's share into the state and
 * rebuilds the sharing sheet if that item's sheet is open. A `CopyShareLink` may also register an
 * action request, which `complete_action` finishes once the job's result is taken.
 */
#include "files_app/controllers/sharing_controller.h"

#include "files_app/sharing_sheet.h"
#include "i18n/i18n.h"
#include "model/collab_state.h"
#include "sharing/share_control.h"
#include "sys/overloaded.h"
#include "vask_ui/clipboard.h"

namespace files::app {

namespace va = vask_actions;
using collab_messages::ShareResponse;

// Delegates to `sharing::read_share_control` with the configured workspace roots. An empty result
// makes `check` refuse every change and makes `offers_for` offer nothing.
std::optional<std::filesystem::path> SharingController::share_control(
    const std::filesystem::path& item) const {
  return sharing::read_share_control(roots_, item);
}

// The tests run in a fixed order: busy slot, then entry, then socket and record. So a busy slot is
// reported even when nothing is selected; for example, a Link while busy gives
// "files-share-link-pending".
std::expected<SharingController::Target, Outcome> SharingController::check(Change change) const {
  if (busy()) {
    return std::unexpected(Outcome::failed(i18n::t(
        change == Change::Link ? "files-share-link-pending" : "files-share-change-pending")));
  }
  const model::FileEntry* entry = state_.primary_entry();
  if (entry == nullptr) {
    return std::unexpected(
        Outcome::failed(i18n::t(change == Change::Revoke ? "files-select-shared-file"
                                                         : "files-select-collaborative-file")));
  }
  auto socket = share_control(entry->path);
  // A revoke needs only the socket; sharing and one-use links also need the entry's record id.
  const bool needs_record = change != Change::Revoke;
  if (!socket || (needs_record && !entry->record_id)) {
    return std::unexpected(Outcome::failed(i18n::t("files-sharing-unavailable")));
  }
  // A revoke may get here without a record id; the target then carries a default-constructed Uuid.
  return Target{entry->path, std::move(*socket),
                entry->record_id ? *entry->record_id : collab_types::Uuid{}};
}

Outcome SharingController::start(const Target& target, sharing::ShareAsk ask,
                                 std::string progress) {
  // The item is remembered here rather than read again later. That way `poll` refreshes the entry
  // the change was for, even if the selection moved meanwhile.
  slot_item_ = target.item;
  // The init-capture builds the `ShareJob` from copies of the target's fields and the time limit,
  // so the worker reads none of the controller's members.
  jobs_.start([job = sharing::ShareJob{target.socket, target.record_id, std::move(ask),
                                       time_limit_}] { return sharing::run_share_job(job); });
  return Outcome::said(std::move(progress));
}

Outcome SharingController::handle(const command::ShareWith& c) {
  auto target = check(Change::Share);
  if (!target) return std::move(target.error());
  // Ready-made options take precedence: `c.person` is not looked up at all then.
  if (c.options) {
    return start(*target, sharing::ComposedShare{*c.options}, i18n::t("files-share-creating"));
  }
  const identity::KnownPerson* person = identity::find_person(people_.directory(), c.person);
  // A person missing from the directory, or one with no devices, has no keys to share with. No job
  // starts, and the slot stays free.
  if (person == nullptr || person->devices.empty()) {
    return Outcome::failed(i18n::t("files-share-recipient-unreachable"));
  }
  return start(*target, sharing::PersonShare{c.person, identity::device_keys(*person)},
               i18n::t_args("files-share-with-progress", {{"person", person->display_name}}));
}

Outcome SharingController::handle(const command::CopyShareLink& c) {
  auto target = check(Change::Link);
  if (!target) return std::move(target.error());
  Outcome outcome = start(*target, sharing::ComposedShare{sharing::one_time_link_options()},
                          i18n::t("files-creating-one-use-link"));
  if (c.action_handle) {
    const va::RequestHandle handle{*c.action_handle};
    // The request is remembered only if `actions_` accepts the handle; otherwise no completion is
    // ever sent for it.
    if (actions_.begin(handle)) waiting_action_ = handle;
  }
  return outcome;
}

Outcome SharingController::handle(const command::RevokeGrant& c) {
  auto target = check(Change::Revoke);
  if (!target) return std::move(target.error());
  return start(*target, sharing::Revoke{c.grant_id}, i18n::t("files-revoking-access"));
}

SharingOffers SharingController::offers_for(const model::FileEntry& entry) const {
  // What the sheet offers passes the checks its commands make.
  const bool available = share_control(entry.path).has_value();
  // An available folder, or an entry without a record id, is offered revoke but not share.
  return {.share = available && !entry.is_dir && entry.record_id.has_value(), .revoke = available};
}

Outcome SharingController::handle(const command::ShowSharing&) {
  const model::FileEntry* entry = state_.primary_entry();
  if (entry == nullptr) return Outcome::none();
  auto sheet = sharing_sheet(*entry, people_.directory(), offers_for(*entry));
  if (!sheet) return Outcome::none();
  return Outcome::show(std::move(*sheet));
}

std::string SharingController::notice_of(const ShareResponse& response) const {
  return std::visit(
      sys::Overloaded{
          [&](const collab_messages::ShareCreated& created) {
            // Any delivery state other than Delivered is announced as pending.
            const bool delivered = created.delivery == collab_messages::DeliveryState::Delivered;
            return i18n::t_args(
                delivered ? "files-share-created-delivered" : "files-share-created-pending",
                {{"person",
                  identity::display_name_or_fingerprint(people_.directory(), created.recipient)}});
          },
          [](const collab_messages::ShareLink& link) {
            // The notice must not claim a copy that did not happen.
            auto copied = vask_ui::text_selection::clipboard_copy(link.link);
            // A failed copy makes the clipboard's own error text the notice.
            return copied ? i18n::t("files-link-copied") : copied.error();
          },
          [](const collab_messages::GrantRevoked& revoked) {
            return i18n::t(revoked.was_active ? "files-access-revoked" : "files-share-inactive");
          },
          [](const collab_messages::ShareRefused& refused) {
            return i18n::t_args("files-share-refused",
                                {{"code", std::string(refusal_code_text(refused.code))}});
          },
      },
      response);
}

std::optional<Outcome> SharingController::poll() {
  const std::optional<Sheet>& shown = window_.sheet();
  auto result = jobs_.take();
  // No result yet: nullopt, and the slot stays occupied.
  if (!result) return std::nullopt;
  // The slot is free again whatever the result says.
  const std::optional<std::filesystem::path> item = std::exchange(slot_item_, std::nullopt);
  // A failed job's error text becomes the notice as it stands.
  Outcome outcome = Outcome::said(result->has_value() ? notice_of(**result) : result->error());
  // Only a success refreshes the entry; a failure leaves its listed share untouched.
  if (result->has_value() && item) {
    refresh_share(*item);
    // The sharing sheet of the item, when it is open, lists the new grants at once.
    const auto index = state_.index_of(*item);
    // The item must still be listed: once a reload has dropped it, `index_of` yields none and the
    // shown sheet is left as it is.
    if (shown && shown->item == item && index) {
      const model::FileEntry& entry = state_.entries()[*index];
      outcome.sheet = sharing_sheet(entry, people_.directory(), offers_for(entry));
    }
  }
  // This runs for success and failure alike, after the outcome is built.
  complete_action(*result);
  return outcome;
}

void SharingController::refresh_share(const std::filesystem::path& item) {
  auto share = model::read_share(item);
  state_.patch_entry(item, [&](model::FileEntry& entry) { entry.share = std::move(share); });
}

void SharingController::complete_action(const sharing::ShareResult& result) {
  // Only a `CopyShareLink` with an accepted handle sets this. The handle is cleared before
  // `finish`, so each request is completed once.
  if (!waiting_action_) return;
  waiting_action_.reset();
  if (result) {
    actions_.finish(va::ActionCompleted{});
  } else {
    actions_.finish(va::ActionFailed{result.error(), "files.share_failed"});
  }
}

}  // namespace files::app
