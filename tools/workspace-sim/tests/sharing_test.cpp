// Grants and shared-file links: the share service's requests answered against the workspace's
// records, read back through the program's share projection reader.

#include <gtest/gtest.h>

#include "ids.h"
#include "model/collab_state.h"
#include "sim_test_support.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

namespace msg = collab_messages;
namespace model = files::model;
using collab_types::GrantStatus;
using collab_types::ShareSubject;
using msg::ShareRefusalCode;
using testing::MountedTest;

class Sharing : public MountedTest {
 protected:
  // Writes a file through the mount and returns its record id, or a default Uuid when none can be
  // read back.
  Uuid file(std::string_view rel, std::string_view content = "text") {
    EXPECT_TRUE(write_through(ws().path(rel), content));
    return model::read_record_id(ws().path(rel)).value_or(Uuid{});
  }
  // Requests go straight to the workspace handler, without the share socket.
  msg::ShareResponse share(const msg::ShareRequest& request) {
    return ws().workspace().handle_share(request);
  }
  // Yields nullopt for any answer that is not a refusal, success included, so a test can check
  // acceptance by testing for nullopt.
  std::optional<ShareRefusalCode> refusal(const msg::ShareRequest& request) {
    auto response = share(request);
    if (!std::holds_alternative<msg::ShareRefused>(response)) return std::nullopt;
    return std::get<msg::ShareRefused>(response).code;
  }
  // Makes a view-only link, returning an empty string and recording a failure if the request is
  // not answered with a link.
  std::string link(const Uuid& record, std::uint64_t expiry, std::uint32_t uses) {
    auto response = share(msg::ShareLinkRequest{record, msg::SharePermission::View, expiry, uses});
    EXPECT_TRUE(std::holds_alternative<msg::ShareLink>(response));
    return std::holds_alternative<msg::ShareLink>(response)
               ? std::get<msg::ShareLink>(response).link
               : "";
  }
  // Only the body of the admit answer is kept, which is what the tests compare.
  decltype(msg::ReceivedResponse::body) admit(const std::string& link) {
    return ws().workspace().admit_link(link).body;
  }
};

TEST_F(Sharing, GrantsShowInTheShareProjectionAndRevokesMarkThem) {
  mount();
  auto record = file("brief.txt");
  const auto& grace = person_named("Grace Hopper");
  auto created = share(msg::SharePersonRequest{
      record, grace.root_key, {grace.devices[0].key}, msg::SharePermission::Edit, {}});
  ASSERT_TRUE(std::holds_alternative<msg::ShareCreated>(created));
  // Grace is one of the simulator's known people, so the grant is marked delivered at once.
  EXPECT_EQ(std::get<msg::ShareCreated>(created).delivery, msg::DeliveryState::Delivered);
  EXPECT_EQ(std::get<msg::ShareCreated>(created).granted_by, local_actor().device);
  // A second grant, a one-use link, sits on the same record.
  link(record, ws().now() + 1000, 1);
  auto projection = model::read_share(ws().path("brief.txt"));
  ASSERT_TRUE(projection);
  // Grants are listed in the order they were created: the person first, then the link.
  ASSERT_EQ(projection->grants.size(), 2u);
  EXPECT_EQ(projection->record_id, record.to_string());
  EXPECT_EQ(projection->grants[0].grant_id,
            std::get<msg::ShareCreated>(created).grant_id.to_string());
  EXPECT_EQ(projection->grants[0].subject,
            ShareSubject{collab_types::ShareSubjectPerson{grace.root_key}});
  EXPECT_EQ(projection->grants[0].permission, collab_types::SharePermission::Edit);
  EXPECT_EQ(projection->grants[1].subject, ShareSubject{collab_types::ShareSubjectBearerLink{}});
  EXPECT_EQ(projection->grants[1].max_redemptions, 1u);
  EXPECT_EQ(model::active_grant_count(*projection), 2u);

  // The grant id read back from the projection is the one used to revoke.
  auto grant_id = *Uuid::parse(projection->grants[0].grant_id);
  // The first revoke reports true and a repeat reports false, so revoking twice is no error and
  // changes nothing more.
  EXPECT_EQ(share(msg::RevokeGrantRequest{grant_id}),
            msg::ShareResponse(msg::GrantRevoked{grant_id, true}));
  EXPECT_EQ(share(msg::RevokeGrantRequest{grant_id}),
            msg::ShareResponse(msg::GrantRevoked{grant_id, false}));
  projection = model::read_share(ws().path("brief.txt"));
  ASSERT_TRUE(projection);
  // A revoked grant stays listed, marked both by its status and by its flag.
  EXPECT_EQ(projection->grants[0].status, GrantStatus::Revoked);
  EXPECT_TRUE(projection->grants[0].revoked);
  // The revoked grant no longer counts as active, leaving the link.
  EXPECT_EQ(model::active_grant_count(*projection), 1u);
}

