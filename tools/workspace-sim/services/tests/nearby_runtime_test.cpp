/*
 * Drives a NearbyRuntime whose clock the test sets, covering queued sends and their progress, a
 * forced failure and its retry, cancellation, incoming offers saved or declined, and every refusal
 * text. The fixture feeds requests through handle with increasing request ids and reads transfers
 * back from status. The last test puts the runtime behind a NearbyService on a socket pair and
 * sends several frames before reading any answers.
 */
#include "workspace_sim/nearby_runtime.h"

#include <gtest/gtest.h>

#include <fstream>

#include "raw_client.h"
#include "temp_folder.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using namespace runtime_collab;
using State = NearbyTransferState;

// Fills every byte with n, so small numbers give distinct, repeatable ids.
Uuid id_of(std::uint8_t n) {
  Uuid id;
  id.bytes.fill(n);
  return id;
}

// A phone and a tablet online, a watch offline.
std::vector<NearbyDevice> devices() {
  // The third field is the online flag; only the watch is false.
  return {{id_of(1), "Ada's phone", true},
          {id_of(2), "Ada's tablet", true},
          {id_of(3), "Ada's watch", false}};
}

// A runtime whose clock the test moves: 1,000 bytes a second.
struct NearbyTest : ::testing::Test {
  files::testing::TempFolder tmp;
  // The runtime reads this field through the lambda below, so assigning to now is how a test moves
  // time.
  NearbyRuntime::Clock::time_point now{};
  NearbyRuntime runtime{devices(), [this] { return now; }, 1000};
  // Incremented by each ask so the response's request id can be checked against it.
  std::uint64_t next_request = 0;
  // devices() is called again for each id. This is repeatable because id_of always builds the same
  // values.
  const Uuid phone = devices()[0].id;
  const Uuid tablet = devices()[1].id;
  const Uuid watch = devices()[2].id;

  // The file is named after its size and holds that many bytes. That is why item_name is
  // "item-2000", and files of equal size share one path.
  std::filesystem::path file_of(std::size_t size) {
    const auto path = tmp.path() / ("item-" + std::to_string(size));
    std::ofstream(path) << std::string(size, 'x');
    return path;
  }
  decltype(NearbyResponse::body) ask(decltype(NearbyRequest::body) body) {
    // A fixed, non-empty application name. An empty one is refused, as the refusal test shows.
    const auto response = runtime.handle({"so.vask.file-explorer", ++next_request, body});
    EXPECT_EQ(response.request_id, next_request);
    return response.body;
  }
  // Returns an empty Uuid when the send was not queued, so the test can continue after the failed
  // expectation.
  Uuid send(const Uuid& device, std::size_t size) {
    const auto answer = ask(SendRequest{device, file_of(size).string()});
    EXPECT_TRUE(std::holds_alternative<TransferQueued>(answer));
    return std::holds_alternative<TransferQueued>(answer)
               ? std::get<TransferQueued>(answer).transfer_id
               : Uuid{};
  }
  // Adds a failure and returns a default status when the id is not listed.
  NearbyTransferStatus transfer(const Uuid& id) {
    for (const auto& t : runtime.status().transfers) {
      if (t.transfer_id == id) return t;
    }
    ADD_FAILURE() << "no transfer";
    return {};
  }
  // Gives an empty string for any answer that is not a refusal.
  std::string refusal(const decltype(NearbyResponse::body)& body) {
    return std::holds_alternative<NearbyRefused>(body) ? std::get<NearbyRefused>(body).error : "";
  }
};

