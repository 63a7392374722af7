// The sharing entries of a single entry's context menu and the sharing sheet, built from
// hand-made people and grants.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files_app/menus.h"
#include "files_app/sharing_sheet.h"
#include "i18n/i18n.h"
#include "menu_test_support.h"
#include "support/overloaded.h"

namespace files::app {
namespace {

using collab_types::GrantStatus;
using collab_types::PublicKey;
using collab_types::ShareGrantProjection;
using collab_types::SharePermission;
using command::ExpiryChoice;
using command::UseLimit;
using identity::CertifiedDevice;
using identity::KnownPerson;

constexpr const char* kGrantA = "123e4567-e89b-12d3-a456-426614174000";
constexpr const char* kGrantB = "223e4567-e89b-12d3-a456-426614174000";

PublicKey key(std::uint8_t first) {
  PublicKey k{};
  for (std::size_t i = 0; i < k.size(); ++i)
    k[i] = static_cast<std::uint8_t>(first + i);
  return k;
}

KnownPerson person(std::string name, std::uint8_t seed, std::vector<std::string> devices) {
  KnownPerson p{std::move(name), {}, key(seed)};
  for (std::size_t i = 0; i < devices.size(); ++i) {
    CertifiedDevice d;
    d.label = devices[i];
    d.key = key(static_cast<std::uint8_t>(seed + 100 + i));
    d.issued_at_ns = 1'700'000'000'000'000'000;
    p.devices.push_back(std::move(d));
  }
  return p;
}

std::string letter(ExpiryChoice e) {
  return std::string(1, "dwmn"[static_cast<int>(e)]);
}

/// A sharing command as "ShareWith(Ada)", "ShareWith(Ada view w)", "ShareWith(link edit d 10)",
/// "RevokeGrant(<id>)"; other commands by name.
std::string describe(const command::ExplorerCommand& c, const identity::IdentityDirectory& people) {
  const auto name_of = [&](const PublicKey& k) {
    return identity::display_name_or_fingerprint(people, k);
  };
  return std::visit(
      Overloaded{
          [&](const command::ShareWith& s) {
            if (!s.options) return "ShareWith(" + name_of(s.person) + ")";
            const auto& o = *s.options;
            std::string out = "ShareWith(" + (o.is_link ? std::string("link") : name_of(o.person));
            out += o.permission == SharePermission::Edit ? " edit " : " view ";
            out += letter(o.expiry);
            if (o.is_link) {
              out +=
                  o.uses.kind == UseLimit::Kind::OneUse ? " 1" : " " + std::to_string(o.uses.count);
            } else {
              out += " devices " + std::to_string(o.devices.size());
              if (o.uses.kind != UseLimit::Kind::Unlimited) out += " limited";
            }
            return out + ")";
          },
          [](const command::RevokeGrant& r) {
            return "RevokeGrant(" + r.grant_id.to_string() + ")";
          },
          [](const auto& other) { return std::string(command::command_name(other)); },
      },
      c);
}

class SharingMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    people.persons = {person("Ada", 1, {"laptop", "phone"}), person("Bea", 2, {}),
                      person("Cy", 3, {"desk"})};
    shared.record_id = collab_types::Uuid::parse(kGrantA);
    facts.people = &people;
    facts.sharing_available = true;
    facts.current_folder = "/w";
  }
  /// The entries between Properties and Paste (or New Folder), described.
  std::vector<std::string> collaboration_entries() {
    facts.selected = {&shared};
    facts.focused = &shared;
    Menu menu = build_context_menu(facts);
    const auto properties = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) {
      return e.label == i18n::t("files-menu-properties");
    });
    EXPECT_NE(properties, menu.end());
    std::vector<std::string> out;
    for (auto it = properties + 1; it != menu.end() && it->command; ++it)
      out.push_back(describe(*it->command, people));
    return out;
  }
  static ShareGrantProjection grant(std::string id, collab_types::ShareSubject subject,
                                    GrantStatus status = GrantStatus::Active) {
    ShareGrantProjection g;
    g.grant_id = std::move(id);
    g.subject = subject;
    g.status = status;
    return g;
  }

  identity::IdentityDirectory people;
  model::FileEntry shared = test_support::file_entry("/w/brief.txt");
  MenuFacts facts;
};

