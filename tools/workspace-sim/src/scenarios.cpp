/*
 * Defines the named scenarios, each with a description, an optional content builder, an optional
 * errno that every control write is refused with, and an optional flag for waiting nearby offers.
 * `configure_scenario` writes into the options before the workspace opens. `populate_scenario`
 * runs a builder inside an edit of the opened workspace. `nearby_offers_of` checks the whole list
 * of chosen names. Content is written only when the scenario's marker item is absent from the
 * backing folder, so serving the same folder again leaves earlier content as it is.
 */
#include "workspace_sim/scenarios.h"

#include <cerrno>

#include "editor.h"
#include "sample_content.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

using collab_types::SharePermission;
namespace items = scenario_items;

constexpr std::uint64_t kDayMs = 86'400'000;

// A person is looked up by name and used as the actor of the incoming side.
void conflict(Editor& e, bool overlapping) {
  auto& grace = person_named("Grace Hopper");
  auto notes = overlapping ? sample::overlapping_notes() : sample::meeting_notes();
  e.conflict(overlapping ? items::kOverlapNotes : items::kConflictNotes, notes.base, notes.current,
             notes.incoming, actor(grace, 0));
}

void online_image(Editor& e) {
  auto photo = sample::photo(sample::Scene::Harbour);
  auto& item = e.file(items::kOnlineImage, photo.image);
  // The item is not resident, but its thumbnail blob and properties are set. Readers can therefore
  // show a preview without fetching the content.
  item.residency = Residency::NotResident;
  item.thumbnail = e.blob(photo.thumbnail);
  item.properties = photo.properties;
}

void slow_video(Editor& e) {
  auto& item = e.file(items::kSlowVideo, sample::video_bytes());
  item.residency = Residency::NotResident;
  // At 256 KiB/s the 2 MiB video takes 8 seconds. The recorded failure is dated one minute before
  // the current time.
  item.transfer.bytes_per_second = 256 * 1024;
  item.transfer.last_error = "The connection to the workspace host timed out";
  item.transfer.last_error_at_ms = e.core().now() - 60'000;
  item.properties = sample::video_properties();
}

void documents(Editor& e) {
  for (const auto& [name, text] : sample::documents())
    e.file("Documents/" + name, text);
  auto& grace = person_named("Grace Hopper");
  auto& alan = person_named("Alan Turing");
  auto now = e.core().now();
  // The grants cover a range of states: a person's edit grant with no expiry, a view link expiring
  // in seven days with 3 of 10 redemptions used, a person's view grant for thirty days, and a link
  // that expired a day ago.
  e.grant("Documents/Design brief.txt", grace.root_key, SharePermission::Edit, std::nullopt);
  auto& link =
      e.grant("Documents/Design brief.txt", std::nullopt, SharePermission::View, now + 7 * kDayMs);
  link.max_redemptions = 10;
  link.redemptions = 3;
  e.grant("Documents/Budget 2025.csv", alan.root_key, SharePermission::View, now + 30 * kDayMs);
  e.grant("Documents/Quarterly report.md", std::nullopt, SharePermission::View, now - kDayMs);
  // Another person's actor replaces the plan with a version that has one more step.
  e.remote_edit("Documents/Project plan.txt", sample::project_plan_revision(), actor(alan, 1));
}

void photos(Editor& e) {
  for (auto scene : {sample::Scene::Meadow, sample::Scene::Sunset, sample::Scene::Mountains}) {
    auto photo = sample::photo(scene);
    auto& item = e.file("Photos/" + photo.name, photo.image);
    item.thumbnail = e.blob(photo.thumbnail);
    item.properties = photo.properties;
  }
  online_image(e);
}

void offline_folder(Editor& e) {
  // Only the folder is pinned. The checklist inside has no pin of its own.
  e.folder("Offline").pinned = true;
  e.file("Offline/Travel checklist.txt", sample::checklist());
}

void demo(Editor& e) {
  documents(e);
  photos(e);
  conflict(e, false);
  slow_video(e);
  offline_folder(e);
}

struct Scenario {
  ScenarioInfo info;
  const char* marker;  ///< an item whose presence says the content is there already
  void (*populate)(Editor&);
  // Zero means control writes are not refused. Any other value is the errno returned for each
  // refused write.
  int refuse_controls;
  /// The nearby runtime starts with offers waiting (see NearbyOffers).
  bool nearby_offers = false;
};

const std::vector<Scenario>& all() {
  // Built once. The scenarios without a builder or marker only change options or the nearby flag.
  static const std::vector<Scenario> list = {
      {{"demo", "documents, photos, a text conflict, shared files, an online-only video"},
       "Documents/Design brief.txt",
       demo,
       0},
      {{"text-conflict", "a text file edited on two devices in separate lines (safe to merge)"},
       items::kConflictNotes,
       [](Editor& e) { conflict(e, false); },
       0},
      {{"text-conflict-overlap", "a text file edited on two devices in the same lines"},
       items::kOverlapNotes,
       [](Editor& e) { conflict(e, true); },
       0},
      {{"online-only-image",
        "an image whose content is not here, with an embedded thumbnail; "
        "reads of its content are logged"},
       items::kOnlineImage,
       online_image,
       0},
      {{"slow-download", "an online-only video whose download failed and runs slowly on retry"},
       items::kSlowVideo,
       slow_video,
       0},
      {{"nearby-offers",
        "on every run, the phone offers a sketch and the tablet a page of notes by nearby send"},
       nullptr,
       nullptr,
       0,
       true},
      {{"refuse-ebusy", "every control write is refused with EBUSY"}, nullptr, nullptr, EBUSY},
      {{"refuse-eacces", "every control write is refused with EACCES"}, nullptr, nullptr, EACCES},
  };
  return list;
}

// The pointer refers into the static list, so it stays valid for the rest of the program.
const Scenario* find(std::string_view name) {
  for (const auto& s : all()) {
    if (s.info.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

const std::vector<ScenarioInfo>& scenarios() {
  static const std::vector<ScenarioInfo> infos = [] {
    std::vector<ScenarioInfo> out;
    for (const auto& s : all())
      out.push_back(s.info);
    return out;
  }();
  return infos;
}

std::expected<void, std::string> configure_scenario(std::string_view name, Options& options) {
  const auto* scenario = find(name);
  if (!scenario) return std::unexpected("unknown scenario: " + std::string(name));
  // Only a refusing scenario touches the option. A later call for another refusing scenario
  // overwrites the earlier errno.
  if (scenario->refuse_controls != 0) options.refuse_controls = scenario->refuse_controls;
  return {};
}

NearbyOffers nearby_offers_of(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    // Unknown names are skipped here. It is enough for one listed scenario to have the flag.
    if (const auto* scenario = find(name); scenario != nullptr && scenario->nearby_offers)
      return NearbyOffers::Waiting;
  }
  return NearbyOffers::None;
}

std::expected<void, std::string> populate_scenario(std::string_view name, Workspace& workspace) {
  const auto* scenario = find(name);
  if (!scenario) return std::unexpected("unknown scenario: " + std::string(name));
  if (!scenario->populate) return {};
  std::error_code ec;
  // If the existence check fails, `ec` is set and false is returned, so the builder runs as if the
  // marker were absent.
  if (std::filesystem::exists(workspace.backing_path(scenario->marker), ec)) return {};
  return workspace.edit(scenario->populate);
}

}  // namespace workspace_sim
