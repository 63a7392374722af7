/*
 * Decides whether a screenshot scenario's frame shows its subject, using a check picked by
 * scenario name from a static table. Each check reads one Frame: the widget itself (through its
 * test inspector), its accessibility tree, and its automation snapshot parsed from JSON. Small
 * predicates built on `need` give an error text when a condition fails, and `all_of` combines
 * them, reporting the first failure in list order. Nodes are found by a depth-first search of the
 * tree, by role and often by translated label, so the checks follow the current language.
 */
#include "main/scenario_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "main/demo_content.h"
#include "model/file_entry.h"
#include "thumbnail/category.h"

namespace files {
namespace {

using vask_ui::AccessNode;
using vask_ui::AccessRole;
using Json = nlohmann::json;
using Result = std::expected<void, std::string>;

/// What one frame offers to checks.
struct Frame {
  // Referenced, not owned: a Frame is built and used only within one call of
  // check_scenario_subject.
  const app::FileExplorerWidget& view;
  // Held by value, so every search sees the tree as it was when the frame was built.
  AccessNode tree;
  Json snapshot;
};

// Pre-order depth-first search: a node is tested before its children, so the first match in
// document order wins; nullptr when nothing in the subtree matches.
const AccessNode* find_node(const AccessNode& node,
                            const std::function<bool(const AccessNode&)>& match) {
  if (match(node)) return &node;
  for (const AccessNode& child : node.children) {
    if (const AccessNode* found = find_node(child, match)) return found;
  }
  return nullptr;
}

// An empty name matches any node of the role, so find_role(f, AccessRole::Menu) finds the first
// menu of any title.
const AccessNode* find_role(const Frame& f, AccessRole role, std::string_view name = {}) {
  return find_node(f.tree, [&](const AccessNode& n) {
    return n.role == role && (name.empty() || n.name == name);
  });
}

Result need(bool shown, std::string_view what) {
  if (shown) return {};
  return std::unexpected(std::string(what));
}

// Both fields must agree: a snapshot with entries that is not yet ready fails, and so does a ready
// but empty folder.
Result has_entries(const Frame& f) {
  return need(f.snapshot["entry_count"].get<std::size_t>() > 0 && f.snapshot["ready"] == true,
              "the folder's entries are not on screen");
}

Result menu_open(const Frame& f) {
  return need(find_role(f, AccessRole::Menu) != nullptr, "no menu is open");
}

// The show-hidden item is looked for as the view menu's mark, so any other open menu without it
// fails this check.
Result view_menu_open(const Frame& f) {
  return need(find_role(f, AccessRole::MenuItem, i18n::t("files-menu-show-hidden")) != nullptr,
              "the view menu is not open");
}

// The arguments are all evaluated before the call, so every sub-check runs; only the first
// failure, in list order, is returned, and an empty list succeeds.
Result all_of(std::initializer_list<Result> results) {
  for (const Result& r : results) {
    if (!r) return r;
  }
  return {};
}

// Matched by suffix of the snapshot's directory text, so the demo folder passes wherever the
// temporary folder it was created in lies.
Result in_demo(const Frame& f, demo::DemoFolder folder) {
  const std::string directory = f.snapshot["directory"];
  return need(directory.ends_with(demo::demo_folder_name(folder)),
              "the demonstration folder is not open");
}

Result dragging(const Frame& f) {
  return need(inspect(f.view).drag_in_progress(), "no drag is in progress");
}

Result status_shown(const Frame& f) {
  return need(inspect(f.view).status_pill_visible(), "the status pill is not shown");
}

/// Every file of the folder that has a preview (its images, documents and books) shows it, and
/// nothing is still being made.
Result previews(const Frame& f) {
  // Only non-folder entries the thumbnail category finds decodable count; with 3 such files the
  // check passes only when previews_drawn() is exactly 3 and the snapshot shows no pending
  // thumbnail.
  std::size_t previewable = 0;
  for (const model::FileEntry& entry : f.view.state().entries()) {
    if (!entry.is_dir && thumbnail::category::decodable(entry.path.fs())) ++previewable;
  }
  return all_of({need(previewable > 0, "the folder has nothing to preview"),
                 need(inspect(f.view).previews_drawn() == previewable,
                      fmt::format("{} of {} previews are drawn", inspect(f.view).previews_drawn(),
                                  previewable)),
                 need(f.snapshot["thumbnail_pending"] == 0, "thumbnails are still being made")});
}

// The notice is compared with the whole translated text, so any other notice fails.
Result archive(const Frame& f) {
  return all_of({in_demo(f, demo::DemoFolder::Archive), has_entries(f),
                 need(f.view.state().notice() == i18n::t("files-archive-read-only"),
                      "the read-only notice is not shown")});
}

Result archive_menu(const Frame& f) {
  // Inside an archive the view menu offers its extraction instead of the view settings.
  return all_of({in_demo(f, demo::DemoFolder::Archive),
                 need(find_role(f, AccessRole::MenuItem, i18n::t("files-archive-extract")),
                      "the view menu does not offer the extraction")});
}

// An open menu alone is not enough: at least one index must be selected, the item the menu was
// opened on.
Result context_menu(const Frame& f) {
  return all_of({menu_open(f), need(!f.snapshot["selected_indices"].empty(),
                                    "no item is selected under the menu")});
}

// hovered_drop_target() must hold a value: during the drag the pointer rests on a folder that
// accepts the drop.
Result dropmove(const Frame& f) {
  return all_of({dragging(f), need(inspect(f.view).hovered_drop_target().has_value(),
                                   "no folder takes the drop")});
}

Result error(const Frame& f) {
  return need(f.snapshot["has_error"] == true, "no error");
}

// The snapshot names the view mode as text, compared with "Grid".
Result grid(const Frame& f) {
  return all_of({need(f.snapshot["ready"] == true, "the folder is not on screen"),
                 need(f.snapshot["view_mode"] == "Grid", "not a grid")});
}

// Any node, whatever its role, whose name is the translated title with the demo file's name filled
// in counts as the open history view.
Result history(const Frame& f) {
  const std::string title =
      i18n::t_args("files-history-title", {{"name", std::string(demo::kHistoryDemoFile)}});
  return need(find_node(f.tree, [&](const AccessNode& n) { return n.name == title; }),
              "the version history view is not open");
}

Result loading(const Frame& f) {
  return need(f.snapshot["is_loading"] == true, "not loading");
}

Result pindrag(const Frame& f) {
  return all_of({dragging(f), need(inspect(f.view).places_state()->takes_folder_drop,
                                   "the places do not take the folder")});
}

Result places(const Frame& f) {
  return need(find_role(f, AccessRole::Navigation) != nullptr, "the places are not shown");
}

// The dialog is found by its English title, then the account label is searched for only within
// that dialog's subtree, so a label elsewhere does not count.
Result remote_account(const Frame& f) {
  // The sheet is titled as every account's is; the account is the one it names.
  const AccessNode* sheet = find_role(f, AccessRole::Dialog, "Remote account details");
  return need(sheet != nullptr &&
                  find_node(*sheet, [](const AccessNode& n) { return n.name == "Personal cloud"; }),
              "the details sheet of \"Personal cloud\" is not open");
}

// Index 3 counts from 0, so this is the fourth entry; a text input labelled with the translated
// prompt must also be present.
Result rename(const Frame& f) {
  return need(inspect(f.view).rename_index() == 3 &&
                  find_role(f, AccessRole::TextInput, i18n::t("files-action-rename-prompt")),
              "the rename field is not open on the fourth entry");
}

Result reorder(const Frame& f) {
  return need(inspect(f.view).places_state()->drag.has_value(), "no favourite is being moved");
}

// The selection must be exactly the JSON array [7, 8]: a third selected entry or another order
// fails; a non-null last_cursor shows the pointer position was recorded.
Result select(const Frame& f) {
  return all_of({need(f.snapshot["selected_indices"] == Json::array({7, 8}),
                      "the eighth and ninth entries are not selected"),
                 need(!f.snapshot["last_cursor"].is_null(), "the pointer is not over it"),
                 status_shown(f)});
}

Result status(const Frame& f) {
  return all_of({has_entries(f), status_shown(f)});
}

/// The notes edited on two devices at once are listed with the conflict's badge: "⚠" after
/// the name on screen, the conflict in what assistive clients hear.
Result conflict_badge(const Frame& f) {
  // Both the model and what assistive clients see are checked; either alone fails.
  const std::string_view name = demo::kConflictDemoFile;
  const auto& entries = f.view.state().entries();
  // Exact name match; when no entry matches, the end iterator short-circuits the && before
  // has_open_conflict is called.
  const auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const model::FileEntry& e) { return e.name == name; });
  const AccessNode* item = find_role(f, AccessRole::ListItem, name);
  // The description only has to contain the translated conflict text, so other words around it do
  // not matter.
  return all_of({need(entry != entries.end() && model::has_open_conflict(*entry),
                      "the notes have no open conflict"),
                 need(item != nullptr && item->description.find(i18n::t(
                                             "files-a11y-version-conflict")) != std::string::npos,
                      "the notes are not listed as in conflict")});
}