/// The person entries the composer offers for one person, in order.
std::vector<std::string> person_choices(const std::string& name, std::size_t devices) {
  std::vector<std::string> out{"ShareWith(" + name + ")"};
  for (std::string permission : {"view", "edit"}) {
    for (std::string expiry : {"d", "w", "m", "n"})
      out.push_back("ShareWith(" + name + " " + permission + " " + expiry + " devices " +
                    std::to_string(devices) + ")");
  }
  return out;
}

std::vector<std::string> link_choices() {
  std::vector<std::string> out{"CopyShareLink"};
  for (std::string permission : {"view", "edit"}) {
    for (std::string expiry : {"d", "w", "m"}) {
      for (std::string uses : {"1", "10"})
        out.push_back("ShareWith(link " + permission + " " + expiry + " " + uses + ")");
    }
  }
  return out;
}

TEST_F(SharingMenu, TheComposerOffersPeopleWithDevicesThenLinksWithExpiries) {
  std::vector<std::string> expected = person_choices("Ada", 2);
  for (auto& s : person_choices("Cy", 1))
    expected.push_back(s);
  for (auto& s : link_choices())
    expected.push_back(s);
  EXPECT_EQ(collaboration_entries(), expected);

  // The labels of the first choices of each kind.
  facts.selected = {&shared};
  const auto labels = test_support::rows(build_context_menu(facts));
  const auto has = [&](const std::string& label) {
    return std::any_of(labels.begin(), labels.end(),
                       [&](const test_support::Row& r) { return r.label == label; });
  };
  EXPECT_TRUE(has(i18n::t_args("files-share-with", {{"person", "Ada"}})));
  EXPECT_FALSE(has(i18n::t_args("files-share-with", {{"person", "Bea"}})));
  EXPECT_TRUE(has(i18n::t_args("files-share-composer-named",
                               {{"person", "Cy"},
                                {"permission", i18n::t("files-share-choice-edit")},
                                {"expiry", i18n::t("files-share-choice-never")}})));
  EXPECT_TRUE(has(i18n::t_args(
      "files-share-composer-link",
      {{"permission", i18n::t("files-share-choice-view")},
       {"expiry", i18n::t("files-share-choice-month")},
       {"uses", i18n::t_args("files-share-choice-bounded-uses", {{"count", i18n::count(10)}})}})));
  EXPECT_TRUE(has(i18n::t("files-copy-one-time-link")));
}

TEST_F(SharingMenu, TheComposerOffersAtMostSixteenPersons) {
  people.persons.clear();
  for (std::uint8_t i = 0; i < 17; ++i)
    people.persons.push_back(person("P" + std::to_string(100 + i), i, {"d"}));
  const auto entries = collaboration_entries();
  const auto direct = std::count_if(entries.begin(), entries.end(), [](const std::string& s) {
    return s.starts_with("ShareWith(P") && s.find(' ') == std::string::npos;
  });
  EXPECT_EQ(direct, 16);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ShareWith(P116)"), 0)
      << "the seventeenth person is left out";
}

TEST_F(SharingMenu, NoComposerWithoutARecordForAFolderOrWhereSharingIsUnavailable) {
  struct Case {
    const char* what;
    bool record;
    bool folder;
    bool available;
  };
  const Case cases[] = {{"no record", false, false, true},
                        {"a folder", true, true, true},
                        {"no share control", true, false, false}};
  for (const Case& c : cases) {
    shared.record_id = c.record ? collab_types::Uuid::parse(kGrantA) : std::nullopt;
    shared.is_dir = c.folder;
    facts.sharing_available = c.available;
    EXPECT_TRUE(collaboration_entries().empty()) << c.what;
  }
}

TEST_F(SharingMenu, SheetEntryThenRevokeEntriesForActiveGrantsWithUuids) {
  facts.people = nullptr;  // nobody known: the person is named by the key's fingerprint
  shared.record_id.reset();
  collab_types::ShareProjection share;
  share.grants = {grant(kGrantA, collab_types::ShareSubjectBearerLink{}),
                  grant(kGrantB, collab_types::ShareSubjectPerson{key(7)}),
                  grant("not-a-uuid", collab_types::ShareSubjectBearerLink{}),
                  grant(kGrantA, collab_types::ShareSubjectPerson{key(7)}, GrantStatus::Revoked)};
  shared.share = share;
  EXPECT_EQ(collaboration_entries(),
            (std::vector<std::string>{"ShowSharing", std::string("RevokeGrant(") + kGrantA + ")",
                                      std::string("RevokeGrant(") + kGrantB + ")"}));
  facts.selected = {&shared};
  const auto labels = test_support::rows(build_context_menu(facts));
  for (const std::string& subject :
       {i18n::t("files-shared-link"), identity::key_fingerprint(key(7))}) {
    const std::string label = i18n::t_args("files-revoke-subject", {{"subject", subject}});
    EXPECT_EQ(std::count_if(labels.begin(), labels.end(),
                            [&](const test_support::Row& r) { return r.label == label; }),
              1)
        << label;
  }
  // Without the share control nothing can be revoked, but the sheet still shows.
  facts.sharing_available = false;
  EXPECT_EQ(collaboration_entries(), (std::vector<std::string>{"ShowSharing"}));
}

