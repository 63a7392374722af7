// Conflicts resolved through "user.vask.history-control" and the merge preflight of the
// scenarios' text conflicts, read back through the program's history reader.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ids.h"
#include "model/collab_state.h"
#include "sample_content.h"
#include "sim_test_support.h"
#include "workspace_sim/people.h"
#include "workspace_sim/scenarios.h"

namespace workspace_sim {
namespace {

using namespace collab_types;
namespace model = files::model;
using testing::get;
using testing::MountedTest;
using testing::set;

// open_conflict must run first. It mounts the scenario, expects exactly one conflict with two
// versions, and stores the conflict, the current version (first) and the incoming version (second)
// for control, preflight and expect_resolved.
class History : public MountedTest {
 protected:
  void open_conflict(const char* scenario, const char* item) {
    mount({}, {scenario});
    path = ws().path(item);
    auto history = model::read_history(path);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->conflicts.size(), 1u);
    conflict = history->conflicts[0];
    ASSERT_EQ(conflict.versions.size(), 2u);
    current = conflict.versions[0];
    incoming = conflict.versions[1];
    // While the conflict is open, both versions are heads, in the same order.
    ASSERT_EQ(history->heads,
              (std::vector<std::string>{current.to_string(), incoming.to_string()}));
    EXPECT_TRUE(model::has_open_conflict(&*history));
  }
  // Builds a resolve_conflict request for the stored conflict id. The strategy is inserted as raw
  // text, so a test can send a strategy that does not exist.
  std::string control(std::string_view strategy, const Uuid& version) const {
    return R"({"schema_version":1,"operation":{"operation":"resolve_conflict","conflict_id":")" +
           conflict.id.to_string() + R"(","strategy":")" + std::string(strategy) +
           R"(","version_id":")" + version.to_string() + R"("}})";
  }
  nlohmann::json preflight() {
    // The preflight is read from an attribute named after the conflict id.
    auto value = get(path, "user.vask.merge-preflight." + conflict.id.to_string());
    EXPECT_TRUE(value);
    EXPECT_LE(value.value_or("").size(), 4096u);
    // A missing value is parsed as "{}", so the checks below fail as expectations instead of
    // throwing.
    auto doc = nlohmann::json::parse(value.value_or("{}"));
    EXPECT_EQ(doc.size(), 5u) << "exactly the five keys of a preflight";
    EXPECT_EQ(doc["schema_version"], 1);
    EXPECT_EQ(doc["conflict_id"], conflict.id.to_string());
    EXPECT_GE(doc["explanation"].get<std::string>().size(), 1u);
    EXPECT_LE(doc["explanation"].get<std::string>().size(), 512u);
    EXPECT_LE(doc["diff_summary"].get<std::string>().size(), 1024u);
    return doc;
  }
  /// The last version: the resolution's, with every conflicting version as a parent.
  void expect_resolved(ConflictStrategy strategy) {
    auto history = model::read_history(path);
    ASSERT_TRUE(history);
    const auto& last = history->versions.back();
    EXPECT_EQ(last.provenance.kind, FileProvenance::Kind::ConflictResolution);
    EXPECT_EQ(last.parents, (std::vector<std::string>{current.to_string(), incoming.to_string()}));
    EXPECT_EQ(last.actor, local_actor());
    // The resolution becomes the only head.
    EXPECT_EQ(history->heads, std::vector<std::string>{last.id});
    const auto& resolved = history->conflicts.at(0);
    EXPECT_EQ(resolved.status, ConflictStatus::Resolved);
    ASSERT_TRUE(resolved.resolution);
    EXPECT_EQ(resolved.resolution->strategy, strategy);
    EXPECT_EQ(resolved.resolution->result.to_string(), last.id);
    EXPECT_FALSE(model::has_open_conflict(&*history));
    // The file's current hash must equal that of the resolution version.
    EXPECT_EQ(last.content_hash, model::read_content_hash(path)) << "the file holds the result";
  }

  // Filled in by open_conflict.
  std::filesystem::path path;
  FileConflictV1 conflict;
  Uuid current, incoming;
};

