// The services beside a mounted workspace: what they answer comes from the workspace, and what
// they change shows in the mount.

#include <gtest/gtest.h>

#include "model/collab_state.h"
#include "runtime_collab/nearby.h"
#include "sim_test_support.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

using namespace std::chrono_literals;
namespace msg = collab_messages;
namespace model = files::model;
using testing::MountedTest;

/// One request frame out on a handed-over descriptor and one response frame back.
std::vector<std::uint8_t> ask(int fd, const std::vector<std::uint8_t>& request) {
  // One five-second deadline covers both the write and the read, so a silent service fails the
  // test within that time.
  auto wait = wire_frame::poll_until(wire_frame::deadline_after(5s));
  EXPECT_TRUE(wire_frame::write_frame(fd, request, wait));
  auto frame = wire_frame::read_frame(fd, wait);
  // On failure the error text is printed and an empty vector is returned, which the caller's
  // decode then rejects.
  EXPECT_TRUE(frame) << frame.error().text();
  return frame.value_or(std::vector<std::uint8_t>{});
}

// Finds a descriptor by service name with a linear search over the handed-over list; an unknown
// name records a test failure and yields -1.
int handed_over(WorkspaceServices& services, std::string_view name) {
  for (const auto& s : services.handed_over()) {
    if (s.name == name) return s.fd;
  }
  ADD_FAILURE() << "no descriptor for " << name;
  return -1;
}

class Services : public MountedTest {
 protected:
  void SetUp() override {
    MountedTest::SetUp();
    // SetUp skips the test where FUSE is missing, and mounting after a skip would fail, so it
    // returns at once.
    if (IsSkipped()) return;
    // Every Services test starts with the demo and nearby-offers scenarios and the services
    // running.
    mount({}, {"demo", "nearby-offers"}, WithServices::Yes);
  }
};

/// The transfers the nearby runtime reports on its first status answer.
std::vector<runtime_collab::NearbyTransferStatus> nearby_transfers(WorkspaceServices& services) {
  using namespace runtime_collab;
  // A status request with request id 1 is sent over the "nearby" descriptor.
  auto status = decode_nearby_response(
      ask(handed_over(services, "nearby"),
          encode_nearby_request({"so.vask.file-explorer", 1, StatusRequest{}})));
  EXPECT_TRUE(status);
  // An empty list is returned when decoding fails or the answer is not a status.
  if (!status || !std::holds_alternative<NearbyStatus>(status->body)) return {};
  return std::get<NearbyStatus>(status->body).transfers;
}

TEST_F(Services, TheRootNamesTheShareSocketAndLinksAreAdmittedIntoTheMount) {
  // The root's share-control attribute gives the share socket path, built from a "runtime"
  // directory beside the mount root.
  EXPECT_EQ(testing::get(ws().root(), "user.vask.share-control"),
            WorkspaceServices::share_socket_path(ws().root().parent_path() / "runtime").string());
  EXPECT_TRUE(std::filesystem::is_socket(*testing::get(ws().root(), "user.vask.share-control")));

  // The record id of an item already in the mount is needed to make the link.
  auto record = *model::read_record_id(ws().path("Documents/Design brief.txt"));
  // The link is made directly through the workspace, valid for 1000 time units and for a single
  // use.
  auto link = ws().workspace().handle_share(
      msg::ShareLinkRequest{record, msg::SharePermission::View, ws().now() + 1000, 1});
  // Admitting the link goes over the "vask-fs" descriptor with request id 1, the same path a
  // client of the mount would take.
  const int fd = handed_over(ws().services(), "vask-fs");
  auto response = msg::decode_received_response(
      ask(fd, msg::encode_received_request(
                  {1, msg::AdmitLinkRequest{std::get<msg::ShareLink>(link).link}})));
  ASSERT_TRUE(response);
  const auto& admitted = std::get<msg::ShareAdmitted>(response->body);
  // local_path names the folder that holds the item, not the item itself.
  EXPECT_EQ(admitted.record.local_path, ws().path("Documents").string());
  EXPECT_TRUE(admitted.present);
}

