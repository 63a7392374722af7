#include "workspace_sim/share_service.h"

#include <gtest/gtest.h>

#include "raw_client.h"
#include "workspace_sim/share_book.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;

constexpr std::uint64_t kNow = 1'700'000'000'000;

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
  auto fd = testing::connect_to(socket);
  if (!fd) return std::unexpected(std::string("connect failed"));
  testing::send_frame(fd.get(), payload);
  auto frame =
      wire_frame::read_frame(fd.get(), wire_frame::poll_until(wire_frame::deadline_after(5s)));
  if (!frame) return std::unexpected(frame.error().text());
  auto response = decode_share_response(*frame);
  if (!response) return std::unexpected(response.error().text);
  return *response;
}

struct ShareServiceTest : ::testing::Test {
  testing::TempDir tmp;
  ShareBook book{key(0xEE), [] { return kNow; }};
  std::unique_ptr<ShareService> service;
  void SetUp() override {
    auto started = ShareService::start(tmp.path / "share.sock",
                                       [this](const auto& r) { return book.handle(r); });
    ASSERT_TRUE(started) << started.error();
    service = std::move(*started);
  }
  ShareResponse ask(const ShareRequest& request) {
    auto response = call(tmp.path / "share.sock", encode_share_request(request));
    EXPECT_TRUE(response) << response.error();
    return response.value_or(ShareRefused{});
  }
};

TEST_F(ShareServiceTest, AnswersWhatTheBookDecidesAndRecordsTheRequests) {
  const auto created =
      ask(SharePersonRequest{record(1), key(1), {key(2)}, SharePermission::Edit, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ShareCreated>(created));
  EXPECT_EQ(std::get<ShareCreated>(created).recipient, key(1));
  EXPECT_EQ(std::get<ShareCreated>(created).granted_by, key(0xEE));
  EXPECT_EQ(std::get<ShareCreated>(created).delivery, DeliveryState::Pending);
  const auto link = ask(ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 1});
  ASSERT_TRUE(std::holds_alternative<ShareLink>(link));
  EXPECT_TRUE(std::get<ShareLink>(link).link.starts_with("vask://share/"));
  EXPECT_EQ(service->requests().size(), 2u);
  EXPECT_EQ(book.grants().size(), 2u);
}

TEST_F(ShareServiceTest, RevokingTwiceReportsTheGrantInactive) {
  ask(ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 1});
  const Uuid grant = book.grants().front().grant_id;
  EXPECT_EQ(ask(RevokeGrantRequest{grant}), ShareResponse(GrantRevoked{grant, true}));
  EXPECT_EQ(ask(RevokeGrantRequest{grant}), ShareResponse(GrantRevoked{grant, false}));
  EXPECT_EQ(ask(RevokeGrantRequest{record(9)}),
            ShareResponse(ShareRefused{ShareRefusalCode::RecordNotFound}));
}

TEST_F(ShareServiceTest, TheBooksRules) {
  std::vector<PublicKey> many;
  for (int i = 0; i < 33; ++i)
    many.push_back(key(static_cast<std::uint8_t>(i)));
  struct Case {
    const char* name;
    ShareRequest request;
    ShareRefusalCode code;
  };
  const Case cases[] = {
      {"no device", SharePersonRequest{record(1), key(1), {}, SharePermission::View, {}},
       ShareRefusalCode::InvalidRequest},
      {"33 devices", SharePersonRequest{record(1), key(1), many, SharePermission::View, {}},
       ShareRefusalCode::InvalidRequest},
      {"person share that expired",
       SharePersonRequest{record(1), key(1), {key(2)}, SharePermission::View, kNow},
       ShareRefusalCode::InvalidRequest},
      {"link that expired", ShareLinkRequest{record(1), SharePermission::View, kNow, 1},
       ShareRefusalCode::InvalidRequest},
      {"link of 0 uses", ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 0},
       ShareRefusalCode::InvalidRequest},
      {"link of 1,001 uses", ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 1001},
       ShareRefusalCode::InvalidRequest},
      {"unknown record", ShareLinkRequest{record(7), SharePermission::View, kNow + 1, 1},
       ShareRefusalCode::RecordNotFound},
  };
  book.set_known_records({record(1)});
  for (const Case& c : cases) {
    EXPECT_EQ(ask(c.request), ShareResponse(ShareRefused{c.code})) << c.name;
  }
  EXPECT_TRUE(book.grants().empty());
}

