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
#include "sys/overloaded.h"
#include "vask_ui/clock.h"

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
using test_support::conflict_history;
using test_support::key;
using test_support::person;

// Two well-formed UUID texts; kGrantA also serves as the shared file's record id in SetUp.
constexpr const char* kGrantA = "123e4567-e89b-12d3-a456-426614174000";
constexpr const char* kGrantB = "223e4567-e89b-12d3-a456-426614174000";

// Picks one letter by the choice's enum position, so the four letters must follow the enum's
// order.
std::string letter(ExpiryChoice e) {
  return std::string(1, "dwmn"[static_cast<int>(e)]);
}

/// A sharing command as "ShareWith(Ada)", "ShareWith(Ada view w)", "ShareWith(link edit d 10)",
/// "RevokeGrant(<id>)"; other commands by name.
std::string describe(const command::ExplorerCommand& c, const identity::IdentityDirectory& people) {
  // Known people are shown by name, everyone else by key fingerprint.
  const auto name_of = [&](const PublicKey& k) {
    return identity::display_name_or_fingerprint(people, k);
  };
  return std::visit(
      sys::Overloaded{
          [&](const command::ShareWith& s) {
            // A ShareWith without options is the plain share to a person and is described by name
            // alone.
            if (!s.options) return "ShareWith(" + name_of(s.person) + ")";
            const auto& o = *s.options;
            // With options, the command describes either a link or a named person, never both.
            std::string out = "ShareWith(" + (o.is_link ? std::string("link") : name_of(o.person));
            out += o.permission == SharePermission::Edit ? " edit " : " view ";
            out += letter(o.expiry);
            // Links end with 1 for a single use or with their use count; person shares instead
            // give their device count and mark any limit on uses.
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
  // Ada has two devices, Bea none and Cy one; the numbers 1 to 3 are the ones key(n) refers to
  // later.
  void SetUp() override {
    people.persons = {person("Ada", 1, {"laptop", "phone"}), person("Bea", 2, {}),
                      person("Cy", 3, {"desk"})};
    // The record id is what makes the file shareable in the menus, as the no-record case below
    // shows.
    shared.record_id = collab_types::Uuid::parse(kGrantA);
    facts.people = &people;
    // Sharing counts as available for every path unless a test replaces this callback.
    facts.sharing_available = [](const std::filesystem::path&) { return true; };
    facts.folder = "/w";
  }
  /// The entries between Properties and Paste (or New Folder), submenus' entries in their
  /// place, described.
  std::vector<std::string> collaboration_entries() {
    // The file is both the only selected entry and the focused one.
    facts.selected = {&shared};
    facts.focused = &shared;
    Menu menu = build_context_menu(facts);
    // Properties marks where the collaboration part of the menu begins.
    const auto properties = std::find_if(menu.begin(), menu.end(), [](const MenuEntry& e) {
      return e.label == i18n::t("files-menu-properties");
    });
    EXPECT_NE(properties, menu.end());
    std::vector<std::string> out;
    // The walk stops at the first entry that has neither a command nor children, or at the end of
    // the menu.
    for (auto it = properties + 1; it != menu.end() && (it->command || !it->children.empty());
         ++it) {
      if (it->children.empty()) {
        out.push_back(describe(*it->command, people));
        continue;
      }
      // Submenus are flattened into their leaf entries, in order, and only entries with commands
      // are kept.
      for (const MenuEntry* e : test_support::leaves(it->children)) {
        if (e->command) out.push_back(describe(*e->command, people));
      }
    }
    return out;
  }
  /// Every label of the context menu, submenus' included.
  std::vector<std::string> all_labels() {
    // Only the selection is set; focus keeps whatever an earlier call left in facts.
    facts.selected = {&shared};
    std::vector<std::string> out;
    const Menu menu = build_context_menu(facts);
    collect_labels(menu, out);
    return out;
  }
  // Depth-first walk: each label is followed by all the labels of its submenu.
  static void collect_labels(const Menu& menu, std::vector<std::string>& out) {
    for (const MenuEntry& e : menu) {
      out.push_back(e.label);
      collect_labels(e.children, out);
    }
  }
  static ShareGrantProjection grant(std::string id, collab_types::ShareSubject subject,
                                    GrantStatus status = GrantStatus::Active) {
    ShareGrantProjection g;
    g.grant_id = std::move(id);
    g.subject = subject;
    g.status = status;
    return g;
  }

  // facts holds a pointer to people, so both must live in the fixture for as long as facts is
  // used.
  identity::IdentityDirectory people;
  model::FileEntry shared = test_support::file_entry("/w/brief.txt");
  Facts facts;
};

/// The person entries the composer offers for one person, in order.
std::vector<std::string> person_choices(const std::string& name, std::size_t devices) {
  // The plain share comes first, then view and edit with four expiries each, all giving the device
  // count: 1 + 2×4 = 9 entries per person.
  std::vector<std::string> out{"ShareWith(" + name + ")"};
  for (std::string permission : {"view", "edit"}) {
    for (std::string expiry : {"d", "w", "m", "n"})
      out.push_back("ShareWith(" + name + " " + permission + " " + expiry + " devices " +
                    std::to_string(devices) + ")");
  }
  return out;
}

std::vector<std::string> link_choices() {
  // CopyShareLink comes first, then view and edit with three expiries and two use limits each: 1 +
  // 2×3×2 = 13 entries; links get no fourth expiry.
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
  // Ada (2 devices) and Cy (1) are offered, Bea is left out because she has no devices, and the
  // link choices follow.
  std::vector<std::string> expected = person_choices("Ada", 2);
  for (auto& s : person_choices("Cy", 1))
    expected.push_back(s);
  for (auto& s : link_choices())
    expected.push_back(s);
  EXPECT_EQ(collaboration_entries(), expected);

  // The labels of the first choices of each kind.
  const auto labels = all_labels();
  const auto has = [&](const std::string& label) {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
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
  // The one-time link label is present among the link choices.
  EXPECT_TRUE(has(i18n::t("files-copy-one-time-link")));
}

TEST_F(SharingMenu, TheComposerOffersAtMostSixteenPersons) {
  people.persons.clear();
  // Seventeen people, each with one device, using key numbers 0 to 16.
  for (std::uint8_t i = 0; i < 17; ++i)
    people.persons.push_back(person("P" + std::to_string(100 + i), i, {"d"}));
  const auto entries = collaboration_entries();
  // Plain shares have no space in their description, so this counts one entry per offered person.
  const auto direct = std::count_if(entries.begin(), entries.end(), [](const std::string& s) {
    return s.starts_with("ShareWith(P") && s.find(' ') == std::string::npos;
  });
  EXPECT_EQ(direct, 16);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ShareWith(P116)"), 0)
      << "the seventeenth person is left out";
}

TEST_F(SharingMenu, TheComposerIsASubmenuPerPersonAndOneForLinksInsideShare) {
  collab_types::ShareProjection share;
  // An active grant to Cy (key 3) adds a revoke entry after a separator.
  share.grants = {grant(kGrantB, collab_types::ShareSubjectPerson{key(3)})};
  shared.share = share;
  facts.selected = {&shared};
  const Menu menu = build_context_menu(facts);
  const MenuEntry* sharing = test_support::submenu(menu, i18n::t("files-share-menu"));
  ASSERT_NE(sharing, nullptr);
  EXPECT_FALSE(sharing->command);
  std::vector<std::string> groups;
  for (const MenuEntry& e : sharing->children)
    groups.push_back(e.is_separator() ? "---" : e.label);
  EXPECT_EQ(groups,
            (std::vector<std::string>{"Ada", "Cy", i18n::t("files-share-link-menu"), "---",
                                      i18n::t_args("files-revoke-subject", {{"subject", "Cy"}})}));
  const MenuEntry* ada = test_support::submenu(sharing->children, "Ada");
  ASSERT_NE(ada, nullptr);
  // Nine entries, matching person_choices for one person.
  ASSERT_EQ(ada->children.size(), 9u);
  EXPECT_EQ(ada->children[0].label, i18n::t_args("files-share-with", {{"person", "Ada"}}));
  const MenuEntry* links =
      test_support::submenu(sharing->children, i18n::t("files-share-link-menu"));
  ASSERT_NE(links, nullptr);
  // Thirteen entries, matching link_choices.
  ASSERT_EQ(links->children.size(), 13u);
  EXPECT_EQ(links->children[0].label, i18n::t("files-copy-one-time-link"));
  // The sharing sheet's Share with… offers the same persons and links, without the revocations.
  Menu alone = build_share_menu(facts);
  // Three entries: Ada, Cy and the link submenu.
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone[0].label, "Ada");
  EXPECT_EQ(alone[2].label, i18n::t("files-share-link-menu"));
  // Without an availability callback nothing can be shared, so the menu comes out empty.
  facts.sharing_available = nullptr;
  EXPECT_TRUE(build_share_menu(facts).empty());
}

TEST_F(SharingMenu, TheUserIsNeverOfferedToThemselves) {
  facts.own_person = key(1);  // Ada
  std::vector<std::string> expected = person_choices("Cy", 1);
  for (auto& s : link_choices())
    expected.push_back(s);
  EXPECT_EQ(collaboration_entries(), expected);
  // Sixteen others are still offered when the user is among seventeen.
  people.persons.clear();
  for (std::uint8_t i = 0; i < 17; ++i)
    people.persons.push_back(person("P" + std::to_string(100 + i), i, {"d"}));
  // key(0) is P100, who is now the user and is dropped, which lets the seventeenth person, P116,
  // fit among sixteen.
  facts.own_person = key(0);
  const auto entries = collaboration_entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ShareWith(P100)"), 0);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "ShareWith(P116)"), 1);
}

/// A file with everything the workspace can say about it: kept on this device, shared with
/// people and by link, with earlier versions and a conflict, while the clipboard holds
/// something and templates exist.
TEST_F(SharingMenu, ARichWorkspaceFileMenuFitsAnEightHundredPixelWindow) {
  // Sixteen people, the most the composer offers, each with one device.
  people.persons.clear();
  for (std::uint8_t i = 0; i < 16; ++i)
    people.persons.push_back(person("Person " + std::to_string(i), i, {"laptop"}));
  model::FileEntry rich = test_support::with_availability(test_support::file_entry("/w/notes.txt"),
                                                          collab_types::OfflinePolicy::Automatic);
  rich.record_id = shared.record_id;
  collab_types::ShareProjection share;
  // Two person grants to key 2 and a link grant reusing kGrantA add revoke entries for more than
  // one subject.
  for (const char* id : {kGrantA, kGrantB})
    share.grants.push_back(grant(id, collab_types::ShareSubjectPerson{key(2)}));
  share.grants.push_back(grant(kGrantA, collab_types::ShareSubjectBearerLink{}));
  rich.share = share;
  // A history that contains a conflict adds the resolve-conflict submenu, and filling content_hash
  // gives the file a hash.
  rich.history = conflict_history(*rich.record_id, *collab_types::Uuid::parse(kGrantB));
  rich.content_hash.emplace().fill(1);
  facts.selected = {&rich};
  facts.focused = &rich;
  // A non-empty clipboard and two templates make the entries that depend on them appear too.
  facts.clipboard_size = 2;
  facts.templates = {"/t/Letter.odt", "/t/Sheet.ods"};
  const Menu menu = build_context_menu(facts);
  ASSERT_NE(test_support::submenu(menu, i18n::t("files-resolve-conflict-menu")), nullptr)
      << "the conflict offers are part of this menu";
  ASSERT_NE(
      std::find_if(menu.begin(), menu.end(),
                   [](const MenuEntry& e) { return e.label == i18n::t("files-version-history"); }),
      menu.end());

  vask_ui::ContextMenu<command::ExplorerCommand> widget;
  // The widget is laid out for a 1280×800 frame and opened near the top, so nearly the whole
  // height is available.
  widget.sync(
      vask_ui::FrameContext{vask_ui::Clock::now(), {1280, 800}, 1, &vask_ui::Theme::screenshot()});
  fill_context_menu(widget, menu);
  widget.open_at({600, 10}, vask_ui::Rect{0, 0, 1280, 800});
  EXPECT_FALSE(widget.scrolls()) << widget.size() << " entries need scrolling";
  // Besides not scrolling, the menu must stay at 34 entries or fewer.
  EXPECT_LE(widget.size(), 34u);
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
    // Each case removes one condition: the record id, a non-folder entry, or sharing being
    // available.
    shared.record_id = c.record ? collab_types::Uuid::parse(kGrantA) : std::nullopt;
    shared.is_dir = c.folder;
    facts.sharing_available = [&c](const std::filesystem::path&) { return c.available; };
    EXPECT_TRUE(collaboration_entries().empty()) << c.what;
  }
}

TEST_F(SharingMenu, SheetEntryThenRevokeEntriesForActiveGrantsWithUuids) {
  facts.people = nullptr;  // nobody known: the person is named by the key's fingerprint
  // Without a record id no composer is built, which leaves only the revoke and sheet entries.
  shared.record_id.reset();
  collab_types::ShareProjection share;
  // Only the first two grants yield revoke entries: the third's id does not parse and the fourth
  // is revoked.
  share.grants = {grant(kGrantA, collab_types::ShareSubjectBearerLink{}),
                  grant(kGrantB, collab_types::ShareSubjectPerson{key(7)}),
                  grant("not-a-uuid", collab_types::ShareSubjectBearerLink{}),
                  grant(kGrantA, collab_types::ShareSubjectPerson{key(7)}, GrantStatus::Revoked)};
  shared.share = share;
  EXPECT_EQ(collaboration_entries(),
            (std::vector<std::string>{std::string("RevokeGrant(") + kGrantA + ")",
                                      std::string("RevokeGrant(") + kGrantB + ")", "ShowSharing"}));
  // Each subject gets exactly one revoke label: the link by its translated name, the person by
  // fingerprint.
  const auto labels = all_labels();
  for (const std::string& subject :
       {i18n::t("files-shared-link"), identity::key_fingerprint(key(7))}) {
    const std::string label = i18n::t_args("files-revoke-subject", {{"subject", subject}});
    EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1) << label;
  }
  // Without the share control nothing can be revoked, but the sheet still shows.
  facts.sharing_available = nullptr;
  // Revoke entries need the share control, while ShowSharing does not.
  EXPECT_EQ(collaboration_entries(), (std::vector<std::string>{"ShowSharing"}));
}

std::string grant_line(std::string subject, const char* permission, const char* status,
                       std::string expiry) {
  // Permission and status are translation keys looked up here; the expiry is passed in already as
  // text.
  return i18n::t_args("files-share-grant-line", {{"subject", std::move(subject)},
                                                 {"permission", i18n::t(permission)},
                                                 {"status", i18n::t(status)},
                                                 {"expiry", std::move(expiry)}});
}

// Every grant built here carries kGrantA's id; tests overwrite it where ids must differ.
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
  // A fixed expiry in milliseconds, turned into text by expiry_text on both sides of the
  // comparison.
  const std::uint64_t when = 1'767'225'600'000;
  struct Case {
    const char* what;
    std::vector<ShareGrantProjection> grants;
    std::vector<std::string> lines;
    std::uint64_t active;
  };
  // A known person with devices gets a certified-devices line followed by one detail line per
  // device; Bea, who has none, and an unknown key get a single line each.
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
  // An entry without a share projection produces no sheet at all.
  EXPECT_FALSE(sharing_sheet(test_support::file_entry("/w/plain.txt"), people))
      << "nothing to show without a share projection";
}

}  // namespace
}  // namespace files::app

