#pragma once

#include <collab_types/file_properties.h>

#include <string>
#include <utility>
#include <vector>

/// The sample content of the scenarios: texts, photos drawn here (so no image file ships
/// with the simulator) and a stand-in video.
namespace workspace_sim::sample {

struct ConflictTexts {
  std::string base, current, incoming;
};
/// Edits in separate lines: a safe merge.
ConflictTexts meeting_notes();
/// Both sides rewrite the same line.
ConflictTexts overlapping_notes();

/// Name and text of the sample documents.
std::vector<std::pair<std::string, std::string>> documents();
std::string project_plan_revision();
std::string checklist();

enum class Scene { Harbour, Meadow, Sunset, Mountains };
struct Photo {
  std::string name;
  std::string image;      ///< PNG
  std::string thumbnail;  ///< a small PNG of the same scene
  collab_types::FilePropertiesV1 properties;
};
Photo photo(Scene scene);

std::string video_bytes();
collab_types::FilePropertiesV1 video_properties();

}  // namespace workspace_sim::sample