TEST_F(ShareServiceTest, ARecordHoldsAtMost64Grants) {
  for (std::size_t i = 0; i < ShareBook::kMaxGrantsPerRecord; ++i) {
    ASSERT_TRUE(std::holds_alternative<ShareLink>(
        ask(ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 1})));
  }
  EXPECT_EQ(ask(ShareLinkRequest{record(1), SharePermission::View, kNow + 1, 1}),
            ShareResponse(ShareRefused{ShareRefusalCode::LimitReached}));
}

TEST_F(ShareServiceTest, DeliveryIsImmediateWhenEveryDeviceIsOnline) {
  book.set_online_devices({key(2), key(3)});
  const auto both =
      ask(SharePersonRequest{record(1), key(1), {key(2), key(3)}, SharePermission::View, {}});
  const auto one_offline =
      ask(SharePersonRequest{record(1), key(1), {key(2), key(4)}, SharePermission::View, {}});
  EXPECT_EQ(std::get<ShareCreated>(both).delivery, DeliveryState::Delivered);
  EXPECT_EQ(std::get<ShareCreated>(one_offline).delivery, DeliveryState::Pending);
}

TEST_F(ShareServiceTest, EveryRefusalCodeCanBeAsked) {
  for (int code = 0; code <= 5; ++code) {
    book.refuse_all(static_cast<ShareRefusalCode>(code));
    EXPECT_EQ(ask(RevokeGrantRequest{}),
              ShareResponse(ShareRefused{static_cast<ShareRefusalCode>(code)}));
  }
}

TEST_F(ShareServiceTest, ChangesAreReportedPerRecord) {
  std::vector<Uuid> changed;
  book.on_change([&](const Uuid& r) { changed.push_back(r); });
  ask(ShareLinkRequest{record(3), SharePermission::View, kNow + 1, 1});
  const Uuid grant = book.grants().front().grant_id;
  ask(RevokeGrantRequest{grant});
  ask(RevokeGrantRequest{grant});  // already inactive: nothing changes
  EXPECT_EQ(changed, (std::vector<Uuid>{record(3), record(3)}));
}

TEST_F(ShareServiceTest, UnreadableRequestsAreRefused) {
  EXPECT_EQ(call(tmp.path / "share.sock", {0x09}).value(),
            ShareResponse(ShareRefused{ShareRefusalCode::InvalidRequest}));
  auto fd = testing::connect_to(tmp.path / "share.sock");
  const auto p = wire_frame::length_prefix(wire_frame::kMaxFrameLength + 1);
  ASSERT_TRUE(wire_frame::write_all(fd.get(), p, wire_frame::poll_until(std::nullopt)));
  auto frame =
      wire_frame::read_frame(fd.get(), wire_frame::poll_until(wire_frame::deadline_after(5s)));
  ASSERT_TRUE(frame);
  EXPECT_EQ(decode_share_response(*frame).value(),
            ShareResponse(ShareRefused{ShareRefusalCode::FrameTooLarge}));
}

TEST(ShareServiceStart, ReplacesAStaleSocketAndRemovesItWhenStopped) {
  testing::TempDir tmp;
  const auto path = tmp.path / "share.sock";
  {
    // What a killed service leaves behind: a socket file nobody listens on.
    sys::UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  }
  ASSERT_TRUE(std::filesystem::is_socket(path));
  {
    auto service =
        ShareService::start(path, [](const auto&) { return ShareResponse(ShareRefused{}); });
    ASSERT_TRUE(service) << service.error();
    EXPECT_EQ(call(path, encode_share_request(RevokeGrantRequest{})).value(),
              ShareResponse(ShareRefused{}));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(ShareService::start(tmp.path / "missing" / "share.sock", {}));
}

}  // namespace
}  // namespace workspace_sim
