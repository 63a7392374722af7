/*
 * Checks which open conflicts the history view offers to resolve, what notice the history screen
 * shows for a given number of heads, and how a refused resolution write is reported. The helpers
 * build versions whose content digest, device key and person key are each filled with one byte,
 * and a projection that always holds exactly one conflict, with id kConflict. Each table case runs
 * through conflict_offers or conflict_notice and names itself on failure. Expected notices are
 * built from the same i18n keys, so they hold in any locale; only one literal English text is
 * checked.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "history/conflict_resolution.h"
#include "history/history_texts.h"
#include "i18n/i18n.h"

namespace files::history {
namespace {

namespace ct = collab_types;

// The optional from parse is dereferenced unchecked, so this helper is only given the well-formed
// literal ids below.
ct::Uuid uuid(const char* text) {
  return *ct::Uuid::parse(text);
}

// The first group of this id, "123e4567", is what short_conflict_id yields and what every expected
// conflict line below names.
const ct::Uuid kConflict = uuid("123e4567-e89b-12d3-a456-426614174000");
const ct::Uuid kA = uuid("00000000-0000-4000-8000-00000000000a");
const ct::Uuid kB = uuid("00000000-0000-4000-8000-00000000000b");
// kC never appears in a version list, so it stands for a conflict member that the history does not
// list.
const ct::Uuid kC = uuid("00000000-0000-4000-8000-00000000000c");

// Every byte is `fill`; the tests take digest(1) as the file's current content, so a version made
// with content 1 is the one matching the file.
ct::Digest digest(std::uint8_t fill) {
  ct::Digest d;
  d.fill(fill);
  return d;
}

/// A version made on the device whose key is all `device` by the person whose key is all
/// `person`.
ct::HistoryVersion version(const ct::Uuid& id, std::uint8_t content, std::uint8_t device,
                           std::uint8_t person = 0x99) {
  ct::HistoryVersion v;
  v.id = id.to_string();
  v.content_hash = digest(content);
  v.actor.device.fill(device);
  v.actor.person.fill(person);
  return v;
}

// `in_conflict` may name versions that are absent from `versions`, and the status defaults to
// Open, so most cases only pass what differs.
ct::HistoryProjection history(std::vector<ct::HistoryVersion> versions,
                              std::vector<ct::Uuid> in_conflict,
                              ct::ConflictStatus status = ct::ConflictStatus::Open) {
  ct::HistoryProjection h;
  h.versions = std::move(versions);
  h.conflicts.push_back({.id = kConflict, .versions = std::move(in_conflict), .status = status});
  return h;
}

struct OfferCase {
  const char* name;
  ct::HistoryProjection history;
  /// The current version and the others offered; none when the conflict offers nothing.
  std::optional<std::pair<ct::Uuid, std::vector<ct::Uuid>>> offered;
};

// Traced with file content 1: in the first row A has content 1 and B has 2, so A is current and B
// is offered; in the third neither matches and in the fourth both do, so nothing is offered; in
// the last, kC is dropped from the others.
const std::vector<OfferCase> kCases = {
    {"A and B with the file's content A: keep A, or use B",
     history({version(kA, 1, 0x11), version(kB, 2, 0x22)}, {kA, kB}),
     {{kA, {kB}}}},
    {"a resolved conflict offers nothing",
     history({version(kA, 1, 0x11), version(kB, 2, 0x22)}, {kA, kB}, ct::ConflictStatus::Resolved),
     {}},
    {"no version has the file's content",
     history({version(kA, 3, 0x11), version(kB, 2, 0x22)}, {kA, kB}),
     {}},
    {"two versions have the file's content",
     history({version(kA, 1, 0x11), version(kB, 1, 0x22)}, {kA, kB}),
     {}},
    {"a version the history does not list is not offered",
     history({version(kA, 1, 0x11), version(kB, 2, 0x22)}, {kA, kC, kB}),
     {{kA, {kB}}}},
};

TEST(ConflictOffersTest, OnlyAnOpenConflictWithOneCurrentVersionIsOffered) {
  for (const OfferCase& c : kCases) {
    const auto offers = conflict_offers(c.history, digest(1));
    if (!c.offered) {
      EXPECT_TRUE(offers.empty()) << c.name;
      continue;
    }
    // history() builds one conflict, so an offering case expects exactly one offer, for kConflict.
    ASSERT_EQ(offers.size(), 1u) << c.name;
    EXPECT_EQ(offers[0].conflict, kConflict) << c.name;
    EXPECT_EQ(offers[0].current, c.offered->first) << c.name;
    std::vector<ct::Uuid> others;
    for (const OtherVersion& o : offers[0].others)
      others.push_back(o.id);
    EXPECT_EQ(others, c.offered->second) << c.name;
  }
}

// B is made on device 0x22 by person 0x33, so checking the first byte of each filled key is enough
// to show that the author travels with the other version.
TEST(ConflictOffersTest, TheOtherVersionCarriesItsAuthor) {
  const auto offers = conflict_offers(
      history({version(kA, 1, 0x11), version(kB, 2, 0x22, 0x33)}, {kA, kB}), digest(1));
  ASSERT_EQ(offers.size(), 1u);
  ASSERT_EQ(offers[0].others.size(), 1u);
  EXPECT_EQ(offers[0].others[0].device[0], 0x22);
  EXPECT_EQ(offers[0].others[0].person[0], 0x33);
  EXPECT_EQ(short_conflict_id(kConflict), "123e4567");
}

ct::PublicKey key(std::uint8_t fill) {
  ct::PublicKey k;
  k.fill(fill);
  return k;
}

TEST(ConflictNoticeTest, TheHistoryScreenExplainsHeadsAndNamesTheAuthorsOfOpenConflicts) {
  // Grace is known with her desktop (key 0x22); the author of A (0x99 on 0x11) is not.
  identity::IdentityDirectory people;
  people.persons.push_back(
      {"Grace", {{std::nullopt, "Grace's desktop", key(0x22), 0, {}}}, key(0x33)});
  const identity::KeyNames names(&people);
  // The unknown author's text comes from the same KeyNames instead of a literal, so the test does
  // not depend on how a stranger is shown.
  const std::string stranger = names.author(key(0x99), key(0x11));
  const std::string grace =
      i18n::t_args("files-version-author", {{"person", "Grace"}, {"device", "Grace's desktop"}});
  // The expected line for the A/B conflict joins A's author and then B's (Grace) in the order the
  // conflict lists its versions.
  const std::string open_ab = i18n::t_args(
      "files-history-open-conflict",
      {{"conflict", "123e4567"},
       {"authors", i18n::t_args("files-list-and", {{"first", stranger}, {"second", grace}})}});
  const auto ab = history({version(kA, 1, 0x11), version(kB, 2, 0x22, 0x33)}, {kA, kB});
  const auto resolved = history({version(kA, 1, 0x11), version(kB, 2, 0x22, 0x33)}, {kA, kB},
                                ct::ConflictStatus::Resolved);
  const auto unlisted = history({}, {kA, kB});
  struct Case {
    const char* name;
    std::size_t heads;
    const ct::HistoryProjection* history;
    ct::Digest content;
    std::optional<ConflictNotice> want;
  };
  // Each case gives the head count, the history (nullptr for none), and the file's content. With
  // three heads and content 7, which matches neither A nor B, the many-heads text carries count 3
  // and the unsupported hint replaces the resolve hint. With one head and unlisted versions, the
  // notice reports two conflict versions.
  const Case cases[] = {
      {"one head, no conflict", 1, nullptr, digest(1), std::nullopt},
      {"one head, a resolved conflict", 1, &resolved, digest(1), std::nullopt},
      {"two heads before the conflict is published", 2, nullptr, digest(1),
       ConflictNotice{i18n::t("files-history-two-heads"), {}, std::nullopt}},
      {"two heads and an open conflict the menu resolves", 2, &ab, digest(1),
       ConflictNotice{
           i18n::t("files-history-two-heads"), {open_ab}, i18n::t("files-conflict-resolve-hint")}},
      {"three heads; the file's content is neither version", 3, &ab, digest(7),
       ConflictNotice{i18n::t_args("files-history-many-heads", {{"heads", i18n::count(3)}}),
                      {open_ab},
                      i18n::t("files-conflict-unsupported-hint")}},
      {"one head and an open conflict whose versions are not listed", 1, &unlisted, digest(1),
       ConflictNotice{i18n::t("files-conflict-needs-review"),
                      {i18n::t_args("files-conflict-line",
                                    {{"conflict", "123e4567"}, {"count", i18n::count(2)}})},
                      i18n::t("files-conflict-unsupported-hint")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(conflict_notice(c.heads, c.history, &c.content, names), c.want) << c.name;
  // Only here is a literal text compared, and only when the formatting locale is en-US.
  if (i18n::current_formatting_locale() == "en-US") {
    EXPECT_EQ(i18n::t("files-history-two-heads"), "Two current versions: this file is in conflict");
  }
}

// The folder does not exist, so the write fails; the returned optional holds the message shown to
// the user.
TEST(ConflictResolutionTest, AWriteTheFilesystemRefusesIsSaidWithItsText) {
  const auto failure = write_resolution("/nonexistent/folder/notes.txt",
                                        {kConflict, ct::ConflictStrategy::UseOther, kB});
  ASSERT_TRUE(failure.has_value());
  // The message is matched against the C library's own text for ENOENT, so the check does not
  // depend on its wording.
  EXPECT_NE(failure->find(std::strerror(ENOENT)), std::string::npos) << *failure;
}

}  // namespace
}  // namespace files::history
