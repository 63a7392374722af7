/*
 * Checks that every fault mode name parses back to its mode. For each mode, it then checks what
 * raw bytes a client of a real ShareService receives after one request, and whether the service
 * closes the connection. The handler always answers with the same link, so the expected bytes can
 * be built in advance.
 */
#include "workspace_sim/fault_mode.h"

#include <gtest/gtest.h>

#include "raw_client.h"
#include "temp_folder.h"
#include "workspace_sim/share_service.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using collab_messages::ShareLink;
using testing::Seen;

// Gives only the length header for n, with no payload. It stands for modes that announce a frame
// without sending it.
std::vector<std::uint8_t> prefix(std::uint32_t n) {
  const auto p = wire_frame::length_prefix(n);
  return {p.begin(), p.end()};
}

TEST(FaultModes, NamesRoundTrip) {
  for (FaultMode mode : all_fault_modes())
    EXPECT_EQ(parse_fault_mode(fault_mode_name(mode)), mode);
  // An unknown name parses to nullopt.
  EXPECT_EQ(parse_fault_mode("sometimes"), std::nullopt);
}

// Each mode on a real share service connection: the bytes the client receives, and whether the
// service hangs up or keeps the connection open without finishing its answer.
TEST(FaultModes, WhatAClientSeesOnTheWire) {
  const auto answer = collab_messages::encode_share_response(ShareLink{"vask://share/x"});
  // The answer plus one zero byte, framed as a single payload, is what TrailingByte is expected to
  // send.
  auto with_trailing = answer;
  with_trailing.push_back(0);
  struct Case {
    FaultMode mode;
    std::vector<std::uint8_t> bytes;
    bool closed;
  };
  const Case cases[] = {
      {FaultMode::None, testing::frame(answer), true},
      {FaultMode::Silent, {}, false},
      {FaultMode::CloseMidFrame, {0, 0}, true},
      {FaultMode::CloseBeforeAnswer, {}, true},
      {FaultMode::OversizeFrame, prefix(131'073), false},
      {FaultMode::TrailingByte, testing::frame(with_trailing), true},
      {FaultMode::EmptyFrame, prefix(0), true},
  };
  files::testing::TempFolder tmp;
  const auto& dir = tmp.path();
  auto service = ShareService::start(dir / "share.sock", [](const auto&) {
    return collab_messages::ShareResponse(ShareLink{"vask://share/x"});
  });
  ASSERT_TRUE(service) << service.error();
  for (const Case& c : cases) {
    (*service)->set_fault(c.mode);
    auto fd = testing::connect_to(dir / "share.sock");
    ASSERT_TRUE(fd);
    testing::send_frame(
        fd.get(), collab_messages::encode_share_request(collab_messages::RevokeGrantRequest{}));
    // Modes that leave the connection open end this read by the one-second timeout, with closed
    // false.
    const Seen seen = testing::read_raw(fd.get(), 1s);
    EXPECT_EQ(seen.bytes, c.bytes) << fault_mode_name(c.mode);
    EXPECT_EQ(seen.closed, c.closed) << fault_mode_name(c.mode);
  }
}

}  // namespace
}  // namespace workspace_sim