TEST_F(Services, TheNearbyOfferIsSavedThroughTheMountAsANewItem) {
  using namespace runtime_collab;
  // The same nearby descriptor carries both the status request and the decision that follows it.
  const int fd = handed_over(ws().services(), "nearby");
  auto status = decode_nearby_response(
      ask(fd, encode_nearby_request({"so.vask.file-explorer", 1, StatusRequest{}})));
  ASSERT_TRUE(status);
  const auto& snapshot = std::get<NearbyStatus>(status->body);
  std::vector<std::string> names;
  for (const auto& d : snapshot.devices)
    names.push_back(d.name);
  // Device names come back in this order.
  EXPECT_EQ(names, (std::vector<std::string>{"Ada's phone", "Ada's tablet"}));
  ASSERT_EQ(snapshot.transfers.size(), 2u);
  const auto& offer = snapshot.transfers[0];
  EXPECT_EQ(offer.state, NearbyTransferState::Offered);
  EXPECT_EQ(snapshot.transfers[1].state, NearbyTransferState::Offered);
  std::vector<std::string> folders;
  for (const auto& d : offer.approved_destinations)
    folders.push_back(d.folder);
  // Offered destinations are the mount root first, then Documents.
  EXPECT_EQ(folders,
            (std::vector<std::string>{ws().root().string(), ws().path("Documents").string()}));
  EXPECT_EQ(offer.approved_destinations[1].label, "Documents");

  // Request id 2 accepts the first offer into Documents; the final false is passed as shown.
  auto done = decode_nearby_response(
      ask(fd, encode_nearby_request({"so.vask.file-explorer", 2,
                                     DecideRequest{offer.transfer_id, NearbyDecision::Accept,
                                                   ws().path("Documents").string(), false}})));
  ASSERT_TRUE(done);
  EXPECT_TRUE(std::holds_alternative<TransferDone>(done->body));
  const auto saved = ws().path("Documents") / offer.item_name;
  // The saved file must be as long as the offer announced.
  EXPECT_EQ(testing::slurp(saved).size(), offer.size_bytes);
  // A record id on the saved file shows it was written through the mount and not beside it.
  EXPECT_TRUE(model::read_record_id(saved)) << "the workspace took the new file in";
}

using NearbyOffersScenario = MountedTest;

// Each case mounts a fresh workspace with a different set of scenarios and counts the nearby
// offers.
TEST_F(NearbyOffersScenario, WithoutItNothingIsOfferedNearby) {
  struct Case {
    std::vector<std::string> scenarios;
    std::size_t offers;
  };
  const Case cases[] = {
      {{"demo"}, 0}, {{}, 0}, {{"nearby-offers"}, 2}, {{"demo", "nearby-offers"}, 2}};
  for (const Case& c : cases) {
    mount({}, c.scenarios, WithServices::Yes);
    // A failed ASSERT inside mount() returns only from mount(), so the test must stop here itself.
    if (HasFatalFailure()) return;
    std::string names;
    for (const auto& name : c.scenarios)
      names += name + " ";
    EXPECT_EQ(nearby_transfers(ws().services()).size(), c.offers) << "scenarios: " << names;
    // Drops this case's mount so that the next case can build its own.
    ws_.reset();
  }
}

// A fault is written as service=mode; each case states whether the parser takes the text.
TEST(ServiceFaults, AreNamedServiceEqualsMode) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // A refuse mode must name a share refusal code and is taken only for the share service; unknown
  // services, unknown modes and missing or empty modes are rejected.
  const Case cases[] = {{"share=silent", true},
                        {"received=trailing-byte", true},
                        {"nearby=close-mid-frame", true},
                        {"share=refuse-Internal", true},
                        {"received=refuse-Internal", false},
                        {"share=refuse-Sometimes", false},
                        {"printer=silent", false},
                        {"share", false},
                        {"share=", false}};
  for (const Case& c : cases) {
    ServiceFaults faults;
    EXPECT_EQ(parse_service_fault(c.text, faults).has_value(), c.accepted) << c.text;
  }
  // A single ServiceFaults collects the settings of successive parses.
  ServiceFaults faults;
  ASSERT_TRUE(parse_service_fault("nearby=oversize-frame", faults));
  ASSERT_TRUE(parse_service_fault("share=refuse-LimitReached", faults));
  EXPECT_EQ(faults.nearby, FaultMode::OversizeFrame);
  // A share refusal sets only share_refusal, so the share fault mode stays None.
  EXPECT_EQ(faults.share, FaultMode::None);
  EXPECT_EQ(faults.share_refusal, msg::ShareRefusalCode::LimitReached);
}

}  // namespace
}  // namespace workspace_sim