Result sync(const Frame& f) {
  return all_of({in_demo(f, demo::DemoFolder::Sync), has_entries(f), conflict_badge(f)});
}

Result thumbnails(const Frame& f) {
  return all_of({in_demo(f, demo::DemoFolder::Thumbnails), has_entries(f), previews(f)});
}

Result thumbnails_fs(const Frame& f) {
  return all_of({in_demo(f, demo::DemoFolder::ThumbnailsFs), has_entries(f), previews(f)});
}

/// The plan's menu fits the window, and its Share submenu shows Grace's choices.
Result share_menu(const Frame& f) {
  // Fails when menu.scrolls(0) is true, that is when the first panel would have to scroll; the
  // translated "share with" item naming the person must exist, so the submenu must be open.
  const auto& menu = inspect(f.view).menu();
  const std::string share_with = i18n::t_args("files-share-with", {{"person", "Grace Hopper"}});
  return all_of({in_demo(f, demo::DemoFolder::Sharing), context_menu(f),
                 need(!menu.scrolls(0), "the context menu must be scrolled"),
                 need(find_role(f, AccessRole::MenuItem, share_with) != nullptr,
                      "the choices for Grace Hopper are not open")});
}

/// The plan's sharing sheet lists its grants with a Revoke button each.
Result sharing(const Frame& f) {
  const std::string title =
      i18n::t_args("files-sharing-title", {{"name", std::string(demo::kSharingDemoFile)}});
  // Both the translated title with the file's name filled in and a translated Revoke button must
  // be in the tree.
  return all_of({in_demo(f, demo::DemoFolder::Sharing),
                 need(find_role(f, AccessRole::Dialog, title) != nullptr,
                      "the sharing sheet of the plan is not open"),
                 need(find_role(f, AccessRole::Button, i18n::t("files-sharing-revoke")) != nullptr,
                      "the sheet offers no Revoke")});
}

