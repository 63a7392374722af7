/*
 * Checks `NearbySendClient` with no runtime: requests are taken from the outbox and answered by
 * hand with chosen bodies and times. `ClientTest` holds one client and a clock value `t0` that
 * `poll_with` advances by the poll interval; helpers build transfers of 1000 bytes to the phone
 * and statuses listing the online phone and the offline tablet, and `texts` and `kinds` reduce
 * events to comparable strings.
 */
#include "nearby_send/nearby_send_client.h"

#include <gtest/gtest.h>

namespace files::nearby {
namespace {

using namespace std::chrono_literals;
namespace rc = runtime_collab;
using State = rc::NearbyTransferState;

// Every byte set to `n`; the tests use small nonzero values so each id differs.
Uuid id_of(std::uint8_t n) {
  Uuid id;
  id.bytes.fill(n);
  return id;
}

const Uuid kPhone = id_of(1);
const Uuid kTablet = id_of(2);

// Size 1000 makes the progress percentage a tenth of `transferred_bytes`: 250 bytes read as 25%.
rc::NearbyTransferStatus transfer(std::uint8_t n, rc::NearbyDirection direction, State state) {
  rc::NearbyTransferStatus t;
  t.transfer_id = id_of(n);
  t.peer_device = kPhone;
  t.direction = direction;
  t.state = state;
  t.item_name = "item-" + std::to_string(n);
  t.size_bytes = 1000;
  return t;
}

// The tablet is offline, so a device list answered with this status offers only the phone.
rc::NearbyStatus status_with(std::vector<rc::NearbyTransferStatus> transfers) {
  return {{{kPhone, "Ada's phone", true}, {kTablet, "Ada's tablet", false}}, std::move(transfers)};
}

std::vector<std::string> texts(const std::vector<NearbyEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (const auto* t = std::get_if<StatusText>(&e)) out.push_back(t->text);
  }
  return out;
}

/// The kinds of the events, in order: "devices", "offer", "failed", "text", "finished".
std::vector<std::string> kinds(const std::vector<NearbyEvent>& events) {
  // Follows the alternative order of `NearbyEvent`, since `index()` picks the name.
  static const char* names[] = {"devices", "offer", "failed", "text", "finished"};
  std::vector<std::string> out;
  for (const auto& e : events)
    out.push_back(names[e.index()]);
  return out;
}

struct ClientTest : ::testing::Test {
  NearbySendClient client;
  // An hour past the epoch, so the first `poll` at `t0` is due: the client's first poll time is
  // the epoch itself.
  TimePoint t0 = TimePoint{} + 1h;

  /// Answers the one request in the outbox with `body`.
  std::vector<NearbyEvent> answer(decltype(rc::NearbyResponse::body) body) {
    auto out = client.take_outbox(t0);
    // Expecting exactly one request keeps a stray extra request from going unnoticed.
    EXPECT_EQ(out.size(), 1u);
    if (out.empty()) return {};
    return client.handle_response({out.front().request_id, std::move(body)});
  }
  /// Polls and answers with `status`.
  std::vector<NearbyEvent> poll_with(rc::NearbyStatus status) {
    client.poll(t0);
    // Advancing by exactly the interval makes the next `poll_with` due, because `poll` waits only
    // while `now` is before the poll time.
    t0 += kPollInterval;
    return answer(std::move(status));
  }
};

TEST_F(ClientTest, PollsEveryTwoSecondsAndSkipsWhileAStatusRequestIsOutstanding) {
  client.poll(t0);
  auto first = client.take_outbox(t0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].request_id, 0u);
  EXPECT_EQ(first[0].sender_app_id, "so.vask.file-explorer");
  EXPECT_TRUE(std::holds_alternative<rc::StatusRequest>(first[0].body));
  EXPECT_EQ(client.next_poll_time(), t0 + 2s);

  client.poll(t0 + 1s);  // before the next poll time
  // At t0+2s the poll is due, yet the unanswered status holds it back; so it does at t0+9s.
  client.poll(t0 + 2s);  // due, but the first is unanswered
  client.poll(t0 + 9s);
  EXPECT_TRUE(client.take_outbox(t0).empty());
  EXPECT_EQ(client.unanswered(), 1u);

  (void)client.handle_response({0, status_with({})});
  // Once answered, the poll at t0+9s goes out with id 1 and moves the next poll to t0+11s.
  client.poll(t0 + 9s);
  auto second = client.take_outbox(t0);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].request_id, 1u);
  EXPECT_EQ(client.next_poll_time(), t0 + 11s);
}

