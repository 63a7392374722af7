/*
 * Checks the nearby message codec in four ways: one request against its exact bytes, every request
 * and response kind through an encode/decode round trip, the fixed values of the transfer states,
 * and malformed payloads against their error text. id_of makes distinct identifiers by filling
 * every byte with one value.
 */
#include "runtime_collab/nearby.h"

#include <gtest/gtest.h>

namespace runtime_collab {
namespace {

using Bytes = std::vector<std::uint8_t>;

Uuid id_of(std::uint8_t fill) {
  Uuid id;
  id.bytes.fill(fill);
  return id;
}

TEST(NearbyMessages, AStatusRequestIsSenderIdAndVariant) {
  const NearbyRequest request{"app", 300, StatusRequest{}};
  // 0x03 is the length of "app", followed by its three characters. Next comes 300 as a varint: its
  // low seven bits 0x2C with the continuation bit make 0xAC, and the remaining 0b10 makes 0x02.
  // Last is variant index 0, which has no body.
  EXPECT_EQ(encode_nearby_request(request), (Bytes{0x03, 'a', 'p', 'p', 0xAC, 0x02, 0x00}));
}

TEST(NearbyMessages, EveryRequestRoundTrips) {
  // The last request id sits near the top of the u64 range, so its varint runs to full width. The
  // two DecideRequests cover accepting with a destination and declining with an empty one.
  const NearbyRequest requests[] = {
      {"so.vask.file-explorer", 0, StatusRequest{}},
      {"so.vask.file-explorer", 1, SendRequest{id_of(1), "/home/ada/report.pdf"}},
      {"so.vask.file-explorer", 2,
       DecideRequest{id_of(2), NearbyDecision::Accept, "/var/workspace/Inbox", true}},
      {"so.vask.file-explorer", 3, DecideRequest{id_of(2), NearbyDecision::Decline, "", false}},
      {"so.vask.file-explorer", 4, RetryRequest{id_of(3)}},
      {"so.vask.file-explorer", ~std::uint64_t{0} - 1, CancelRequest{id_of(4)}},
  };
  for (const NearbyRequest& r : requests) {
    auto decoded = decode_nearby_request(encode_nearby_request(r));
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(*decoded, r);
  }
}

TEST(NearbyMessages, EveryResponseRoundTrips) {
  NearbyTransferStatus offer;
  offer.transfer_id = id_of(5);
  offer.peer_device = id_of(6);
  offer.direction = NearbyDirection::Incoming;
  offer.state = NearbyTransferState::Offered;
  offer.item_name = "Holiday.jpg";
  offer.size_bytes = 5'000'000;
  offer.approved_destinations = {{id_of(8), "Photos", "/var/workspace/Photos"},
                                 {id_of(9), "Inbox", "/var/workspace/Inbox"}};
  NearbyTransferStatus failed;
  failed.state = NearbyTransferState::Failed;
  failed.retryable = true;
  failed.error = "the device went out of range";
  // failed keeps default ids, direction and sizes, so default values must round-trip as well.
  const NearbyResponse responses[] = {
      {1, NearbyStatus{{{id_of(6), "Ada's tablet", true}}, {offer, failed}}},
      {2, TransferQueued{id_of(7)}},
      {3, TransferDone{id_of(7)}},
      {4, NearbyRefused{"nearby transfer is not retryable"}},
  };
  for (const NearbyResponse& r : responses) {
    auto decoded = decode_nearby_response(encode_nearby_response(r));
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(*decoded, r);
  }
}

TEST(NearbyMessages, TransferStatesKeepTheirValues) {
  // Clients decide what a transfer offers by these numbers: 0 and 1 wait for a decision, 2 and
  // 3 can be cancelled, 5 can be retried.
  EXPECT_EQ(static_cast<int>(NearbyTransferState::Offered), 0);
  EXPECT_EQ(static_cast<int>(NearbyTransferState::AwaitingReceiver), 1);
  EXPECT_EQ(static_cast<int>(NearbyTransferState::Queued), 2);
  EXPECT_EQ(static_cast<int>(NearbyTransferState::InProgress), 3);
  EXPECT_EQ(static_cast<int>(NearbyTransferState::Failed), 5);
  // Declined is 7, the highest state index get_transfer accepts, so this round trip exercises the
  // upper bound.
  NearbyTransferStatus declined;
  declined.state = NearbyTransferState::Declined;
  const NearbyResponse response{1, NearbyStatus{{}, {declined}}};
  auto decoded = decode_nearby_response(encode_nearby_response(response));
  ASSERT_TRUE(decoded) << decoded.error().text;
  EXPECT_EQ(*decoded, response);
}

TEST(NearbyMessages, MalformedMessagesAreRefused) {
  // The first payload is response id 1 with variant 4, above 3. The second is a request with an
  // empty sender id, id 1 and variant 5. The third is a refusal with empty text, followed by one
  // byte too many.
  EXPECT_EQ(decode_nearby_response(Bytes{0x01, 0x04}).error().text, "unknown variant 4");
  EXPECT_EQ(decode_nearby_request(Bytes{0x00, 0x01, 0x05}).error().text, "unknown variant 5");
  EXPECT_EQ(decode_nearby_response(Bytes{0x01, 0x03, 0x00, 0x00}).error().text,
            "1 trailing bytes after value");
}

}  // namespace
}  // namespace runtime_collab