std::string grant_line(std::string subject, const char* permission, const char* status,
                       std::string expiry) {
  return i18n::t_args("files-share-grant-line", {{"subject", std::move(subject)},
                                                 {"permission", i18n::t(permission)},
                                                 {"status", i18n::t(status)},
                                                 {"expiry", std::move(expiry)}});
}

ShareGrantProjection listed_grant(collab_types::ShareSubject subject, SharePermission permission,
                                  GrantStatus status, std::optional<std::uint64_t> expires) {
  ShareGrantProjection out;
  out.grant_id = kGrantA;
  out.subject = subject;
  out.permission = permission;
  out.status = status;
  out.expires_at_ms = expires;
  return out;
}

TEST(SharingSheet, GrantLinesWithDeviceLinesForKnownPeople) {
  identity::IdentityDirectory people;
  people.persons = {person("Ada", 1, {"laptop", "phone"}), person("Bea", 2, {})};
  const auto line = grant_line;
  const auto g = listed_grant;
  const std::uint64_t when = 1'767'225'600'000;
  struct Case {
    const char* what;
    std::vector<ShareGrantProjection> grants;
    std::vector<std::string> lines;
    std::uint64_t active;
  };
  const Case cases[] = {
      {"no grants", {}, {i18n::t("files-not-shared")}, 0},
      {"a link and an unknown person: two lines, no device lines",
       {g(collab_types::ShareSubjectBearerLink{}, SharePermission::View, GrantStatus::Exhausted,
          when),
        g(collab_types::ShareSubjectPerson{key(9)}, SharePermission::Edit, GrantStatus::Active,
          std::nullopt)},
       {line(i18n::t("files-anyone-link"), "files-can-view", "files-grant-exhausted",
             identity::expiry_text(when)),
        line(identity::key_fingerprint(key(9)), "files-can-edit", "files-grant-active",
             i18n::t("files-no-expiry"))},
       1},
      {"a person with devices, then one without",
       {g(collab_types::ShareSubjectPerson{key(1)}, SharePermission::View, GrantStatus::Revoked,
          std::nullopt),
        g(collab_types::ShareSubjectPerson{key(2)}, SharePermission::View, GrantStatus::Expired,
          when)},
       {line(i18n::t_args("files-certified-devices",
                          {{"person", "Ada"}, {"devices", "laptop, phone"}}),
             "files-can-view", "files-grant-revoked", i18n::t("files-no-expiry")),
        identity::device_detail_lines(people.persons[0])[0],
        identity::device_detail_lines(people.persons[0])[1],
        line("Bea", "files-can-view", "files-grant-expired", identity::expiry_text(when))},
       0},
  };
  for (const Case& c : cases) {
    model::FileEntry entry = test_support::file_entry("/w/brief.txt");
    collab_types::ShareProjection share;
    share.grants = c.grants;
    entry.share = share;
    auto sheet = sharing_sheet(entry, people);
    ASSERT_TRUE(sheet) << c.what;
    EXPECT_EQ(sheet->title, i18n::t_args("files-sharing-title", {{"name", "brief.txt"}}));
    EXPECT_EQ(sheet->details, c.lines) << c.what;
    EXPECT_EQ(sheet->summary,
              i18n::t_args("files-sharing-summary", {{"count", i18n::count(c.active)}}))
        << c.what;
    EXPECT_FALSE(sheet->action) << "the sharing sheet has nothing to confirm";
  }
  EXPECT_FALSE(sharing_sheet(test_support::file_entry("/w/plain.txt"), people))
      << "nothing to show without a share projection";
}

}  // namespace
}  // namespace files::app