TEST_F(NearbyTest, ASendIsQueuedThenProgressesUntilItCompletes) {
  const Uuid id = send(phone, 2000);
  struct Step {
    std::chrono::milliseconds at;
    State state;
    std::uint64_t bytes;
  };
  // The expected counts fit 1,000 bytes a second after a 200 ms start. At 700 ms, 500 bytes have
  // moved; at 1500 ms, 1300 bytes. At 2200 ms the count is capped at 2000, and later times keep it
  // there.
  for (const Step s : {Step{0ms, State::Queued, 0}, Step{700ms, State::InProgress, 500},
                       Step{1500ms, State::InProgress, 1300}, Step{2200ms, State::Completed, 2000},
                       Step{9000ms, State::Completed, 2000}}) {
    // Times are set from the clock's epoch, not added to the previous value.
    now = NearbyRuntime::Clock::time_point{} + s.at;
    const auto t = transfer(id);
    EXPECT_EQ(t.state, s.state) << s.at.count();
    EXPECT_EQ(t.transferred_bytes, s.bytes) << s.at.count();
    EXPECT_EQ(t.item_name, "item-2000");
  }
}

TEST_F(NearbyTest, AFailedTransferIsRetryableAndResumesWhereItStopped) {
  // Set before the send so that it applies to this transfer.
  runtime.fail_next_send_to(tablet);
  const Uuid id = send(tablet, 2000);
  now += 1300ms;
  auto t = transfer(id);
  EXPECT_EQ(t.state, State::Failed);
  // The failure stops the transfer at 1000 of its 2000 bytes.
  EXPECT_EQ(t.transferred_bytes, 1000u);
  EXPECT_TRUE(t.retryable);
  EXPECT_EQ(t.error, std::string(NearbyRuntime::kFailureText));
  // A retry answers with the same transfer id.
  EXPECT_EQ(ask(RetryRequest{id}), decltype(NearbyResponse::body)(TransferQueued{id}));
  now += 500ms;
  // 500 ms after the retry, 500 more bytes have moved from the 1000 already sent, so no start wait
  // shows here.
  EXPECT_EQ(transfer(id).transferred_bytes, 1500u);
  now += 600ms;
  EXPECT_EQ(transfer(id).state, State::Completed);
  // A completed transfer can no longer be retried.
  EXPECT_EQ(refusal(ask(RetryRequest{id})), "nearby transfer is not retryable");
}