TEST_F(ClientTest, APassedPollTimeDoesNotKeepTheWindowAwakeWhileTheStatusIsUnanswered) {
  // Nothing asked yet and the poll time still at the epoch, so the wake is the epoch.
  EXPECT_EQ(client.next_wake(), TimePoint{}) << "the first poll is due at once";
  client.poll(t0);
  (void)client.take_outbox(t0);
  // The poll time passes with the status unanswered: only the answer limit needs a wake.
  EXPECT_EQ(client.next_wake(), t0 + kAnswerLimit);
  // Past the poll time, but the status is unanswered, so no poll is queued and the wake stays at
  // the answer limit.
  client.poll(t0 + 3s);
  EXPECT_EQ(client.next_wake(), t0 + kAnswerLimit);

  // Another request outstanding (a send) with the status answered: the next poll time again.
  client.send_to(kPhone, "/w/a");
  (void)client.take_outbox(t0 + 3s);
  (void)client.handle_response({0, status_with({})});
  // Status answered, the send sent at t0+3s runs out at t0+13s, so the earlier poll time t0+2s
  // wins.
  EXPECT_EQ(client.next_wake(), t0 + 2s);
  client.poll(t0 + 4s);
  (void)client.take_outbox(t0 + 4s);
  // A status is outstanding again, so only deadlines count, and the oldest request sent is the
  // send at t0+3s.
  EXPECT_EQ(client.next_wake(), t0 + 3s + kAnswerLimit) << "the send's answer runs out first";
}

// Ids follow call order from 0; id 5 was never issued, so it has no purpose.
TEST_F(ClientTest, EachRequestCarriesItsOwnIdAndPayload) {
  client.request_devices();
  client.send_to(kPhone, "/w/report.pdf");
  client.decide(id_of(7), rc::NearbyDecision::Accept, "/w/Documents", true);
  client.retry(id_of(8));
  client.cancel(id_of(9));
  auto out = client.take_outbox(t0);
  ASSERT_EQ(out.size(), 5u);
  for (std::uint64_t i = 0; i < out.size(); ++i)
    EXPECT_EQ(out[i].request_id, i);
  EXPECT_EQ(out[1].body, decltype(out[1].body)(rc::SendRequest{kPhone, "/w/report.pdf"}));
  EXPECT_EQ(out[2].body, decltype(out[2].body)(rc::DecideRequest{
                             id_of(7), rc::NearbyDecision::Accept, "/w/Documents", true}));
  EXPECT_EQ(client.purpose_of(0), Purpose::DeviceList);
  EXPECT_EQ(client.purpose_of(2), Purpose::Accept);
  EXPECT_EQ(client.purpose_of(4), Purpose::Cancel);
  EXPECT_EQ(client.purpose_of(5), std::nullopt);
}

TEST_F(ClientTest, EveryAnswerBecomesItsStatusText) {
  struct Case {
    void (*ask)(NearbySendClient&);
    decltype(rc::NearbyResponse::body) body;
    std::string text;
  };
  const auto send = [](NearbySendClient& c) { c.send_to(kPhone, "/w/a"); };
  const auto accept = [](NearbySendClient& c) {
    c.decide(id_of(3), rc::NearbyDecision::Accept, "/w", false);
  };
  const auto decline = [](NearbySendClient& c) {
    c.decide(id_of(3), rc::NearbyDecision::Decline, "", false);
  };
  const auto retry = [](NearbySendClient& c) { c.retry(id_of(3)); };
  const auto cancel = [](NearbySendClient& c) { c.cancel(id_of(3)); };
  // A captureless lambda becomes the case's function pointer, so it cannot use `t0` and spells out
  // the same time.
  const auto poll = [](NearbySendClient& c) { c.poll(TimePoint{} + 1h); };
  const Case cases[] = {
      {send, rc::TransferQueued{id_of(3)}, "Nearby Send queued securely"},
      {send, rc::NearbyRefused{"the device is not online"},
       "Nearby Send: the device is not online"},
      {send, rc::TransferDone{id_of(3)}, "Nearby Send returned an unexpected response"},
      {send, rc::NearbyStatus{}, "Nearby Send returned an unexpected response"},
      {accept, rc::TransferDone{id_of(3)}, "Nearby Send accepted."},
      {accept, rc::TransferQueued{id_of(3)}, "Nearby Send returned an unexpected response"},
      {decline, rc::TransferDone{id_of(3)}, "Nearby Send declined."},
      {retry, rc::TransferQueued{id_of(3)}, "Retrying Nearby Send…"},
      {retry, rc::NearbyRefused{"nearby transfer is not retryable"},
       "Nearby Send: nearby transfer is not retryable"},
      {cancel, rc::TransferDone{id_of(3)}, "Nearby Send cancelled."},
      {cancel, rc::NearbyRefused{"nearby transfer is not in progress"},
       "Nearby Send: nearby transfer is not in progress"},
      {poll, rc::TransferQueued{id_of(3)}, "Nearby Send returned an unexpected response"},
      {poll, rc::NearbyRefused{"busy"}, "Nearby Send: busy"},
  };
  // A fresh client per case keeps ids and pending requests of one case out of the next.
  for (const Case& c : cases) {
    NearbySendClient fresh;
    c.ask(fresh);
    auto out = fresh.take_outbox(t0);
    ASSERT_EQ(out.size(), 1u);
    auto events = fresh.handle_response({out[0].request_id, c.body});
    EXPECT_EQ(texts(events), std::vector<std::string>{c.text}) << c.text;
    EXPECT_EQ(fresh.unanswered(), 0u) << "each answer removes its request";
  }
}

