/*
 * Tests ReceivedFileService over the descriptor it hands to the test. The fixture's handler admits
 * every link with the local path "/received/<link>". The tests check that one connection serves
 * requests in turn, that version mismatches and undecodable frames are refused without being
 * logged, and that the CloseBeforeAnswer fault closes with no bytes sent.
 */
#include "workspace_sim/received_file_service.h"

#include <gtest/gtest.h>

#include "raw_client.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;

// A service whose handler admits every link into a folder named after it.
struct ReceivedServiceTest : ::testing::Test {
  std::unique_ptr<ReceivedFileService> service;
  void SetUp() override {
    auto started = ReceivedFileService::start([](const ReceivedRequest& r) {
      // std::get requires an admit request; every request these tests let through to the handler
      // is one.
      const auto& link = std::get<AdmitLinkRequest>(r.body).link;
      return ReceivedResponse{.body = ShareAdmitted{true, {{}, "item", "/received/" + link}}};
    });
    ASSERT_TRUE(started) << started.error();
    service = std::move(*started);
  }
  // Sends one frame, waits up to five seconds for the reply and decodes it. An undecodable reply
  // makes value() throw.
  ReceivedResponse ask(const ReceivedRequest& request) {
    testing::send_frame(service->client_fd(), encode_received_request(request));
    auto frame = wire_frame::read_frame(service->client_fd(),
                                        wire_frame::poll_until(wire_frame::deadline_after(5s)));
    EXPECT_TRUE(frame);
    if (!frame) return {};
    return decode_received_response(*frame).value();
  }
};

TEST_F(ReceivedServiceTest, OneConnectionServesOneRequestAfterAnother) {
  for (const char* link : {"a", "b"}) {
    // The first field, 1, is the version the service accepts. The next test shows that 2 is
    // refused.
    const auto response = ask({1, AdmitLinkRequest{link}});
    EXPECT_EQ(std::get<ShareAdmitted>(response.body).record.local_path,
              "/received/" + std::string(link));
  }
  // Both admitted requests are logged.
  EXPECT_EQ(service->requests().size(), 2u);
}

TEST_F(ReceivedServiceTest, WhatCannotBeReadIsRefusedBeforeTheHandler) {
  const auto other_version = ask({2, AdmitLinkRequest{"a"}});
  EXPECT_EQ(std::get<ReceivedRefused>(other_version.body).code,
            ReceivedRefusalCode::UnsupportedVersion);
  testing::send_frame(service->client_fd(), {0x01});
  auto frame = wire_frame::read_frame(service->client_fd(),
                                      wire_frame::poll_until(wire_frame::deadline_after(5s)));
  ASSERT_TRUE(frame);
  EXPECT_EQ(std::get<ReceivedRefused>(decode_received_response(*frame).value().body).code,
            ReceivedRefusalCode::InvalidRequest);
  // Neither refused request reached the log.
  EXPECT_TRUE(service->requests().empty());
}

TEST_F(ReceivedServiceTest, AClosingFaultEndsTheConnection) {
  service->set_fault(FaultMode::CloseBeforeAnswer);
  testing::send_frame(service->client_fd(), encode_received_request({1, AdmitLinkRequest{"a"}}));
  // Two seconds is long enough for the close to arrive. Bytes would mean a partial answer.
  const testing::Seen seen = testing::read_raw(service->client_fd(), 2000ms);
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.bytes.empty());
}

}  // namespace
}  // namespace workspace_sim
