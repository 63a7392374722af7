#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "history/conflict_resolution.h"

namespace files::history {
namespace {

namespace ct = collab_types;

ct::Uuid uuid(const char* text) {
  return *ct::Uuid::parse(text);
}

const ct::Uuid kConflict = uuid("123e4567-e89b-12d3-a456-426614174000");
const ct::Uuid kA = uuid("00000000-0000-4000-8000-00000000000a");
const ct::Uuid kB = uuid("00000000-0000-4000-8000-00000000000b");
const ct::Uuid kC = uuid("00000000-0000-4000-8000-00000000000c");

ct::Digest digest(std::uint8_t fill) {
  ct::Digest d;
  d.fill(fill);
  return d;
}

ct::HistoryVersion version(const ct::Uuid& id, std::uint8_t content, std::uint8_t device) {
  ct::HistoryVersion v;
  v.id = id.to_string();
  v.content_hash = digest(content);
  v.actor.device.fill(device);
  return v;
}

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
    ASSERT_EQ(offers.size(), 1u) << c.name;
    EXPECT_EQ(offers[0].conflict, kConflict) << c.name;
    EXPECT_EQ(offers[0].current, c.offered->first) << c.name;
    std::vector<ct::Uuid> others;
    for (const OtherVersion& o : offers[0].others)
      others.push_back(o.id);
    EXPECT_EQ(others, c.offered->second) << c.name;
  }
}

TEST(ConflictOffersTest, TheOtherVersionCarriesItsAuthorDevice) {
  const auto offers =
      conflict_offers(history({version(kA, 1, 0x11), version(kB, 2, 0x22)}, {kA, kB}), digest(1));
  ASSERT_EQ(offers.size(), 1u);
  ASSERT_EQ(offers[0].others.size(), 1u);
  EXPECT_EQ(offers[0].others[0].device[0], 0x22);
  EXPECT_EQ(short_conflict_id(kConflict), "123e4567");
}

TEST(ConflictResolutionTest, AWriteTheFilesystemRefusesIsSaidWithItsText) {
  const auto failure = write_resolution("/nonexistent/folder/notes.txt",
                                        {kConflict, ct::ConflictStrategy::UseOther, kB});
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find(std::strerror(ENOENT)), std::string::npos) << *failure;
}

}  // namespace
}  // namespace files::history