TEST_F(NearbyTest, RefusalsNameTheirReason) {
  // Ten bytes finish within one second, giving a completed transfer for the refusal cases.
  const Uuid done = send(phone, 10);
  now += 1s;
  // id 9 is neither a device nor a transfer.
  const Uuid unknown = id_of(9);
  struct Case {
    decltype(NearbyRequest::body) body;
    std::string error;
  };
  const Case cases[] = {
      {SendRequest{watch, file_of(1).string()}, "the device is not online"},
      {SendRequest{unknown, file_of(1).string()},
       "the device is not one of your certified devices"},
      {RetryRequest{done}, "nearby transfer is not retryable"},
      {RetryRequest{unknown}, "nearby transfer is no longer available"},
      {CancelRequest{done}, "nearby transfer is not in progress"},
      {DecideRequest{done, NearbyDecision::Accept, "/tmp", false},
       "nearby transfer is not waiting for a decision"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(ask(c.body)), c.error);
  // Only the start of the message is compared.
  EXPECT_TRUE(refusal(ask(SendRequest{phone, (tmp.path() / "gone").string()}))
                  .starts_with("the item is not available"));
  // The empty application name is refused even for a status request.
  EXPECT_EQ(refusal(runtime.handle({"", 1, StatusRequest{}}).body),
            "the sending application is not named");
}

TEST_F(NearbyTest, ATransferInProgressCanBeCancelled) {
  const Uuid id = send(phone, 5000);
  now += 1s;
  // Cancelling after one second keeps the 800 bytes already moved, and later clock moves do not
  // change that.
  EXPECT_EQ(ask(CancelRequest{id}), decltype(NearbyResponse::body)(TransferDone{id}));
  now += 10s;
  EXPECT_EQ(transfer(id).state, State::Cancelled);
  EXPECT_EQ(transfer(id).transferred_bytes, 800u);
}

TEST_F(NearbyTest, AnAcceptedOfferIsSavedIntoAnApprovedDestinationOnly) {
  const auto approved = (tmp.path() / "Inbox").string();
  std::filesystem::create_directories(approved);
  // Creates an incoming offer with one approved destination and returns its transfer id.
  const Uuid id = runtime.offer_incoming(phone, "Sketch.txt", "lines\n", {approved});
  auto offer = transfer(id);
  EXPECT_EQ(offer.state, State::Offered);
  EXPECT_EQ(offer.direction, NearbyDirection::Incoming);
  EXPECT_EQ(offer.approved_destinations, std::vector<std::string>{approved});
  // The temporary folder is the parent of the approved Inbox and is still refused, so only the
  // listed path itself is accepted.
  EXPECT_EQ(refusal(ask(DecideRequest{id, NearbyDecision::Accept, tmp.path().string(), false})),
            "the destination is not approved for this transfer");
  // This accept passes true as the last argument, and the remembered destination is checked below.
  EXPECT_EQ(ask(DecideRequest{id, NearbyDecision::Accept, approved, true}),
            decltype(NearbyResponse::body)(TransferDone{id}));
  std::ifstream saved(std::filesystem::path(approved) / "Sketch.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "lines\n");
  EXPECT_EQ(transfer(id).state, State::Completed);
  EXPECT_EQ(runtime.remembered_destination(), approved);
}

TEST_F(NearbyTest, AnOfferNeverReplacesAnExistingItemAndCanBeDeclined) {
  const auto approved = tmp.path().string();
  std::ofstream(tmp.path() / "Sketch.txt") << "mine";
  const Uuid id = runtime.offer_incoming(phone, "Sketch.txt", "theirs", {approved});
  // An existing item with the same name makes the accept fail; its content stays "mine".
  EXPECT_TRUE(refusal(ask(DecideRequest{id, NearbyDecision::Accept, approved, false}))
                  .starts_with("could not save: "));
  std::ifstream kept(tmp.path() / "Sketch.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
  // Declining needs no destination and clears the approved list.
  EXPECT_EQ(ask(DecideRequest{id, NearbyDecision::Decline, "", false}),
            decltype(NearbyResponse::body)(TransferDone{id}));
  EXPECT_EQ(transfer(id).state, State::Declined);
  EXPECT_TRUE(transfer(id).approved_destinations.empty());
}

// All three frames are written before any answer is read. The answers must come back in the same
// order, carrying the same ids.
TEST(NearbyService, AnswersEveryFrameOnOneConnectionInOrder) {
  auto runtime = std::make_shared<NearbyRuntime>(devices());
  auto service = NearbyService::on_socket_pair(runtime);
  ASSERT_TRUE(service) << service.error();
  sys::UniqueFd client = (*service)->take_client();
  for (std::uint64_t id : {7u, 8u, 9u}) {
    testing::send_frame(client.get(), encode_nearby_request({"app", id, StatusRequest{}}));
  }
  for (std::uint64_t id : {7u, 8u, 9u}) {
    auto frame = wire_frame::read_frame(client.get(),
                                        wire_frame::poll_until(wire_frame::deadline_after(5s)));
    ASSERT_TRUE(frame);
    const auto response = decode_nearby_response(*frame).value();
    EXPECT_EQ(response.request_id, id);
    EXPECT_EQ(std::get<NearbyStatus>(response.body).devices.size(), 3u);
  }
  // A one-byte payload that cannot be decoded gets a refusal frame; the connection is not dropped.
  testing::send_frame(client.get(), {0x01});
  auto frame =
      wire_frame::read_frame(client.get(), wire_frame::poll_until(wire_frame::deadline_after(5s)));
  ASSERT_TRUE(frame);
  const auto refused = decode_nearby_response(*frame).value();
  EXPECT_TRUE(
      std::get<NearbyRefused>(refused.body).error.starts_with("the request could not be read"));
}

}  // namespace
}  // namespace workspace_sim