namespace files::app {
namespace {

/// A sheet button as "label @line → Command(grant)" ("@row" in the bottom row).
std::string describe_button(const SheetButton& b) {
  // Buttons tied to a detail line show that line's index; the others sit in the bottom row.
  std::string out = b.label + (b.line ? " @" + std::to_string(*b.line) : " @row") + " → " +
                    std::string(command::command_name(b.command));
  // Only revoke commands carry an id worth showing.
  if (const auto* revoke = std::get_if<command::RevokeGrant>(&b.command))
    out += "(" + revoke->grant_id.to_string() + ")";
  return out;
}

TEST(SharingSheet, ActiveGrantsHaveRevokeAndTheSheetSharesWithTheMenusCommands) {
  identity::IdentityDirectory people;
  people.persons = {person("Ada", 1, {"laptop"})};
  ShareGrantProjection link =
      listed_grant(collab_types::ShareSubjectBearerLink{}, SharePermission::View,
                   GrantStatus::Active, 1'767'225'600'000);
  // 3 of 10 redemptions are what produce the uses segment checked below.
  link.redemptions = 3;
  link.max_redemptions = 10;
  ShareGrantProjection ada = listed_grant(collab_types::ShareSubjectPerson{key(1)},
                                          SharePermission::Edit, GrantStatus::Active, std::nullopt);
  ada.grant_id = kGrantB;
  ShareGrantProjection revoked = link;
  revoked.status = GrantStatus::Revoked;
  // odd copies Ada's active grant but with an id that does not parse, so it gets no revoke button.
  ShareGrantProjection odd = ada;
  odd.grant_id = "not-a-uuid";
  model::FileEntry entry = test_support::file_entry("/w/brief.txt");
  collab_types::ShareProjection share;
  share.grants = {link, ada, revoked, odd};
  entry.share = share;

  // Both offers are enabled, so the sheet shows revoke buttons as well as the bottom-row share
  // buttons.
  const auto full = sharing_sheet(entry, people, {.share = true, .revoke = true});
  ASSERT_TRUE(full);
  // The sheet's item is the entry's path.
  EXPECT_EQ(full->item, entry.path);
  // A link that counts its uses says how many are spent; a person's grant says nothing of it.
  // The uses come before the expiry, so a line cut short keeps them.
  EXPECT_NE(full->details[0].find(" · active · 3 of 10 uses · "), std::string::npos)
      << full->details[0];
  EXPECT_EQ(full->details[1].find("uses"), std::string::npos) << full->details[1];
  std::vector<std::string> buttons;
  for (const SheetButton& b : full->buttons)
    buttons.push_back(describe_button(b));
  const std::string revoke = i18n::t("files-sharing-revoke");
  // Ada's grant is line 1, her device line 2, the revoked link 3, the odd id 4 and its device 5.
  EXPECT_EQ(buttons, (std::vector<std::string>{
                         revoke + " @0 → RevokeGrant(" + kGrantA + ")",
                         revoke + " @1 → RevokeGrant(" + kGrantB + ")",
                         i18n::t("files-sharing-share-with") + " @row → OpenShareMenu",
                         i18n::t("files-copy-one-time-link") + " @row → CopyShareLink",
                     }));
  // Each revoke button's description names its subject.
  EXPECT_EQ(full->buttons[1].description,
            i18n::t_args("files-revoke-subject", {{"subject", "Ada"}}));

  struct Case {
    SharingOffers offers;
    std::size_t buttons;
  };
  // No offers give no buttons, revoke alone gives the two revoke buttons, and share alone gives
  // the two bottom-row buttons.
  for (const Case& c : {Case{{}, 0}, Case{{.share = false, .revoke = true}, 2},
                        Case{{.share = true, .revoke = false}, 2}}) {
    EXPECT_EQ(sharing_sheet(entry, people, c.offers)->buttons.size(), c.buttons)
        << c.offers.share << c.offers.revoke;
  }
}

}  // namespace
}  // namespace files::app