TEST_F(Sharing, RequestsTheRecordsCannotTakeAreRefused) {
  mount();
  auto record = file("x.txt");
  const auto now = ws().now();
  const auto& alan = person_named("Alan Turing");
  // Thirty-three keys made distinct by their first byte, one more than a request may name.
  std::vector<PublicKey> many(33);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i][0] = static_cast<std::uint8_t>(i);
  struct Case {
    const char* name;
    msg::ShareRequest request;
    ShareRefusalCode code;
  };
  const auto view = msg::SharePermission::View;
  // Each case breaks one bound: the record or grant must exist, devices must number 1 to 32, an
  // expiry must lie after now, and a link may allow 1 to 1000 uses.
  const Case cases[] = {
      {"unknown record", msg::ShareLinkRequest{random_uuid(), view, now + 1, 1},
       ShareRefusalCode::RecordNotFound},
      {"unknown grant", msg::RevokeGrantRequest{random_uuid()}, ShareRefusalCode::RecordNotFound},
      {"no device", msg::SharePersonRequest{record, alan.root_key, {}, view, {}},
       ShareRefusalCode::InvalidRequest},
      {"33 devices", msg::SharePersonRequest{record, alan.root_key, many, view, {}},
       ShareRefusalCode::InvalidRequest},
      {"person share expiring now",
       msg::SharePersonRequest{record, alan.root_key, {alan.devices[0].key}, view, now},
       ShareRefusalCode::InvalidRequest},
      {"link expiring now", msg::ShareLinkRequest{record, view, now, 1},
       ShareRefusalCode::InvalidRequest},
      {"link of 0 uses", msg::ShareLinkRequest{record, view, now + 1, 0},
       ShareRefusalCode::InvalidRequest},
      {"link of 1,001 uses", msg::ShareLinkRequest{record, view, now + 1, 1001},
       ShareRefusalCode::InvalidRequest},
  };
  // The case name is printed with any mismatch.
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.request), c.code) << c.name;
  // No refused request left a grant behind, so the file has no share projection.
  EXPECT_FALSE(model::read_share(ws().path("x.txt"))) << "nothing was granted";

  // 1000 uses is the upper bound and is accepted; this is the first grant on the record.
  EXPECT_FALSE(refusal(msg::ShareLinkRequest{record, view, now + 1, 1000}));
  // Thirty-one more links bring the record to 32 grants.
  for (int i = 1; i < 32; ++i)
    ASSERT_FALSE(refusal(msg::ShareLinkRequest{record, view, now + 1, 1}));
  // A 33rd grant on the same record is refused as over the limit.
  EXPECT_EQ(refusal(msg::ShareLinkRequest{record, view, now + 1, 1}),
            ShareRefusalCode::LimitReached);
  // Thirty-two grants still fit the projection's bound and are read; time makes them expire.
  auto projection = model::read_share(ws().path("x.txt"));
  ASSERT_TRUE(projection);
  EXPECT_EQ(projection->grants.size(), 32u);
  // The links expired at now + 1, so advancing by 10 puts them past expiry.
  ws().advance(10);
  // Expiry shows when the projection is read; no request is needed to mark it.
  EXPECT_EQ(model::read_share(ws().path("x.txt"))->grants[0].status, GrantStatus::Expired);
  // A person unknown here gets the grant, its delivery pending.
  PublicKey stranger{};
  // A key that belongs to none of the simulator's people.
  stranger[0] = 7;
  // A new file is used because x.txt has reached its grant limit.
  auto pending = share(msg::SharePersonRequest{file("y.txt"), stranger, {stranger}, view, {}});
  // The grant is still created, but delivery to an unknown person stays pending.
  EXPECT_EQ(std::get<msg::ShareCreated>(pending).delivery, msg::DeliveryState::Pending);
}

