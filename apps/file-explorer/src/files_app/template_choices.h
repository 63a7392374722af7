#pragma once

#include <vector>

#include "files_app/action_table.h"

/// The provider of the NewFromTemplate row: one new file per template of the templates folder,
/// in list order. The menus offer them beside New File, the catalog lists each as a
/// "files.template" resource with its "create" action, and the dispatcher finds the template a
/// client names among them.
namespace files::app {

std::vector<ThingAction> template_actions(const Facts& facts, const model::FileEntry*);

}  // namespace files::app
