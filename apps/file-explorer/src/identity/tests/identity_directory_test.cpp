/*
 * Checks the identity directory end to end at a fixed clock. It covers version selection,
 * version-1 name rules, expiry, sort order, lookups and fingerprints, KeyNames, device detail
 * texts and the two environment variables. The documents come from the shared test builders. The
 * expectations rely on a person's root key being key_of("person " + name) and a device's key being
 * key_of("device " + label). The environment tests save and restore the variables they change.
 */
#include "identity/identity_directory.h"

#include <gtest/gtest.h>

#include <numeric>

#include "i18n/i18n.h"
#include "identity/key_names.h"
#include "identity_documents.h"

namespace files::identity {
namespace {

using namespace vask_user_identity::testing;

// A fixed clock, in nanoseconds since the epoch, so expiry results never depend on the real time.
constexpr std::uint64_t kNow = 1'800'000'000'000'000'000;

// A refused document becomes the empty directory, so rejection shows as no persons. The same clock
// is then applied, as a reload would.
IdentityDirectory read(const json& document, std::uint64_t now = kNow) {
  return current_at(read_identity_document(document.dump(), now).value_or(IdentityDirectory{}),
                    now);
}

std::vector<std::string> names(const IdentityDirectory& directory) {
  std::vector<std::string> out;
  for (const KnownPerson& person : directory.persons)
    out.push_back(person.display_name);
  return out;
}

TEST(IdentityDocument, VersionTwoKeepsNamesAsGivenAndDropsExpiredDevices) {
  const json doc =
      document(2, {human_v2(" Ada\t", {{.label = "laptop"},
                                       {.label = "old phone", .expires_at_ns = kNow},
                                       {.label = "tablet", .expires_at_ns = kNow + 1}})});
  const IdentityDirectory directory = read(doc);
  ASSERT_EQ(directory.persons.size(), 1u);
  const KnownPerson& ada = directory.persons[0];
  EXPECT_EQ(ada.display_name, " Ada\t") << "version 2 names are kept as given";
  // The key follows the name exactly as given, with its leading space and tab.
  EXPECT_EQ(ada.root_key, key_of("person  Ada\t"));
  EXPECT_EQ(device_labels(ada), (std::vector<std::string>{"laptop", "tablet"}))
      << "a certificate that expires exactly now is no longer trusted";
  EXPECT_EQ(device_keys(ada),
            (std::vector<PublicKey>{key_of("device laptop"), key_of("device tablet")}));
  // Index 1 is the tablet, because the old phone was already dropped.
  EXPECT_EQ(ada.devices[1].expires_at_ns, kNow + 1);
  // A second later the tablet's certificate has run out too.
  EXPECT_EQ(device_labels(read(doc, kNow + 1).persons[0]), std::vector<std::string>{"laptop"});
}

TEST(IdentityDocument, TheVersionDecidesTheRecord) {
  struct Case {
    std::string text;
    std::size_t persons;
  };
  const std::string v2 = document(2, {human_v2("Ada")}).dump();
  const std::string v1 = document(1, {human_v1("Ada")}).dump();
  // Replaces the first occurrence only. This relies on the compact dump writing the field with no
  // space after the colon.
  auto replaced = [](std::string text, std::string_view from, std::string_view to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // A float, a string, 3, -2, a declared version that does not match the body, an empty object and
  // non-JSON text are all refused.
  const Case cases[] = {
      {v2, 1},
      {v1, 1},
      {replaced(v2, "\"schema_version\":2", "\"schema_version\":2.0"), 0},
      {replaced(v2, "\"schema_version\":2", "\"schema_version\":\"2\""), 0},
      {replaced(v2, "\"schema_version\":2", "\"schema_version\":3"), 0},
      {replaced(v2, "\"schema_version\":2", "\"schema_version\":-2"), 0},
      {replaced(v2, "\"schema_version\":2", "\"schema_version\":1"), 0},
      {replaced(v1, "\"schema_version\":1", "\"schema_version\":2"), 0},
      {"{}", 0},
      {"not json", 0},
  };
  for (const Case& c : cases) {
    const auto directory = read_identity_document(c.text, kNow);
    // value_or turns a refused document into zero persons.
    EXPECT_EQ(directory.value_or(IdentityDirectory{}).persons.size(), c.persons) << c.text;
  }
}

// Version 1 carries no certificates: its persons must have proper keys and names themselves.
TEST(IdentityDocument, VersionOnePersonsNeedAProperKeyAndName) {
  struct Case {
    const char* what;
    json humans;
    std::optional<std::string> kept_name;
  };
  const Case cases[] = {
      {"128 bytes after trimming",
       {human_v1(" \t" + std::string(128, 'n') + "\u3000 ")},
       std::string(128, 'n')},
      {"129 bytes", {human_v1(std::string(129, 'n'))}, std::nullopt},
      {"129 bytes ending in a two-byte character",
       {human_v1(std::string(127, 'n') + "é")},
       std::nullopt},
      {"empty", {human_v1("")}, std::nullopt},
      {"white space only", {human_v1(" \u00a0 ")}, std::nullopt},
      {"a tab inside", {human_v1("Ada\tLovelace")}, std::nullopt},
      {"DEL inside", {human_v1("Ada\x7f")}, std::nullopt},
      {"a C1 control inside", {human_v1("Ada\u0085Lovelace")}, std::nullopt},
      {"an ordinary name", {human_v1("Ada Lovelace")}, "Ada Lovelace"},
      {"the same person twice", {human_v1("Ada", "x"), human_v1("Ada again", "x")}, std::nullopt},
  };
  for (const Case& c : cases) {
    const IdentityDirectory directory = read(document(1, c.humans));
    if (!c.kept_name) {
      EXPECT_TRUE(directory.persons.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(directory.persons.size(), 1u) << c.what;
    EXPECT_EQ(directory.persons[0].display_name, *c.kept_name) << c.what;
    // Version 1 never gives a person devices.
    EXPECT_TRUE(directory.persons[0].devices.empty());
  }
  json bad_key = document(1, {human_v1("Ada")});
  bad_key["humans"][0]["root_public_key"] = std::vector<int>(32, 0);
  EXPECT_TRUE(read(bad_key).persons.empty()) << "a key that is no Ed25519 point";
}

TEST(IdentityDocument, PersonsSortByLowerCasedNameThenByKey) {
  const json doc = document(1, {human_v1("bob"), human_v1("alice"), human_v1("Alice")});
  const IdentityDirectory directory = read(doc);
  // "Alice" and "alice" share a sort key, so their order comes from their keys. The expectation is
  // computed from those keys rather than fixed.
  const bool capital_first = key_of("person Alice") < key_of("person alice");
  EXPECT_EQ(names(directory), capital_first ? (std::vector<std::string>{"Alice", "alice", "bob"})
                                            : (std::vector<std::string>{"alice", "Alice", "bob"}));
  // Lower-cased in full Unicode ("ÉLAN" becomes "élan"), then compared as bytes.
  EXPECT_EQ(names(read(document(2, {human_v2("Émile"), human_v2("zoe"), human_v2("ÉLAN")}))),
            (std::vector<std::string>{"zoe", "ÉLAN", "Émile"}));
}

TEST(IdentityLookups, PersonsAreFoundByKeyAndUnknownOnesByFingerprint) {
  const IdentityDirectory directory =
      read(document(2, {human_v2("Grace", {{.label = "desk"}}), human_v2("Alan")}));
  const KnownPerson* grace = find_person(directory, key_of("person Grace"));
  ASSERT_NE(grace, nullptr);
  EXPECT_EQ(grace->display_name, "Grace");
  EXPECT_EQ(find_person(directory, key_of("person Nobody")), nullptr);
  EXPECT_EQ(display_name_or_fingerprint(directory, key_of("person Alan")), "Alan");
  EXPECT_EQ(display_name_or_fingerprint(directory, key_of("person Nobody")),
            key_fingerprint(key_of("person Nobody")));
}

TEST(IdentityLookups, Fingerprints) {
  PublicKey counting{};
  // Fills the key with bytes 0 to 31.
  std::iota(counting.begin(), counting.end(), std::uint8_t{0});
  EXPECT_EQ(key_fingerprint(counting), "000102030405…1a1b1c1d1e1f");
  CertifiedDevice device;
  device.key = counting;
  // Changing byte 0 shows in the device fingerprint, which takes only the first 6 bytes.
  device.key[0] = 0xab;
  EXPECT_EQ(device_fingerprint(device), "ab0102030405");
}

TEST(KeyNamesTest, PeopleAndDevicesByNameAndUnknownKeysByFingerprint) {
  const PublicKey grace = key_of("person Grace"), alan = key_of("person Alan");
  const PublicKey desk = key_of("device desk"), nobody = key_of("person Nobody");
  IdentityDirectory directory;
  // The directory is built by hand: Alan has no devices, and Grace's desk has no expiry, issue
  // time 0 and no capabilities.
  directory.persons.push_back({"Alan", {}, alan});
  directory.persons.push_back({"Grace", {{std::nullopt, "Grace's desktop", desk, 0, {}}}, grace});
  const KeyNames names(&directory);
  struct Case {
    std::string name, got, want;
  };
  const Case cases[] = {
      {"a known person", names.person(grace), "Grace"},
      {"an unknown person", names.person(nobody), key_fingerprint(nobody)},
      {"a certified device", names.device(desk), "Grace's desktop"},
      {"an uncertified device", names.device(nobody), device_fingerprint(nobody)},
      {"the device of the person who certified it", names.device_of(grace, desk),
       "Grace's desktop"},
      {"another person's label is not this person's device", names.device_of(alan, desk),
       device_fingerprint(desk)},
      {"an author", names.author(grace, desk),
       i18n::t_args("files-version-author", {{"person", "Grace"}, {"device", "Grace's desktop"}})},
      {"an author nobody knows", names.author(nobody, desk),
       i18n::t_args("files-version-author",
                    {{"person", key_fingerprint(nobody)}, {"device", device_fingerprint(desk)}})},
      {"without a directory", KeyNames().author(grace, desk),
       i18n::t_args("files-version-author",
                    {{"person", key_fingerprint(grace)}, {"device", device_fingerprint(desk)}})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_TRUE(names.knows_person(alan));
  EXPECT_FALSE(names.knows_person(nobody));
  EXPECT_FALSE(KeyNames().knows_person(alan));
  // The exact English wording is checked only when the formatting locale is en-US.
  if (i18n::current_formatting_locale() == "en-US") {
    EXPECT_EQ(names.author(grace, desk), "Grace on Grace's desktop");
  }
}

TEST(IdentityTexts, DeviceLinesNameLabelKeyCapabilitiesAndTimes) {
  struct Case {
    DeviceCapabilities capabilities;
    std::string text;
  };
  const Case cases[] = {
      {{}, i18n::t("files-device-cap-member")},
      {{.can_own_workspaces = true, .can_act_as_host = true},
       i18n::t("files-device-cap-own") + ", " + i18n::t("files-device-cap-host")},
      {{true, true, true, true},
       i18n::t("files-device-cap-own") + ", " + i18n::t("files-device-cap-admit") + ", " +
           i18n::t("files-device-cap-host") + ", " + i18n::t("files-device-cap-read-all")},
  };
  for (const Case& c : cases) {
    KnownPerson person;
    person.devices.push_back(
        {std::nullopt, "desk", key_of("d"), 1'700'000'000'123'456'789, c.capabilities});
    // This expiry of 2'000'000'000'000'000'000 ns is 2'000'000'000'000 ms, the time the expiry
    // text must contain.
    person.devices.push_back({2'000'000'000'000'000'000, "phone", key_of("p"), 0, {}});
    const auto lines = device_detail_lines(person);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], i18n::t_args("files-certified-device-detail",
                                     {{"device", "desk"},
                                      {"fingerprint", device_fingerprint(person.devices[0])},
                                      {"capabilities", c.text},
                                      {"issued", i18n::format_time(1'700'000'000'123)},
                                      {"expiry", i18n::t("files-no-expiry")}}));
    // For the second line, the test only checks that its expiry text appears in it.
    EXPECT_NE(lines[1].find(
                  i18n::t_args("files-expires", {{"time", i18n::format_time(2'000'000'000'000)}})),
              std::string::npos)
        << lines[1];
  }
  // The en-US text the catalog gives the two capabilities the desktop's host device holds.
  if (i18n::current_formatting_locale() == "en-US") {
    EXPECT_EQ(cases[1].text, "manages workspaces, trusted host");
  }
}

TEST(IdentityFilePath, TheEnvironmentNamesTheFileWhenItIsText) {
  const char* saved = std::getenv("VASK_TRUSTED_IDENTITIES");
  // The value is copied because a later setenv may overwrite the string getenv returned.
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("VASK_TRUSTED_IDENTITIES", "/tmp/people.json", 1);
  EXPECT_EQ(trusted_identities_path(), "/tmp/people.json");
  ::setenv("VASK_TRUSTED_IDENTITIES", "/tmp/\xff.json", 1);
  EXPECT_EQ(trusted_identities_path(), "/run/vask/identity-projection/trusted-identities.json");
  ::unsetenv("VASK_TRUSTED_IDENTITIES");
  EXPECT_EQ(trusted_identities_path(), "/run/vask/identity-projection/trusted-identities.json");
  // Restores the variable only if it was set before; otherwise the unsetenv above leaves it unset.
  if (saved != nullptr) ::setenv("VASK_TRUSTED_IDENTITIES", restore.c_str(), 1);
}

TEST(UserPersonKey, IsTheRootKeyTheEnvironmentGivesAsHex) {
  const char* saved = std::getenv("VASK_USER_KEY");
  const std::string restore = saved != nullptr ? saved : "";
  PublicKey ada{};
  ada.fill(0xab);
  const std::string hex(64, 'a');
  struct Case {
    const char* value;  // nullptr: unset
    std::optional<PublicKey> key;
  };
  PublicKey all_a{};
  all_a.fill(0xaa);
  // The empty value, upper-case digits and a too-short value each give none; only 64 lower-case
  // hex digits give a key.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"abababababababababababababababababababababababababababababababab", ada},
      {hex.c_str(), all_a},
      {"ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB", std::nullopt},
      {"abab", std::nullopt}};
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      ::unsetenv("VASK_USER_KEY");
    } else {
      ::setenv("VASK_USER_KEY", c.value, 1);
    }
    EXPECT_EQ(user_person_key(), c.key) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("VASK_USER_KEY");
  // The variable is unset first, so it ends unset when it was unset before the test.
  if (saved != nullptr) ::setenv("VASK_USER_KEY", restore.c_str(), 1);
}

}  // namespace
}  // namespace files::identity
