/*
 * Tests ShareService on a socket in a temporary folder. Each exchange opens a fresh connection.
 * The fixture's handler answers every request with a link naming the request's variant index, so
 * answers show which kind was decoded. The tests cover the request log, every forced refusal code,
 * refusals for undecodable and oversize frames, and replacing a stale socket file and removing it
 * when the service stops.
 */
#include "workspace_sim/share_service.h"

#include <gtest/gtest.h>

#include "raw_client.h"
#include "temp_folder.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;

// Fills all bytes with n, giving distinct, repeatable record ids.
Uuid record(std::uint8_t n) {
  Uuid id;
  id.bytes.fill(n);
  return id;
}

PublicKey key(std::uint8_t n) {
  PublicKey k;
  k.fill(n);
  return k;
}

// One exchange with the service as a client makes it: connect, one frame out, one frame back.
std::expected<ShareResponse, std::string> call(const std::filesystem::path& socket,
                                               const std::vector<std::uint8_t>& payload) {
  // Every call uses a new connection, matching the service's one exchange per connection.
  auto fd = testing::connect_to(socket);
  if (!fd) return std::unexpected(std::string("connect failed"));
  testing::send_frame(fd.get(), payload);
  auto frame =
      wire_frame::read_frame(fd.get(), wire_frame::poll_until(wire_frame::deadline_after(5s)));
  // A read failure or an undecodable reply becomes error text, so tests can print it.
  if (!frame) return std::unexpected(frame.error().text());
  auto response = decode_share_response(*frame);
  if (!response) return std::unexpected(response.error().text);
  return *response;
}

// A service whose handler answers every request with a link naming the request's kind.
struct ShareServiceTest : ::testing::Test {
  files::testing::TempFolder tmp;
  std::unique_ptr<ShareService> service;
  void SetUp() override {
    auto started = ShareService::start(tmp.path() / "share.sock", [](const ShareRequest& r) {
      // The index is 0 for a person share and 2 for a revoke, as the first test expects.
      return ShareResponse(ShareLink{"kind " + std::to_string(r.index())});
    });
    ASSERT_TRUE(started) << started.error();
    service = std::move(*started);
  }
  ShareResponse ask(const ShareRequest& request) {
    auto response = call(tmp.path() / "share.sock", encode_share_request(request));
    EXPECT_TRUE(response) << response.error();
    // A failed exchange yields a default refusal so the test can go on past the failed
    // expectation.
    return response.value_or(ShareRefused{});
  }
};

TEST_F(ShareServiceTest, AnswersWhatTheHandlerDecidesAndRecordsTheRequests) {
  const ShareRequest person =
      SharePersonRequest{record(1), key(1), {key(2)}, SharePermission::Edit, std::nullopt};
  const ShareRequest revoke = RevokeGrantRequest{record(2)};
  EXPECT_EQ(ask(person), ShareResponse(ShareLink{"kind 0"}));
  EXPECT_EQ(ask(revoke), ShareResponse(ShareLink{"kind 2"}));
  // Requests are logged in the order they arrived.
  EXPECT_EQ(service->requests(), (std::vector<ShareRequest>{person, revoke}));
}

TEST_F(ShareServiceTest, EveryRefusalCodeCanBeAsked) {
  // Codes 0 through 5 are each forced in turn, whatever the handler would answer. Setting nullopt
  // then restores the handler's answer.
  for (int code = 0; code <= 5; ++code) {
    service->refuse_every_request(static_cast<ShareRefusalCode>(code));
    EXPECT_EQ(ask(RevokeGrantRequest{}),
              ShareResponse(ShareRefused{static_cast<ShareRefusalCode>(code)}));
  }
  service->refuse_every_request(std::nullopt);
  EXPECT_EQ(ask(RevokeGrantRequest{}), ShareResponse(ShareLink{"kind 2"}));
}

TEST_F(ShareServiceTest, UnreadableRequestsAreRefused) {
  // A lone byte cannot be decoded as a request, so it is answered with InvalidRequest.
  EXPECT_EQ(call(tmp.path() / "share.sock", {0x09}).value(),
            ShareResponse(ShareRefused{ShareRefusalCode::InvalidRequest}));
  auto fd = testing::connect_to(tmp.path() / "share.sock");
  // Only a header one byte over the maximum is sent, with no body. The service answers
  // FrameTooLarge without reading a payload.
  const auto p = wire_frame::length_prefix(wire_frame::kMaxFrameLength + 1);
  ASSERT_TRUE(wire_frame::write_all(fd.get(), p, wire_frame::poll_until(std::nullopt)));
  auto frame =
      wire_frame::read_frame(fd.get(), wire_frame::poll_until(wire_frame::deadline_after(5s)));
  ASSERT_TRUE(frame);
  EXPECT_EQ(decode_share_response(*frame).value(),
            ShareResponse(ShareRefused{ShareRefusalCode::FrameTooLarge}));
}

TEST(ShareServiceStart, ReplacesAStaleSocketAndRemovesItWhenStopped) {
  files::testing::TempFolder tmp;
  const auto path = tmp.path() / "share.sock";
  {
    // What a killed service leaves behind: a socket file nobody listens on.
    sys::UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    // The socket is bound and then closed at the end of this scope, which leaves its file behind.
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  }
  ASSERT_TRUE(std::filesystem::is_socket(path));
  {
    // Starting on the stale path succeeds because listen removes the old socket file first.
    auto service =
        ShareService::start(path, [](const auto&) { return ShareResponse(ShareRefused{}); });
    ASSERT_TRUE(service) << service.error();
    EXPECT_EQ(call(path, encode_share_request(RevokeGrantRequest{})).value(),
              ShareResponse(ShareRefused{}));
  }
  // Destroying the service stopped its server, which removed the socket file.
  EXPECT_FALSE(std::filesystem::exists(path));
  // A missing parent folder makes bind fail, so start returns an error; the empty handler is never
  // called.
  EXPECT_FALSE(ShareService::start(tmp.path() / "missing" / "share.sock", {}));
}

}  // namespace
}  // namespace workspace_sim