TEST_F(Sharing, ALinkIsAdmittedIntoTheFoldersOfTheMountUntilItIsUsedUpRevokedOrExpired) {
  mount();
  std::filesystem::create_directory(ws().path("Reports"));
  auto record = file("Reports/q3.txt");
  // A link good for two admissions.
  auto two_uses = link(record, ws().now() + 1000, 2);
  // Each admission uses up one of the link's uses.
  for (int use = 0; use < 2; ++use) {
    auto admitted = admit(two_uses);
    ASSERT_TRUE(std::holds_alternative<msg::ShareAdmitted>(admitted)) << use;
    const auto& a = std::get<msg::ShareAdmitted>(admitted);
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.record.item_name, "q3.txt");
    // Each admission reports the folder that holds the record.
    EXPECT_EQ(a.record.local_path, ws().path("Reports").string());
  }
  // After its second use the grant is shown as exhausted.
  EXPECT_EQ(model::read_share(ws().path("Reports/q3.txt"))->grants[0].status,
            GrantStatus::Exhausted);

  // Builds the expected refusal body for a code, so that whole bodies can be compared.
  const auto refused = [](msg::ReceivedRefusalCode code) {
    return decltype(msg::ReceivedResponse::body)(msg::ReceivedRefused{code});
  };
  // A used-up link is refused with the same code as an expired one.
  EXPECT_EQ(admit(two_uses), refused(msg::ReceivedRefusalCode::LinkExpired)) << "used up";
  auto revoked = link(record, ws().now() + 1000, 1);
  // The grant id is the part of the link after its last '/'.
  share(msg::RevokeGrantRequest{*Uuid::parse(revoked.substr(revoked.rfind('/') + 1))});
  EXPECT_EQ(admit(revoked), refused(msg::ReceivedRefusalCode::LinkRevoked));
  // A link expiring at now + 10, then time advanced by exactly 10.
  auto expiring = link(record, ws().now() + 10, 1);
  ws().advance(10);
  // The link is refused once now reaches its expiry, so it is valid only while now is before it.
  EXPECT_EQ(admit(expiring), refused(msg::ReceivedRefusalCode::LinkExpired));
  // A non-UUID id, a link of another scheme and an empty string are each refused as unknown.
  for (const char* unknown : {"vask://shared-file/not-a-uuid", "https://example.org/x", ""})
    EXPECT_EQ(admit(unknown), refused(msg::ReceivedRefusalCode::UnknownLink)) << unknown;
  const auto& grace = person_named("Grace Hopper");
  auto person = share(msg::SharePersonRequest{
      record, grace.root_key, {grace.devices[0].key}, msg::SharePermission::View, {}});
  // A person grant's id put in link form is not found as a link.
  EXPECT_EQ(admit("vask://shared-file/" + std::get<msg::ShareCreated>(person).grant_id.to_string()),
            refused(msg::ReceivedRefusalCode::UnknownLink))
      << "a person's grant is no link";

  // Content that is not on this device yet is admitted as not present.
  auto online_only = file("remote.txt");
  // Marks the file's content as not on this device.
  ASSERT_TRUE(ws().workspace().set_availability(
      "remote.txt", {.residency = AvailabilitySetup::Residency::NotResident}));
  auto admitted = admit(link(online_only, ws().now() + 1000, 1));
  EXPECT_FALSE(std::get<msg::ShareAdmitted>(admitted).present);
  // The file sits at the mount root, so the root is reported as its folder.
  EXPECT_EQ(std::get<msg::ShareAdmitted>(admitted).record.local_path, ws().root().string());
}

}  // namespace
}  // namespace workspace_sim
