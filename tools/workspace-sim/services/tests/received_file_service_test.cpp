#include "workspace_sim/received_file_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "raw_client.h"
#include "workspace_sim/received_shelf.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;

struct ReceivedServiceTest : ::testing::Test {
  testing::TempDir tmp;
  std::shared_ptr<ReceivedShelf> shelf;
  std::unique_ptr<ReceivedFileService> service;
  void SetUp() override {
    std::ofstream(tmp.path / "report.txt") << "quarterly numbers\n";
    shelf = std::make_shared<ReceivedShelf>(tmp.path / "inbox");
    shelf->add_link("vask://share/report", tmp.path / "report.txt");
    auto started = ReceivedFileService::start([s = shelf](const auto& r) { return s->handle(r); });
    ASSERT_TRUE(started) << started.error();
    service = std::move(*started);
  }
  ReceivedResponse ask(const ReceivedRequest& request) {
    testing::send_frame(service->client_fd(), encode_received_request(request));
    auto frame = wire_frame::read_frame(service->client_fd(),
                                        wire_frame::poll_until(wire_frame::deadline_after(5s)));
    EXPECT_TRUE(frame);
    if (!frame) return {};
    return decode_received_response(*frame).value();
  }
};

TEST_F(ReceivedServiceTest, AdmittingALinkPlacesTheFileInTheInbox) {
  const auto response = ask({1, AdmitLinkRequest{"vask://share/report"}});
  const auto& admitted = std::get<ShareAdmitted>(response.body);
  EXPECT_TRUE(admitted.present);
  EXPECT_EQ(admitted.record.item_name, "report.txt");
  EXPECT_EQ(admitted.record.local_path, (tmp.path / "inbox").string());
  EXPECT_TRUE(std::filesystem::exists(tmp.path / "inbox" / "report.txt"));
  // The same connection serves the next request, and a second admission is the same one.
  const auto again = ask({1, AdmitLinkRequest{"vask://share/report"}});
  EXPECT_EQ(std::get<ShareAdmitted>(again.body).record.admission_id, admitted.record.admission_id);
}

TEST_F(ReceivedServiceTest, Refusals) {
  shelf->refuse_link("vask://share/old", ReceivedRefusalCode::LinkExpired);
  struct Case {
    ReceivedRequest request;
    ReceivedRefusalCode code;
  };
  const Case cases[] = {
      {{1, AdmitLinkRequest{"vask://share/unknown"}}, ReceivedRefusalCode::UnknownLink},
      {{1, AdmitLinkRequest{"vask://share/old"}}, ReceivedRefusalCode::LinkExpired},
      {{2, AdmitLinkRequest{"vask://share/report"}}, ReceivedRefusalCode::UnsupportedVersion},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ask(c.request).body, decltype(ReceivedResponse::body)(ReceivedRefused{c.code}));
  }
  EXPECT_EQ(service->requests().size(), 2u);  // the other version is refused before the shelf
}

TEST_F(ReceivedServiceTest, WhileTheMountStartsNothingIsCopiedYet) {
  shelf->set_mount_starting(true);
  const auto response = ask({1, AdmitLinkRequest{"vask://share/report"}});
  EXPECT_FALSE(std::get<ShareAdmitted>(response.body).present);
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "inbox" / "report.txt"));
}

TEST_F(ReceivedServiceTest, AClosingFaultEndsTheConnection) {
  service->set_fault(FaultMode::CloseBeforeAnswer);
  testing::send_frame(service->client_fd(),
                      encode_received_request({1, AdmitLinkRequest{"vask://share/report"}}));
  const testing::Seen seen = testing::read_raw(service->client_fd(), 2000ms);
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.bytes.empty());
}

}  // namespace
}  // namespace workspace_sim