// The two edits touch separate lines, so the preflight calls them safe. Merging keeps both edits,
// a second identical request gives EALREADY, and the preflight then reports the conflict as not
// safe.
TEST_F(History, ASafeMergeIsPreflightedThenAppliedWithBothChanges) {
  open_conflict("text-conflict", scenario_items::kConflictNotes);
  auto doc = preflight();
  EXPECT_EQ(doc["safe"], true) << doc["explanation"];
  EXPECT_EQ(doc["diff_summary"],
            "This version: 1 change, 1 line added, 1 removed; incoming version: 1 change, 1 line "
            "added, 1 removed.");

  ASSERT_EQ(set(path, "user.vask.history-control", control("Merge", incoming)), 0);
  expect_resolved(ConflictStrategy::Merge);
  auto text = testing::slurp(path);
  EXPECT_NE(text.find("Margaret"), std::string::npos) << "this device's change is kept";
  EXPECT_NE(text.find("Friday at nine"), std::string::npos) << "the incoming change is kept";
  EXPECT_EQ(set(path, "user.vask.history-control", control("Merge", incoming)), EALREADY);
  EXPECT_EQ(preflight()["safe"], false) << "a resolved conflict is not merged again";
}

TEST_F(History, OverlappingEditsAreNotSafeAndTheirMergeIsRefused) {
  open_conflict("text-conflict-overlap", scenario_items::kOverlapNotes);
  auto doc = preflight();
  EXPECT_EQ(doc["safe"], false);
  EXPECT_EQ(doc["explanation"],
            "Both versions change line 3 of the common version; choose the lines to keep by hand.");
  EXPECT_EQ(set(path, "user.vask.history-control", control("Merge", incoming)), EBUSY);
  auto history = model::read_history(path);
  EXPECT_TRUE(model::has_open_conflict(history ? &*history : nullptr));
}

TEST_F(History, EachStrategyResolvesWithItsContent) {
  auto notes = sample::overlapping_notes();
  struct Case {
    ConflictStrategy strategy;
    std::string file_after;
  };
  // KeepBoth leaves the current content in the file. The incoming content goes to a separate copy,
  // which is checked after the loop.
  for (const auto& c : {Case{ConflictStrategy::KeepCurrent, notes.current},
                        Case{ConflictStrategy::UseOther, notes.incoming},
                        Case{ConflictStrategy::KeepBoth, notes.current}}) {
    open_conflict("text-conflict-overlap", scenario_items::kOverlapNotes);
    auto name = to_json_name(c.strategy);
    // KeepCurrent names the current version, and every other strategy names the incoming one.
    auto version = c.strategy == ConflictStrategy::KeepCurrent ? current : incoming;
    ASSERT_EQ(set(path, "user.vask.history-control", control(name, version)), 0) << name;
    expect_resolved(c.strategy);
    EXPECT_EQ(testing::slurp(path), c.file_after) << name;
    // Unmounts so that the next case reopens the scenario with a fresh conflict.
    ws_.reset();
  }
  // Keep both puts the incoming version beside the file, named after its device.
  open_conflict("text-conflict-overlap", scenario_items::kOverlapNotes);
  ASSERT_EQ(set(path, "user.vask.history-control", control("KeepBoth", incoming)), 0);
  auto copy = path.parent_path() / "overlapping-notes (Grace's desktop).txt";
  EXPECT_EQ(testing::slurp(copy), notes.incoming);
  // The copy has its own record id, so it is tracked as an item in its own right.
  EXPECT_TRUE(model::read_record_id(copy));
}

TEST_F(History, MalformedOrMismatchedResolutionsAreRefused) {
  open_conflict("text-conflict", scenario_items::kConflictNotes);
  auto stranger = random_uuid();
  auto valid = control("UseOther", incoming);
  // Each value is refused with EINVAL: an empty object, an unknown strategy, a version outside the
  // conflict, an extra key, and a value over the size limit.
  const std::string refused[] = {
      "{}",
      control("Rebase", incoming),
      control("UseOther", stranger),  // not a version of this conflict
      std::string(valid).insert(1, R"("extra":1,)"),
      std::string(1100, ' '),  // over 1,024 bytes
  };
  for (const auto& value : refused)
    EXPECT_EQ(set(path, "user.vask.history-control", value), EINVAL) << value;
  auto other_conflict = conflict;
  // control() reads the conflict field, so the id is swapped for a moment to send an unknown
  // conflict, which gives ENOENT. It is put back before the final check.
  conflict.id = stranger;
  EXPECT_EQ(set(path, "user.vask.history-control", control("UseOther", incoming)), ENOENT);
  conflict = other_conflict;
  auto history = model::read_history(path);
  EXPECT_TRUE(model::has_open_conflict(history ? &*history : nullptr));
}

}  // namespace
}  // namespace workspace_sim
