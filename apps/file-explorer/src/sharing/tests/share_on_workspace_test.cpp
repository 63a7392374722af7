// Sharing end to end on the workspace simulator: a request sent with share_call to the socket
// the workspace root names becomes a grant that the mount's share projection of the file
// lists, read back with the program's own reader; a revoke marks it revoked.

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "collab_types/attribute_names.h"
#include "model/collab_state.h"
#include "sharing/share_call.h"
#include "workspace_sim/people.h"
#include "workspace_sim/test_mount.h"

namespace files::sharing {
namespace {

using namespace collab_messages;
using collab_types::GrantStatus;
using model::InWorkspace;
using model::ItemKind;

// Reads the root's share-control attribute into a 4,096-byte buffer. On any failure, including a
// value too long for the buffer, it returns an empty path, which the test then finds not absolute.
std::filesystem::path share_control(const std::filesystem::path& root) {
  std::string value(4096, '\0');
  const std::string name(collab_types::attribute_names::kShareControl);
  ssize_t n = ::lgetxattr(root.c_str(), name.c_str(), value.data(), value.size());
  value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return value;
}

TEST(ShareOnWorkspace, AGrantMadeThroughTheSocketIsPublishedAndItsRevokeToo) {
  // The test needs FUSE for the simulated mount.
  WORKSPACE_SIM_REQUIRE_FUSE();
  // The mount is started with its services, so its root publishes a share socket.
  workspace_sim::TestMount ws({}, {}, workspace_sim::WithServices::Yes);
  ASSERT_TRUE(ws.ok()) << ws.error();
  ASSERT_TRUE(workspace_sim::write_through(ws.path("plan.txt"), "the plan\n"));
  const auto file = ws.path("plan.txt");
  const auto before = model::read_collab_state(file, InWorkspace::Yes, ItemKind::File);
  // A record id is needed because the grant is made for the record, not for the path.
  ASSERT_TRUE(before.record_id);
  EXPECT_FALSE(before.share) << "never shared: no share projection";

  const auto socket = share_control(ws.root());
  // An empty or relative value means the root published no usable socket, so the test stops here.
  ASSERT_TRUE(socket.is_absolute()) << socket;
  const auto& grace = workspace_sim::person_named("Grace Hopper");
  // Asks for one of the person's devices with edit permission and no expiry, so the grant read
  // back later must show `Edit`.
  const ShareRequest request = SharePersonRequest{*before.record_id,
                                                  grace.root_key,
                                                  {grace.devices[0].key},
                                                  SharePermission::Edit,
                                                  std::nullopt};
  auto created = share_call(socket, request);
  ASSERT_TRUE(created) << created.error();
  // Checks that a person request was answered with a created grant before `std::get` reads that
  // grant.
  ASSERT_TRUE(expect_answer_to(request, *created));
  const auto& grant = std::get<ShareCreated>(*created);
  EXPECT_EQ(grant.recipient, grace.root_key);
  EXPECT_EQ(grant.delivery, DeliveryState::Delivered);

  // The same file is read again through the mount, so the grant must appear in its share
  // projection without further steps.
  auto shared = model::read_collab_state(file, InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(shared.share);
  ASSERT_EQ(shared.share->grants.size(), 1u);
  EXPECT_EQ(shared.share->grants[0].grant_id, grant.grant_id.to_string());
  EXPECT_EQ(shared.share->grants[0].status, GrantStatus::Active);
  EXPECT_EQ(shared.share->grants[0].permission, collab_types::SharePermission::Edit);
  EXPECT_EQ(model::active_grant_count(*shared.share), 1u);

  // The revoke uses the grant id from the service's answer, which the projection listed as well.
  auto revoked = share_call(socket, RevokeGrantRequest{grant.grant_id});
  ASSERT_TRUE(revoked) << revoked.error();
  EXPECT_EQ(*revoked, ShareResponse(GrantRevoked{grant.grant_id, true}));
  auto after = model::read_collab_state(file, InWorkspace::Yes, ItemKind::File);
  ASSERT_TRUE(after.share);
  // The revoked grant stays listed, with its status changed, and no longer counts as active.
  EXPECT_EQ(after.share->grants[0].status, GrantStatus::Revoked);
  EXPECT_EQ(model::active_grant_count(*after.share), 0u);
}

}  // namespace
}  // namespace files::sharing