Result undo_trash(const Frame& f) {
  return need(find_role(f, AccessRole::MenuItem, i18n::t("files-undo-move-trash")),
              "the view menu does not offer the undo");
}

using Check = Result (*)(const Frame&);

const std::map<std::string_view, Check>& checks() {
  // Built once on first call; keys are views of string literals and stay valid. Keys must equal
  // the scenario names the screenshots use, and "menu" maps to view_menu_open.
  static const std::map<std::string_view, Check> table = {
      {"archive", archive},
      {"archive-menu", archive_menu},
      {"context-menu", context_menu},
      {"dropmove", dropmove},
      {"error", error},
      {"grid", grid},
      {"history", history},
      {"loading", loading},
      {"menu", view_menu_open},
      {"pindrag", pindrag},
      {"places", places},
      {"remote-account", remote_account},
      {"rename", rename},
      {"reorder", reorder},
      {"select", select},
      {"share-menu", share_menu},
      {"sharing", sharing},
      {"status", status},
      {"sync", sync},
      {"thumbnails", thumbnails},
      {"thumbnails-fs", thumbnails_fs},
      {"undo-trash", undo_trash},
  };
  return table;
}

}  // namespace

std::expected<void, std::string> check_scenario_subject(const app::FileExplorerWidget& view,
                                                        std::string_view scenario) {
  auto check = checks().find(scenario);
  // An unknown scenario fails before any tree or snapshot is taken.
  if (check == checks().end()) return std::unexpected("no check for this scenario");
  // The tree and snapshot are taken once here, so every sub-check of one call sees the same state;
  // Json::parse throws on malformed text rather than returning an error.
  Frame frame{view, view.accessibility(), Json::parse(view.observation_json())};
  return check->second(frame);
}

}  // namespace files
