/*
 * Works out where files dragged in from another application would land and posts the command that
 * carries out the drop. Both `hover` and `drop` parse the drag's URI list and ask `landing_at`.
 * `hover` keeps the rectangle to highlight in `highlight_` for `draw_feedback`, and asks for a
 * redraw only when that rectangle changes. `drop` clears the highlight, then pushes AddFavourite,
 * DropItems (for the window's own drag) or DropFromDesktop onto the command queue. `handle` later
 * runs the copy or move for DropFromDesktop and reports how many items were skipped.
 */
#include "files_app/controllers/desktop_drop_controller.h"

#include <algorithm>

#include "favorites/folder_path.h"
#include "fileops/file_clipboard.h"
#include "fileops/uri_list.h"

namespace files::app {

namespace cmd = command;
using vask_ui::dnd::DropAnswer;
using vask_ui::dnd::ExternalDrag;

namespace {

// Uses exact `operator==` on paths, so a folder is left out as a destination only when it is
// spelled the same as one of the dragged paths.
bool is_one_of(const std::filesystem::path& path, const std::vector<std::filesystem::path>& paths) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// True only for exactly one path that is a directory; the `error_code` overload makes a missing or
// unreadable path count as not a directory instead of throwing.
bool is_single_folder(const std::vector<std::filesystem::path>& paths) {
  std::error_code ec;
  return paths.size() == 1 && std::filesystem::is_directory(paths.front(), ec);
}

}  // namespace

DesktopDropController::DesktopDropController(WindowContext& window)
    : state_(window.state()), commands_(window.commands()), drop_targets_(window.drop_targets()) {}

// The first match wins, in this order: a drop target under the point, then the parent crumb, then
// the sidebar, then the visible content; anywhere else gives monostate, which callers treat as a
// refusal.
Landing DesktopDropController::landing_at(vask_ui::Point p,
                                          const std::vector<std::filesystem::path>& paths,
                                          const DropLayout& layout) const {
  for (const views::DropTarget& target : *drop_targets_) {
    // A target that is itself being dragged is passed over, so the search goes on to later targets
    // and zones beneath it.
    if (target.rect.contains(p) && !is_one_of(target.path, paths)) {
      return IntoFolder{target.path, target.rect};
    }
  }
  if (layout.zones.parent_crumb && layout.zones.parent_crumb->contains(p)) {
    return IntoFolder{favorites::plain_folder(state_.current_folder()).parent_path(),
                      *layout.zones.parent_crumb};
  }
  if (layout.zones.sidebar && layout.zones.sidebar->contains(p)) {
    // With `place_at` unset, `hit` is nullopt: only a single dragged folder can land here, as a
    // favourite, and anything else is refused.
    auto hit = layout.place_at ? layout.place_at(p) : std::nullopt;
    // A single folder let go over the favourites becomes one; onto a system place, or onto a
    // favourite with anything else, the items go into that place.
    const bool over_system = hit && hit->section == places::Section::System;
    // For example, one folder let go over a favourite row or over empty sidebar space becomes a
    // favourite, while the same folder over a system place goes into that place.
    if (!over_system && is_single_folder(paths)) return AsFavourite{paths.front()};
    if (hit && !is_one_of(hit->place.path, paths)) return IntoFolder{hit->place.path, hit->rect};
    // A point inside the sidebar never falls through to the content check: a drop there that
    // matches no case is refused.
    return std::monostate{};
  }
  if (layout.content.contains(p)) return IntoFolder{state_.current_folder(), layout.content};
  return std::monostate{};
}

DropAnswer DesktopDropController::hover(const ExternalDrag& drag, const DropLayout& layout) {
  const fileops::ForeignFiles files = fileops::parse_uri_list(drag.uri_list);
  // A list that names no file here gives monostate without consulting the layout, so the drag is
  // refused and nothing is highlighted.
  const Landing landing =
      files.paths.empty() ? Landing{} : landing_at(drag.position, files.paths, layout);
  std::optional<vask_ui::Rect> highlight;
  if (const auto* into = std::get_if<IntoFolder>(&landing)) highlight = into->rect;
  // A redraw is asked for only when the highlight changes, such as moving from one folder row to
  // another or off every target.
  if (highlight != highlight_) state_.request_redraw();
  highlight_ = highlight;
  if (std::holds_alternative<std::monostate>(landing)) return DropAnswer::Refuse;
  // The window's own items move, as they do inside it.
  return drag.move || drag.from_this_window ? DropAnswer::Move : DropAnswer::Copy;
}

void DesktopDropController::leave() {
  if (highlight_) state_.request_redraw();
  highlight_.reset();
}

bool DesktopDropController::drop(const ExternalDrag& drag, const DropLayout& layout) {
  // Clears the highlight first, so it goes away whether or not the drop is taken.
  leave();
  fileops::ForeignFiles files = fileops::parse_uri_list(drag.uri_list);
  // What names no file here was refused while it hovered.
  if (files.paths.empty()) return false;
  fileops::drop_missing(files);
  const Landing landing = landing_at(drag.position, files.paths, layout);
  if (const auto* favourite = std::get_if<AsFavourite>(&landing)) {
    commands_->push(cmd::AddFavourite{favourite->folder});
  } else if (const auto* into = std::get_if<IntoFolder>(&landing)) {
    // The window's own drag goes through DropItems, which always moves; `drag.move` is not
    // consulted on this path.
    if (drag.from_this_window) {
      commands_->push(cmd::DropItems{std::move(files.paths), into->folder});
    } else {
      // The skipped count travels with the command so that `handle` can report it after the copy
      // or move.
      commands_->push(
          cmd::DropFromDesktop{std::move(files.paths), into->folder, drag.move, files.skipped});
    }
  } else {
    return false;
  }
  return true;
}

Outcome DesktopDropController::handle(const cmd::DropFromDesktop& c) {
  // With no paths left, only the skipped count is reported, given to `with_skipped` with an empty
  // status.
  if (c.paths.empty()) return Outcome::said(fileops::with_skipped("", c.skipped));
  auto report = c.move ? fileops::drop_move(c.paths, c.destination)
                       : fileops::drop_copy(c.paths, c.destination);
  if (report.refresh()) state_.refresh();
  return Outcome::said(fileops::with_skipped(std::move(report.status), c.skipped));
}

void DesktopDropController::draw_feedback(vask_ui::Canvas& canvas,
                                          const vask_ui::Theme& theme) const {
  if (highlight_) draw_drop_highlight(canvas, *highlight_, theme);
}

}  // namespace files::app
