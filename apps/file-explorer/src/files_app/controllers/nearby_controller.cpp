#include "files_app/controllers/nearby_controller.h"

#include <poll.h>

#include <algorithm>

#include "files_app/menus.h"
#include "files_app/nearby_sheets.h"
#include "i18n/i18n.h"
#include "vask_ui/clock.h"

namespace files::app {

namespace rc = runtime_collab;
namespace va = vask_actions;
using nearby::NearbyEvent;

namespace {

/// The code of a failed automation send.
constexpr std::string_view kFailedCode = "files.nearby_failed";
constexpr std::string_view kTransferGone = "nearby transfer is no longer available";
/// How long another notice keeps the status pill before an offer waiting for a decision comes
/// back to it: past the pill's hold and fade, so that notice is read first.
constexpr std::chrono::seconds kOfferReturns{3};

/// Requests are stamped with the toolkit's time, the time every frame's `sync` is given, so their
/// answer deadlines are measured on the clock that checks them.
TimePoint ui_now() {
  return vask_ui::ui_clock::now();
}

const rc::NearbyTransferStatus* find_transfer(const rc::NearbyStatus& status,
                                              const collab_types::Uuid& id) {
  for (const auto& t : status.transfers) {
    if (t.transfer_id == id) return &t;
  }
  return nullptr;
}

}  // namespace

NearbyController::NearbyController(WindowContext& window)
    : state_(window.state()),
      window_(window),
      actions_(window.completions()),
      unavailable_("the nearby runtime is not available") {
  const std::optional<int> runtime = window.config().nearby_runtime;
  if (!runtime) return;
  auto connection = nearby::NearbyConnection::on_duplicate_of(*runtime);
  if (connection) {
    connection_ = std::move(*connection);
  } else {
    unavailable_ = connection.error().text();
  }
}

bool NearbyController::send(TimePoint now) {
  if (!connection_ || broken_) return false;
  for (const rc::NearbyRequest& request : client_.take_outbox(now)) {
    if (auto queued = connection_->queue(request); !queued) broken_ = queued.error().text();
  }
  if (broken_) return false;
  // What the socket does not take now goes when the host reports it writable.
  if (auto sent = connection_->send_queued(); !sent) broken_ = sent.error().text();
  return !broken_;
}

Outcome NearbyController::handle(const command::SendNearby&) {
  const auto selected = state_.selected_paths();
  if (selected.size() != 1) return Outcome::said(i18n::t("files-nearby-select-one"));
  // Without a runtime there is no device to reach.
  if (!connection_) return Outcome::said(i18n::t("files-nearby-no-devices"));
  chooser_entry_ = selected.front();
  client_.request_devices();
  send(ui_now());
  return Outcome::said(i18n::t("files-nearby-loading-devices"));
}

Outcome NearbyController::handle(const command::SendNearbyTo& c) {
  if (!connection_) return Outcome::failed(nearby::refusal_text(unavailable_));
  client_.send_to(c.device, c.path.native());
  send(ui_now());
  return Outcome::said(i18n::t("files-nearby-queueing"));
}

std::expected<void, std::string> NearbyController::send_for_action(
    const std::filesystem::path& path, const collab_types::Uuid& device, va::RequestHandle handle) {
  if (!connection_) return std::unexpected(nearby::refusal_text(unavailable_));
  if (!actions_.begin(handle))
    return std::unexpected(std::string("another file operation is still running"));
  action_request_ = client_.next_request_id();
  client_.send_to(device, path.native());
  send(ui_now());
  state_.set_notice(i18n::t("files-nearby-queueing"));
  return {};
}

Outcome NearbyController::handle(const command::ShowNearbyOffer& c) {
  const rc::NearbyTransferStatus* t = find_transfer(client_.status(), c.transfer);
  if (t == nullptr || !nearby::awaits_decision(*t))
    return Outcome::failed(nearby::refusal_text(kTransferGone));
  window_.show_sheet(nearby_offer_sheet(*t, client_.device_name(t->peer_device)));
  offer_sheet_ = {c.transfer, window_.sheets_opened()};
  return Outcome::done();
}

Outcome NearbyController::handle(const command::ChooseNearbyDestination& c) {
  const rc::NearbyTransferStatus* t = find_transfer(client_.status(), c.transfer);
  if (t == nullptr || !nearby::awaits_decision(*t))
    return Outcome::failed(nearby::refusal_text(kTransferGone));
  window_.show_menu(build_destination_menu(*t), menu_position());
  return Outcome::done();
}

Outcome NearbyController::handle(const command::AcceptNearbyTransfer& c) {
  if (!connection_) return Outcome::failed(nearby::refusal_text(unavailable_));
  client_.decide(c.transfer, rc::NearbyDecision::Accept, c.destination.native(), c.remember);
  send(ui_now());
  decided(c.transfer);
  return Outcome::done();
}

Outcome NearbyController::handle(const command::DeclineNearbyTransfer& c) {
  if (!connection_) return Outcome::failed(nearby::refusal_text(unavailable_));
  client_.decide(c.transfer, rc::NearbyDecision::Decline, {}, false);
  send(ui_now());
  decided(c.transfer);
  return Outcome::done();
}

Outcome NearbyController::handle(const command::RetryNearbyTransfer& c) {
  if (!connection_) return Outcome::failed(nearby::refusal_text(unavailable_));
  client_.retry(c.transfer);
  send(ui_now());
  return Outcome::done();
}

Outcome NearbyController::handle(const command::CancelNearbyTransfer& c) {
  if (!connection_) return Outcome::failed(nearby::refusal_text(unavailable_));
  client_.cancel(c.transfer);
  send(ui_now());
  return Outcome::done();
}

std::optional<Outcome> NearbyController::sync(TimePoint now) {
  if (!connection_) return std::nullopt;
  if (broken_) return lost(*broken_);
  if (auto deadline = client_.answer_deadline(); deadline && now >= *deadline)
    return lost("the nearby runtime did not answer");
  client_.poll(now);
  send(now);
  watch_notice(now);
  std::optional<Outcome> outcome;
  // An offer whose notice another one replaced comes back once that one has been read.
  if (!state_.notice() || now - notice_since_ >= kOfferReturns) outcome = offer_notice();
  if (auto sheet = next_sheet()) {
    if (!outcome) outcome = Outcome::none();
    outcome->sheet = std::move(*sheet);
    outcome->changed = true;
  }
  return outcome;
}

void NearbyController::watch_notice(TimePoint now) {
  if (state_.notice() == seen_notice_) return;
  seen_notice_ = state_.notice();
  notice_since_ = now;
}

std::optional<Outcome> NearbyController::poll() {
  if (!connection_) return std::nullopt;
  if (broken_) return lost(*broken_);
  auto answers = connection_->pump();
  if (!answers) return lost(answers.error().text());
  if (answers->empty()) return std::nullopt;
  // A status answer with nothing new (the usual one, every two seconds) draws nothing.
  Outcome outcome = Outcome::none();
  bool offered = false;
  for (const rc::NearbyResponse& response : *answers) {
    complete_action(response);
    for (const NearbyEvent& event : client_.handle_response(response)) {
      apply(event, outcome);
      offered = offered || std::holds_alternative<nearby::Offer>(event);
      outcome.changed = true;
    }
  }
  forget_settled_offers();
  // A new offer is told at once, unless another offer's buttons are showing.
  if (auto notice = offered ? offer_notice() : std::nullopt) {
    outcome.notice = std::move(notice->notice);
    outcome.notice_actions = std::move(notice->notice_actions);
  }
  if (auto sheet = next_sheet()) outcome.sheet = std::move(*sheet);
  return outcome;
}

void NearbyController::complete_action(const rc::NearbyResponse& response) {
  if (!action_request_ || response.request_id != *action_request_ ||
      client_.purpose_of(response.request_id) != nearby::Purpose::Send)
    return;
  action_request_.reset();
  if (const auto* queued = std::get_if<rc::TransferQueued>(&response.body)) {
    // The client learns the new transfer's id, to follow or cancel it.
    (void)actions_.finish(va::ActionCompleted{"\"" + queued->transfer_id.to_string() + "\""});
  } else if (const auto* refused = std::get_if<rc::NearbyRefused>(&response.body)) {
    (void)actions_.finish(
        va::ActionFailed{nearby::refusal_text(refused->error), std::string(kFailedCode)});
  } else {
    (void)actions_.finish(
        va::ActionFailed{std::string(nearby::kUnexpectedResponse), std::string(kFailedCode)});
  }
}

void NearbyController::apply(const NearbyEvent& event, Outcome& outcome) {
  if (const auto* ready = std::get_if<nearby::DevicesReady>(&event)) {
    show_devices(*ready, outcome);
  } else if (const auto* offer = std::get_if<nearby::Offer>(&event)) {
    // An offer never opens a sheet by itself: its notice asks, and the sheet opens on request.
    if (std::ranges::find(offers_, offer->transfer.transfer_id) == offers_.end())
      offers_.push_back(offer->transfer.transfer_id);
  } else if (const auto* failed = std::get_if<nearby::Failed>(&event)) {
    waiting_failures_.push_back(failed->transfer.transfer_id);
  } else if (const auto* text = std::get_if<nearby::StatusText>(&event)) {
    outcome.notice = text->text;
  } else if (const auto* finished = std::get_if<nearby::Finished>(&event)) {
    std::erase(waiting_failures_, finished->transfer.transfer_id);
  }
}

void NearbyController::show_devices(const nearby::DevicesReady& ready, Outcome& outcome) {
  // Only the chooser that asked opens, once.
  if (!chooser_entry_) return;
  const std::filesystem::path entry = std::move(*chooser_entry_);
  chooser_entry_.reset();
  if (ready.online.empty()) {
    outcome.notice = i18n::t("files-nearby-no-devices");
    return;
  }
  window_.show_menu(build_device_menu(ready.online, entry), menu_position());
  outcome.notice = i18n::t("files-nearby-choose-device");
}

std::optional<Sheet> NearbyController::next_sheet() {
  // One sheet at a time: a failure that comes while another sheet or a menu is open waits its
  // turn instead of replacing it.
  if (window_.sheet() || window_.menu_open()) return std::nullopt;
  while (!waiting_failures_.empty()) {
    const collab_types::Uuid transfer = waiting_failures_.front();
    waiting_failures_.pop_front();
    const rc::NearbyTransferStatus* t = find_transfer(client_.status(), transfer);
    if (t != nullptr && t->state == rc::NearbyTransferState::Failed)
      return nearby_failure_sheet(*t, client_.device_name(t->peer_device));
  }
  return std::nullopt;
}

std::optional<Outcome> NearbyController::offer_notice() const {
  // One offer's buttons at a time; the others wait their turn.
  if (offers_.empty() || !state_.notice_actions().empty()) return std::nullopt;
  const rc::NearbyTransferStatus* t = find_transfer(client_.status(), offers_.front());
  if (t == nullptr) return std::nullopt;
  return nearby_offer_notice(*t, client_.device_name(t->peer_device));
}

bool NearbyController::on_notice(const collab_types::Uuid& transfer) const {
  return std::ranges::any_of(state_.notice_actions(), [&](const NoticeAction& action) {
    const auto* show = std::get_if<command::ShowNearbyOffer>(&action.command);
    return show != nullptr && show->transfer == transfer;
  });
}

void NearbyController::decided(const collab_types::Uuid& transfer) {
  std::erase(offers_, transfer);
  // Whoever decided (the sheet, the notice, an automation client), the offer's sheet has done
  // its work.
  if (offer_sheet_ && offer_sheet_->first == transfer) {
    if (window_.sheet() && window_.sheets_opened() == offer_sheet_->second) window_.close_sheet();
    offer_sheet_.reset();
  }
  // The line stays until the runtime's answer replaces it; its buttons would decide again.
  if (on_notice(transfer)) state_.drop_notice_actions();
}

void NearbyController::forget_settled_offers() {
  std::erase_if(offers_, [&](const collab_types::Uuid& transfer) {
    const rc::NearbyTransferStatus* t = find_transfer(client_.status(), transfer);
    if (t != nullptr && nearby::awaits_decision(*t)) return false;
    if (on_notice(transfer)) state_.drop_notice_actions();
    return true;
  });
}

Outcome NearbyController::lost(std::string reason) {
  connection_.reset();
  broken_.reset();
  chooser_entry_.reset();
  waiting_failures_.clear();
  if (action_request_) {
    (void)actions_.finish(va::ActionFailed{nearby::refusal_text(reason), std::string(kFailedCode)});
    action_request_.reset();
  }
  Outcome outcome = Outcome::done();
  for (const NearbyEvent& event : client_.connection_lost(reason))
    apply(event, outcome);
  // The runtime's offers went with it.
  forget_settled_offers();
  unavailable_ = std::move(reason);
  return outcome;
}

vask_ui::Point NearbyController::menu_position() const {
  // Where the pointer was last; a window driven only by the keyboard or by automation opens the
  // menu near its top-left corner (the menu keeps itself inside the window).
  return window_.pointer().value_or(vask_ui::Point{160, 120});
}

std::optional<TimePoint> NearbyController::next_deadline() const {
  if (!connection_) return std::nullopt;
  return client_.next_wake();
}

std::vector<vask_ui::WatchedDescriptor> NearbyController::watched() const {
  if (!connection_) return {};
  return {connection_->watch()};
}

void NearbyController::settle(const std::function<void(Outcome)>& show) {
  // The wait itself is real, whatever the toolkit's time says.
  const TimePoint give_up = Clock::now() + nearby::kAnswerLimit;
  send(ui_now());
  while (connection_ && client_.unanswered() > 0 && Clock::now() < give_up) {
    const vask_ui::WatchedDescriptor watch = connection_->watch();
    pollfd ready{watch.fd, static_cast<short>(POLLIN | (watch.write ? POLLOUT : 0)), 0};
    (void)::poll(&ready, 1, 50);
    if (auto outcome = poll()) show(std::move(*outcome));
  }
}

}  // namespace files::app
