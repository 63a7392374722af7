// The request builder: what the composer's options and the one-time link send, and every
// option that cannot be sent.

#include "sharing/share_request.h"

#include <gtest/gtest.h>

#include <limits>

#include "i18n/i18n.h"

namespace files::sharing {
namespace {

using namespace collab_messages;
using command::ExpiryChoice;
using command::ShareOptions;
using command::UseLimit;
using Kind = UseLimit::Kind;

// A fixed time, so every expected expiry can be written as `kNow` plus a duration.
constexpr std::uint64_t kNow = 1'750'000'000'000;
const collab_types::Uuid kRecord =
    *collab_types::Uuid::parse("123e4567-e89b-12d3-a456-426614174000");

// Every byte is `n`, so the keys compare in the order of `n`; for example `key(3)` sorts before
// `key(9)`.
collab_types::PublicKey key(std::uint8_t n) {
  collab_types::PublicKey k{};
  k.fill(n);
  return k;
}

// A link defaults to one week and edit permission, so the expected expiry is `kNow` + 604,800,000.
ShareOptions link(UseLimit uses, ExpiryChoice expiry = ExpiryChoice::Week) {
  ShareOptions o;
  o.is_link = true;
  o.uses = uses;
  o.expiry = expiry;
  o.permission = collab_types::SharePermission::Edit;
  return o;
}

// The permission is left at its default, which the expected request shows as `View`. A month's
// expiry gives `kNow` + 2,592,000,000.
ShareOptions person(std::vector<collab_types::PublicKey> devices,
                    UseLimit uses = {Kind::Unlimited, 0}) {
  ShareOptions o;
  o.person = key(0xaa);
  o.devices = std::move(devices);
  o.uses = uses;
  o.expiry = ExpiryChoice::Month;
  return o;
}

TEST(ShareRequestBuilder, TheOneTimeLinkIsToViewForADayOnce) {
  const auto request = build_share_request(kRecord, one_time_link_options(), kNow);
  ASSERT_TRUE(request) << request.error();
  // The one-time link's preset gives view permission, a day's expiry and a maximum of 1.
  EXPECT_EQ(*request,
            ShareRequest(ShareLinkRequest{kRecord, SharePermission::View, kNow + 86'400'000, 1u}));
}

TEST(ShareRequestBuilder, LinksNeedAnExpiryNoDevicesAndAUseLimitUpToAThousand) {
  struct Case {
    const char* what;
    ShareOptions options;
    std::optional<std::uint32_t> maximum;  // none: refused
    const char* refusal = "";
  };
  ShareOptions with_device = link({Kind::OneUse, 0});
  with_device.devices = {key(1)};
  // Each case either gives the maximum that must be sent, or no maximum and the message id that
  // must refuse it.
  const Case cases[] = {
      {"one use", link({Kind::OneUse, 0}), 1u},
      {"up to 2", link({Kind::UpTo, 2}), 2u},
      {"up to 10", link({Kind::UpTo, 10}), 10u},
      {"up to 1,000", link({Kind::UpTo, 1'000}), 1'000u},
      {"up to 1", link({Kind::UpTo, 1}), std::nullopt, "files-share-invalid-uses"},
      {"up to 0", link({Kind::UpTo, 0}), std::nullopt, "files-share-invalid-uses"},
      {"up to 1,001", link({Kind::UpTo, 1'001}), std::nullopt, "files-share-invalid-uses"},
      {"unlimited", link({Kind::Unlimited, 0}), std::nullopt, "files-share-invalid-uses"},
      {"no expiry", link({Kind::OneUse, 0}, ExpiryChoice::Never), std::nullopt,
       "files-share-link-needs-expiry"},
      {"no expiry and unlimited: the expiry is said first",
       link({Kind::Unlimited, 0}, ExpiryChoice::Never), std::nullopt,
       "files-share-link-needs-expiry"},
      {"a device", with_device, std::nullopt, "files-share-invalid-options"},
  };
  for (const Case& c : cases) {
    const auto request = build_share_request(kRecord, c.options, kNow);
    if (!c.maximum) {
      ASSERT_FALSE(request) << c.what;
      EXPECT_EQ(request.error(), i18n::t(c.refusal)) << c.what;
      continue;
    }
    ASSERT_TRUE(request) << c.what << ": " << request.error();
    EXPECT_EQ(*request, ShareRequest(ShareLinkRequest{kRecord, SharePermission::Edit,
                                                      kNow + 604'800'000, *c.maximum}))
        << c.what;
  }
}

TEST(ShareRequestBuilder, PersonSharesSendEachDeviceOnceInKeyOrder) {
  const auto request =
      build_share_request(kRecord, person({key(9), key(3), key(9), key(3), key(9)}), kNow);
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(
      *request,
      ShareRequest(SharePersonRequest{
          kRecord, key(0xaa), {key(3), key(9)}, SharePermission::View, kNow + 2'592'000'000}));

  std::vector<collab_types::PublicKey> many;
  for (std::uint8_t i = 0; i < 33; ++i)
    many.push_back(key(i));
  const auto refused = [&](ShareOptions options) {
    const auto r = build_share_request(kRecord, options, kNow);
    return !r && r.error() == i18n::t("files-share-invalid-options");
  };
  // 33 distinct keys are one over the limit; dropping one shows that 32 is accepted.
  EXPECT_TRUE(refused(person(many))) << "33 devices";
  many.pop_back();
  EXPECT_FALSE(refused(person(many))) << "32 devices";
  EXPECT_TRUE(refused(person({}))) << "no device";
  EXPECT_TRUE(refused(person({key(1)}, {Kind::UpTo, 10}))) << "a use limit";
  EXPECT_TRUE(refused(person({key(1)}, {Kind::OneUse, 0}))) << "one use";
  ShareOptions forever = person({key(1)});
  forever.expiry = ExpiryChoice::Never;
  // Never gives a person share with no expiry instead of a refusal.
  EXPECT_EQ(std::get<SharePersonRequest>(*build_share_request(kRecord, forever, kNow)).expiry_ms,
            std::nullopt);
}

TEST(ShareRequestBuilder, ExpiriesSaturateAtTheEndOfTime) {
  constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
  // Day at max − 1 saturates. Month exactly that far before max reaches max, and one millisecond
  // earlier reaches max − 1.
  EXPECT_EQ(expiry_at(ExpiryChoice::Day, kLast - 1), kLast);
  EXPECT_EQ(expiry_at(ExpiryChoice::Month, kLast - 2'592'000'000), kLast);
  EXPECT_EQ(expiry_at(ExpiryChoice::Month, kLast - 2'592'000'001), kLast - 1);
  EXPECT_EQ(expiry_at(ExpiryChoice::Week, 0), 604'800'000u);
  EXPECT_EQ(expiry_at(ExpiryChoice::Never, kNow), std::nullopt);
  // A week's link made 5 ms before the end of time is sent with the saturated expiry.
  const auto request = build_share_request(kRecord, link({Kind::OneUse, 0}), kLast - 5);
  ASSERT_TRUE(request);
  EXPECT_EQ(std::get<ShareLinkRequest>(*request).expiry_ms, kLast);
}

TEST(ShareJob, ARefusedOptionIsTheResultAndNothingIsSent) {
  // No service listens at this socket: an option refused before the call never tries it.
  ShareJob job{"/nonexistent/share.sock", kRecord, ComposedShare{link({Kind::UpTo, 1})}};
  const ShareResult result = run_share_job(job);
  ASSERT_FALSE(result);
  // The message is the refusal of the options, not an unreachable service, which shows the socket
  // was never tried.
  EXPECT_EQ(result.error(), i18n::t("files-share-invalid-uses"));
}

}  // namespace
}  // namespace files::sharing
