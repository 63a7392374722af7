#include "files_app/nearby_catalog.h"

#include <gtest/gtest.h>

#include "files_app/action_catalog.h"

namespace files::app {
namespace {

namespace va = vask_actions;
namespace rc = runtime_collab;
using State = rc::NearbyTransferState;

collab_types::Uuid id(std::uint8_t n) {
  collab_types::Uuid u;
  u.bytes.fill(n);
  return u;
}

rc::NearbyTransferStatus transfer(std::uint8_t n, State state, std::string name) {
  rc::NearbyTransferStatus t;
  t.transfer_id = id(n);
  t.state = state;
  t.item_name = std::move(name);
  return t;
}

std::vector<std::string> names(const va::Resource& r) {
  std::vector<std::string> out;
  for (const auto& a : r.actions)
    out.push_back(a.name());
  return out;
}

TEST(NearbyCatalog, LocatorsHaveTheirKnownAnswers) {
  EXPECT_EQ(nearby_locator("transfer", id(0xa1)), "cc648992a16ecbf2fa1b482ff342b0ff");
  EXPECT_EQ(nearby_locator("destination", id(0xd1)), "6c4f36e12c6f47be124d246b2081e5a7");
  EXPECT_EQ(nearby_transfer_resource_id(id(0xa1)),
            "nearby-transfer:cc648992a16ecbf2fa1b482ff342b0ff");
}

TEST(NearbyCatalog, EachTransferOffersWhatItsStateAllows) {
  auto offer = transfer(0xa1, State::Offered, "Harbour sketch.txt");
  offer.direction = rc::NearbyDirection::Incoming;
  offer.approved_destinations = {{id(0xd1), "Documents", "/w/Documents"},
                                 {id(0xd2), "Workspace", "/w"}};
  auto resumable = transfer(0xb1, State::Failed, "a.txt");
  resumable.retryable = true;
  rc::NearbyStatus status;
  status.transfers = {offer,
                      resumable,
                      transfer(0xb2, State::Failed, "b.txt"),
                      transfer(0xc1, State::InProgress, "c.txt"),
                      transfer(0xc2, State::Queued, "d.txt"),
                      transfer(0xc3, State::Completed, "e.txt")};
  const auto resources = nearby_transfer_resources(status);
  // A failure the runtime cannot resume and a completed transfer offer nothing.
  ASSERT_EQ(resources.size(), 4u);
  const va::Resource& o = resources[0];
  EXPECT_EQ(o.kind, "files.nearby-transfer");
  EXPECT_EQ(o.label, "Harbour sketch.txt");
  EXPECT_EQ(names(o), (std::vector<std::string>{"accept-6c4f36e12c6f47be124d246b2081e5a7",
                                                "accept-" + nearby_locator("destination", id(0xd2)),
                                                "decline"}));
  const va::ActionSpec& accept = o.actions[0];
  EXPECT_EQ(accept.title(), "Save to Documents");
  EXPECT_EQ(accept.target(), "files.nearby-decide");
  EXPECT_EQ(accept.kind(), OperationKind::Effect);
  EXPECT_EQ(accept.payload().text(),
            "[\"accept\",\"" + id(0xa1).to_string() + "\",\"" + id(0xd1).to_string() + "\",false]");
  EXPECT_EQ(o.actions[2].title(), "Nearby Send declined.");
  EXPECT_EQ(o.actions[2].payload().text(), "[\"decline\",\"" + id(0xa1).to_string() + "\"]");
  EXPECT_EQ(names(resources[1]), std::vector<std::string>{"retry"});
  EXPECT_EQ(resources[1].actions[0].title(), "Retry");
  EXPECT_EQ(resources[1].actions[0].target(), "files.nearby-retry");
  EXPECT_EQ(resources[1].actions[0].payload().text(), "\"" + id(0xb1).to_string() + "\"");
  EXPECT_EQ(names(resources[2]), std::vector<std::string>{"cancel"});
  EXPECT_EQ(resources[2].actions[0].title(), "Nearby Send cancelled.");
  EXPECT_EQ(resources[2].actions[0].target(), "files.nearby-cancel");
  EXPECT_EQ(names(resources[3]), std::vector<std::string>{"cancel"});
}

TEST(NearbyCatalog, AnOfferWithoutDestinationsCanOnlyBeDeclined) {
  auto offer = transfer(0xa1, State::Offered, "x");
  offer.direction = rc::NearbyDirection::Incoming;
  rc::NearbyStatus status;
  status.transfers = {offer};
  const auto resources = nearby_transfer_resources(status);
  ASSERT_EQ(resources.size(), 1u);
  EXPECT_EQ(names(resources[0]), std::vector<std::string>{"decline"});
}

TEST(NearbyCatalog, ALookedUpEntryIsSentToEachOnlineDevice) {
  model::FileEntry entry;
  entry.name = "notes.txt";
  entry.path = "/data/folder/notes.txt";
  Facts facts;
  facts.folder = "/data/folder";
  std::vector<model::FileEntry> entries{entry};
  facts.entries = entries;
  facts.nearby.devices = {{id(0x01), "Ada's phone", true}, {id(0x02), "Ada's watch", false}};
  auto offer = transfer(0xa1, State::Offered, "x");
  offer.direction = rc::NearbyDirection::Incoming;
  facts.nearby.transfers = {offer};

  const std::string entry_id = entry_resource_id(entry);
  auto looked_up = lookup_resource(facts, entry_id);
  ASSERT_TRUE(looked_up);
  EXPECT_EQ(names(*looked_up),
            (std::vector<std::string>{"open", "rename", "send-nearby", "send-nearby-010101010101",
                                      "copy", "cut", "trash", "properties", "sharing"}));
  const va::ActionSpec& send = *looked_up->find_action("send-nearby-010101010101");
  EXPECT_EQ(send.title(), "Send to Ada's phone");
  EXPECT_EQ(send.target(), "files.nearby-send");
  EXPECT_EQ(send.kind(), OperationKind::Effect);
  EXPECT_EQ(send.payload().text(), "[\"" + entry_id + "\",\"" + id(0x01).to_string() + "\"]");
  EXPECT_TRUE(send.is_background());

  // The listing's entries do not offer it; the folder lists the transfers first, and so does
  // its lookup.
  va::Resource root = build_listing(facts);
  EXPECT_EQ(root.children.front().kind, "files.nearby-transfer");
  EXPECT_EQ(root.children.back().find_action("send-nearby"), nullptr);
  auto folder = lookup_resource(facts, folder_resource_id("/data/folder"));
  ASSERT_TRUE(folder);
  ASSERT_EQ(folder->children.size(), 1u);
  EXPECT_EQ(folder->children[0].id, nearby_transfer_resource_id(id(0xa1)));
}

}  // namespace
}  // namespace files::app