TEST_F(ClientTest, AnAnswerWithoutARequestIsUnexpected) {
  client.send_to(kPhone, "/w/a");
  (void)client.take_outbox(t0);
  // Id 41 was never issued, so the send's pending id 0 is untouched.
  auto events = client.handle_response({41, rc::TransferQueued{id_of(3)}});
  EXPECT_EQ(texts(events), std::vector<std::string>{"Nearby Send returned an unexpected response"});
  EXPECT_EQ(client.unanswered(), 1u) << "the send still waits for its own answer";
  // An answer is taken once: a second one with the same id has no request any more.
  EXPECT_EQ(texts(client.handle_response({0, rc::TransferQueued{id_of(3)}})),
            std::vector<std::string>{"Nearby Send queued securely"});
  EXPECT_EQ(texts(client.handle_response({0, rc::TransferQueued{id_of(3)}})),
            std::vector<std::string>{"Nearby Send returned an unexpected response"});
}

TEST_F(ClientTest, TheDeviceListOffersOnlyOnlineDevices) {
  client.request_devices();
  auto events = answer(status_with({}));
  ASSERT_EQ(kinds(events), std::vector<std::string>{"devices"});
  const auto& ready = std::get<DevicesReady>(events[0]);
  ASSERT_EQ(ready.online.size(), 1u);
  EXPECT_EQ(ready.online[0].name, "Ada's phone");
  // A status poll updates the devices but opens no chooser.
  EXPECT_TRUE(poll_with(status_with({})).empty());
}

TEST_F(ClientTest, ChangesAreToldOnceInTheOrderTheWindowAppliesThem) {
  using D = rc::NearbyDirection;
  auto sending = transfer(1, D::Outgoing, State::InProgress);
  sending.transferred_bytes = 400;
  auto finishing = transfer(2, D::Outgoing, State::InProgress);
  // Both transfers are new and in progress, yet one progress line results: the later transfer's 0%
  // replaces the 40% of the first.
  EXPECT_EQ(kinds(poll_with(status_with({sending, finishing}))), std::vector<std::string>{"text"});

  // One status brings an offer, a failure, progress and a completion at once.
  auto offer = transfer(3, D::Incoming, State::Offered);
  auto failed = sending;
  failed.state = State::Failed;
  failed.error = "the device went out of range";
  auto done = finishing;
  done.state = State::Completed;
  auto moving = transfer(4, D::Outgoing, State::InProgress);
  moving.transferred_bytes = 250;
  client.request_devices();
  // Traced: the offer is new, transfer 1 turns from InProgress to Failed with an error, transfer 2
  // from InProgress to Completed, and transfer 4 is new at 250 of 1000 bytes. The progress line is
  // placed before the failure's and the completion's lines.
  auto events = answer(status_with({offer, failed, done, moving}));
  EXPECT_EQ(kinds(events), (std::vector<std::string>{"devices", "offer", "failed", "text", "text",
                                                     "text", "finished"}));
  EXPECT_EQ(texts(events), (std::vector<std::string>{
                               "Nearby Send: 25% of item-4 sent to Ada's phone",
                               "Nearby Send: the device went out of range",
                               "Nearby Send: item-2 arrived on Ada's phone",
                           }));
  // Peers are named from the status just received.
  EXPECT_EQ(std::get<Offer>(events[1]).device, "Ada's phone");
  EXPECT_EQ(std::get<Failed>(events[2]).transfer.transfer_id, id_of(1));

  // The same status again tells nothing new.
  EXPECT_TRUE(poll_with(status_with({offer, failed, done, moving})).empty());
  // A transfer that completed before the window first asked is no news.
  NearbySendClient fresh;
  fresh.poll(t0);
  auto out = fresh.take_outbox(t0);
  // With no earlier status, `done` has no earlier entry, so its completion is not told.
  EXPECT_TRUE(fresh.handle_response({out[0].request_id, status_with({done})}).empty());
}

