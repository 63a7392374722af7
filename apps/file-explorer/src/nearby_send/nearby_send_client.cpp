/*
 * Numbers the window's requests, remembers what each was for, and reads each answer by that
 * purpose. Requests wait in `outbox_` with their purpose in `pending_`; `take_outbox` hands them
 * over and stamps `sent_at_`, which `answer_deadline` and `next_wake` read. `handle_response`
 * drops the answer's id from both maps, then passes a status answer to a status request to
 * `take_status`, which compares it with the previous `status_` so that each change is reported
 * once, and any other answer to `answer_text`.
 */
#include "nearby_send/nearby_send_client.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "i18n/i18n.h"

namespace files::nearby {

namespace rc = runtime_collab;
using State = rc::NearbyTransferState;
using Body = decltype(rc::NearbyResponse::body);

namespace {

// Null when the previous status did not list this transfer; `take_status` reads that as a transfer
// seen for the first time.
const rc::NearbyTransferStatus* find_transfer(const rc::NearbyStatus& status, const Uuid& id) {
  for (const auto& t : status.transfers) {
    if (t.transfer_id == id) return &t;
  }
  return nullptr;
}

std::string name_in(const rc::NearbyStatus& status, const Uuid& device) {
  for (const auto& d : status.devices) {
    if (d.id == device) return d.name;
  }
  // A device the runtime no longer lists is named by its fingerprint.
  return device.to_simple_string().substr(0, 12);
}

bool outgoing(const rc::NearbyTransferStatus& t) {
  return t.direction == rc::NearbyDirection::Outgoing;
}

/// "Nearby Send: 40% of report.pdf sent to Ada's phone".
std::string progress_text(const rc::NearbyTransferStatus& t, const std::string& device) {
  // Clamping keeps the figure at most 100, and a zero size counts as done instead of dividing by
  // zero. The long double product cannot overflow the way 100 times a large byte count could; the
  // cast truncates, so 250 of 1000 gives 25 and 999 of 1000 gives 99.
  const std::uint64_t done = std::min(t.transferred_bytes, t.size_bytes);
  const std::uint64_t percent =
      t.size_bytes == 0 ? 100 : static_cast<std::uint64_t>(100.0L * done / t.size_bytes);
  return fmt::format("Nearby Send: {}% of {} sent to {}", percent, t.item_name, device);
}

std::string finished_text(const rc::NearbyTransferStatus& t, const std::string& device) {
  return outgoing(t) ? fmt::format("Nearby Send: {} arrived on {}", t.item_name, device)
                     : fmt::format("Nearby Send: {} received from {}", t.item_name, device);
}

/// The answer a request of this purpose expects when it worked, and what it then says.
std::optional<std::string> success_text(Purpose purpose, const Body& body) {
  // Send and Retry succeed only with TransferQueued, and Accept, Decline and Cancel only with
  // TransferDone; any other body, and any body for the two status purposes, gives nullopt, which
  // `answer_text` turns into the unexpected-response line.
  const bool queued = std::holds_alternative<rc::TransferQueued>(body);
  const bool done = std::holds_alternative<rc::TransferDone>(body);
  switch (purpose) {
    case Purpose::Send:
      if (queued) return std::string(kQueued);
      break;
    case Purpose::Retry:
      if (queued) return i18n::t("files-nearby-retrying");
      break;
    case Purpose::Accept:
      if (done) return i18n::t("files-nearby-accepted");
      break;
    case Purpose::Decline:
      if (done) return i18n::t("files-nearby-declined");
      break;
    case Purpose::Cancel:
      if (done) return i18n::t("files-nearby-cancelled");
      break;
    case Purpose::StatusPoll:
    case Purpose::DeviceList:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string refusal_text(std::string_view reason) {
  return "Nearby Send: " + std::string(reason);
}

// Outgoing transfers never qualify: their receiver decides on the other device.
bool awaits_decision(const rc::NearbyTransferStatus& t) {
  return t.direction == rc::NearbyDirection::Incoming &&
         (t.state == State::Offered || t.state == State::AwaitingReceiver);
}

bool cancellable(const rc::NearbyTransferStatus& t) {
  return t.state == State::Queued || t.state == State::InProgress;
}

bool retryable(const rc::NearbyTransferStatus& t) {
  return t.state == State::Failed && t.retryable;
}

void NearbySendClient::queue(Purpose purpose, decltype(rc::NearbyRequest::body) body) {
  const std::uint64_t id = next_id_;
  // The all-ones id is never used: the counter starts over at 0 instead.
  next_id_ = next_id_ + 1 == std::numeric_limits<std::uint64_t>::max() ? 0 : next_id_ + 1;
  pending_[id] = purpose;
  // Not timed yet: `sent_at_` gets the request only when `take_outbox` hands it over.
  outbox_.push_back(rc::NearbyRequest{std::string(kSenderAppId), id, std::move(body)});
}

bool NearbySendClient::status_outstanding() const {
  // Also counts status polls still in the outbox; a DeviceList request is a StatusRequest too but
  // does not hold polls back.
  return std::any_of(pending_.begin(), pending_.end(),
                     [](const auto& p) { return p.second == Purpose::StatusPoll; });
}

void NearbySendClient::poll(TimePoint now) {
  if (now < next_poll_) return;
  // A runtime that is slow to answer is not asked twice.
  if (status_outstanding()) return;
  next_poll_ = now + kPollInterval;
  queue(Purpose::StatusPoll, rc::StatusRequest{});
}

void NearbySendClient::request_devices() {
  queue(Purpose::DeviceList, rc::StatusRequest{});
}

void NearbySendClient::send_to(const Uuid& device, std::string item_path) {
  queue(Purpose::Send, rc::SendRequest{device, std::move(item_path)});
}

void NearbySendClient::decide(const Uuid& transfer, rc::NearbyDecision decision,
                              std::string destination, bool remember) {
  queue(decision == rc::NearbyDecision::Accept ? Purpose::Accept : Purpose::Decline,
        rc::DecideRequest{transfer, decision, std::move(destination), remember});
}

void NearbySendClient::retry(const Uuid& transfer) {
  queue(Purpose::Retry, rc::RetryRequest{transfer});
}

void NearbySendClient::cancel(const Uuid& transfer) {
  queue(Purpose::Cancel, rc::CancelRequest{transfer});
}

std::vector<rc::NearbyRequest> NearbySendClient::take_outbox(TimePoint now) {
  std::vector<rc::NearbyRequest> out;
  // Swapping empties the outbox in one step, so each request is handed over once, and its send
  // time is what `answer_deadline` measures from.
  out.swap(outbox_);
  for (const auto& request : out)
    sent_at_[request.request_id] = now;
  return out;
}

std::optional<TimePoint> NearbySendClient::answer_deadline() const {
  std::optional<TimePoint> oldest;
  // Only requests already handed to the connection count, and the oldest of them sets the
  // deadline.
  for (const auto& [id, sent] : sent_at_) {
    if (!oldest || sent < *oldest) oldest = sent;
  }
  if (!oldest) return std::nullopt;
  return *oldest + kAnswerLimit;
}

std::optional<TimePoint> NearbySendClient::next_wake() const {
  const std::optional<TimePoint> answer = answer_deadline();
  // A due poll would be skipped while the status is unanswered, so only the answer deadline
  // matters then; otherwise the earlier of poll time and deadline, or the poll time alone when
  // nothing waits.
  if (status_outstanding()) return answer;
  return answer ? std::min(next_poll_, *answer) : next_poll_;
}

std::optional<Purpose> NearbySendClient::purpose_of(std::uint64_t id) const {
  auto it = pending_.find(id);
  if (it == pending_.end()) return std::nullopt;
  return it->second;
}

std::string NearbySendClient::device_name(const Uuid& device) const {
  return name_in(status_, device);
}

std::vector<NearbyEvent> NearbySendClient::handle_response(const rc::NearbyResponse& response) {
  auto it = pending_.find(response.request_id);
  // An id with no pending request, never issued or already answered, changes nothing but the
  // status line.
  if (it == pending_.end()) return {StatusText{std::string(kUnexpectedResponse)}};
  const Purpose purpose = it->second;
  // Dropping the id before the body is read makes a second answer with the same id unexpected and
  // stops this one counting toward `answer_deadline`.
  pending_.erase(it);
  sent_at_.erase(response.request_id);
  const bool status_request = purpose == Purpose::StatusPoll || purpose == Purpose::DeviceList;
  // A status body for any other purpose, or a refusal of a status request, falls through to
  // `answer_text`.
  if (status_request && std::holds_alternative<rc::NearbyStatus>(response.body)) {
    return take_status(purpose, std::get<rc::NearbyStatus>(response.body));
  }
  if (auto text = answer_text(purpose, response.body)) return {std::move(*text)};
  return {};
}

std::optional<StatusText> NearbySendClient::answer_text(Purpose purpose, const Body& body) {
  if (const auto* refused = std::get_if<rc::NearbyRefused>(&body))
    return StatusText{refusal_text(refused->error)};
  if (auto text = success_text(purpose, body)) {
    // What the person just did shows in the runtime's status at once, not two seconds later.
    next_poll_ = TimePoint{};
    return StatusText{std::move(*text)};
  }
  return StatusText{std::string(kUnexpectedResponse)};
}

std::vector<NearbyEvent> NearbySendClient::take_status(Purpose purpose, rc::NearbyStatus status) {
  // Events are gathered per kind and joined at the end, so the result keeps the fixed order
  // devices, offers, failures, texts, completions whatever the order of transfers.
  std::vector<NearbyEvent> devices, offers, failed, texts, finished;
  // Only the device chooser's request yields devices; a poll still replaces the stored status.
  if (purpose == Purpose::DeviceList) {
    DevicesReady ready;
    for (const auto& d : status.devices) {
      if (d.online) ready.online.push_back(d);
    }
    devices.push_back(std::move(ready));
  }
  // One progress line per status at most: a later changed outgoing transfer overwrites an earlier
  // one.
  std::optional<std::string> progress;
  // Each change is told once: on the status in which it first shows.
  for (const auto& t : status.transfers) {
    const rc::NearbyTransferStatus* before = find_transfer(status_, t.transfer_id);
    const std::string device = name_in(status, t.peer_device);
    if (awaits_decision(t) && (before == nullptr || !awaits_decision(*before))) {
      offers.push_back(Offer{t, device});
    }
    // Compares states only, so a transfer that was retried and fails again is reported again.
    if (t.state == State::Failed && (before == nullptr || before->state != State::Failed)) {
      failed.push_back(Failed{t, device});
      if (t.error) texts.push_back(StatusText{refusal_text(*t.error)});
    }
    if (outgoing(t) && t.state == State::InProgress &&
        (before == nullptr || before->state != t.state ||
         before->transferred_bytes != t.transferred_bytes)) {
      progress = progress_text(t, device);
    }
    // Needs an earlier entry: a transfer first seen already completed is not reported.
    if (t.state == State::Completed && before != nullptr && before->state != State::Completed) {
      texts.push_back(StatusText{finished_text(t, device)});
      finished.push_back(Finished{t, device});
    }
  }
  if (progress) texts.insert(texts.begin(), StatusText{std::move(*progress)});
  // Replaced only after the loop, because every comparison above reads the previous status.
  status_ = std::move(status);
  std::vector<NearbyEvent> out;
  for (auto* part : {&devices, &offers, &failed, &texts, &finished})
    out.insert(out.end(), std::make_move_iterator(part->begin()),
               std::make_move_iterator(part->end()));
  return out;
}

std::vector<NearbyEvent> NearbySendClient::connection_lost(std::string_view reason) {
  // `next_id_` and `next_poll_` are kept. With `status_` empty, the next status reports its offers
  // and failures again, while transfers it lists as completed are not told.
  pending_.clear();
  sent_at_.clear();
  outbox_.clear();
  status_ = {};
  return {StatusText{refusal_text(reason)}};
}

}  // namespace files::nearby
