/*
 * Builds one NewFromTemplate action per path in facts.templates, in list order, each also listed
 * as a "files.template" resource.
 */
#include "files_app/template_choices.h"

#include "fileops/templates.h"
#include "files_app/action_catalog.h"

namespace files::app {

std::vector<ThingAction> template_actions(const Facts& facts, const model::FileEntry*) {
  const ActionRow& row = row_of(UserAction::NewFromTemplate);
  std::vector<ThingAction> out;
  for (const std::filesystem::path& path : facts.templates) {
    // The payload copies id before the resource moves it; designated initializers run in order, so
    // the copy sees the id before it is moved.
    std::string id = template_resource_id(path);
    std::string label = fileops::template_label(path);
    out.push_back({.action = row.action,
                   .label = label,
                   .name = std::string(row.name),
                   .target = {.template_file = path},
                   .payload = vask_actions::Payload::string(id),
                   .resource = {std::move(id), "files.template", std::move(label)}});
  }
  return out;
}

}  // namespace files::app