TEST_F(ClientTest, ARetriedTransferThatFailsAgainIsToldAgain) {
  using D = rc::NearbyDirection;
  auto failed = transfer(1, D::Outgoing, State::Failed);
  // A failure seen on the very first status is told.
  EXPECT_EQ(kinds(poll_with(status_with({failed}))), std::vector<std::string>{"failed"});
  auto again = failed;
  again.state = State::InProgress;
  (void)poll_with(status_with({again}));
  EXPECT_EQ(kinds(poll_with(status_with({failed}))), std::vector<std::string>{"failed"});
}

TEST_F(ClientTest, ARequestLeftUnansweredForTenSecondsRunsOut) {
  EXPECT_EQ(client.answer_deadline(), std::nullopt);
  client.request_devices();
  // A request still in the outbox has no send time, so it sets no deadline.
  EXPECT_EQ(client.answer_deadline(), std::nullopt) << "not sent yet";
  auto first = client.take_outbox(t0);
  client.send_to(kPhone, "/w/a");
  auto second = client.take_outbox(t0 + 4s);
  // The oldest request sent is the device request at t0, plus the ten-second limit.
  EXPECT_EQ(client.answer_deadline(), t0 + 10s);
  (void)client.handle_response({first[0].request_id, status_with({})});
  EXPECT_EQ(client.answer_deadline(), t0 + 14s) << "the clock runs from the oldest still waiting";
  (void)client.handle_response({second[0].request_id, rc::TransferQueued{id_of(5)}});
  EXPECT_EQ(client.answer_deadline(), std::nullopt);
}

TEST_F(ClientTest, ALostConnectionForgetsEverythingItWasAskedAndSaysWhy) {
  (void)poll_with(status_with({transfer(1, rc::NearbyDirection::Incoming, State::Offered)}));
  client.request_devices();
  (void)client.take_outbox(t0);
  client.send_to(kPhone, "/w/a");
  auto events = client.connection_lost("the nearby runtime closed the connection");
  EXPECT_EQ(texts(events),
            std::vector<std::string>{"Nearby Send: the nearby runtime closed the connection"});
  EXPECT_EQ(client.unanswered(), 0u);
  EXPECT_TRUE(client.take_outbox(t0).empty());
  EXPECT_TRUE(client.status().transfers.empty());
}

TEST(NearbyTransferStates, DecideCancelAndRetryFollowTheRuntimesStates) {
  using D = rc::NearbyDirection;
  EXPECT_TRUE(awaits_decision(transfer(1, D::Incoming, State::Offered)));
  EXPECT_TRUE(awaits_decision(transfer(1, D::Incoming, State::AwaitingReceiver)));
  // The receiver of an outgoing transfer decides on the other device.
  EXPECT_FALSE(awaits_decision(transfer(1, D::Outgoing, State::AwaitingReceiver)));
  EXPECT_FALSE(awaits_decision(transfer(1, D::Incoming, State::Queued)));
  EXPECT_TRUE(cancellable(transfer(1, D::Outgoing, State::Queued)));
  EXPECT_TRUE(cancellable(transfer(1, D::Outgoing, State::InProgress)));
  EXPECT_FALSE(cancellable(transfer(1, D::Outgoing, State::Completed)));
  auto failed = transfer(1, D::Outgoing, State::Failed);
  // A failed transfer counts as retryable only when the runtime marks it so.
  EXPECT_FALSE(retryable(failed));
  failed.retryable = true;
  EXPECT_TRUE(retryable(failed));
}

}  // namespace
}  // namespace files::nearby
