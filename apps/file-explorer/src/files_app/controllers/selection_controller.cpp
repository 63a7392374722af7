/*
 * Turns clicks, focus moves and pointer motion on the file view into selection changes and in-app
 * drags. An ItemClick selects, toggles or extends the selection, opens an item clicked twice
 * within the multi-click interval in the same load, and remembers which selected paths a plain
 * press could drag. ArmDrag records a press; pointer_moved starts the drag once the pointer has
 * moved past a threshold and keeps the hovered drop target and the sidebar's drop flag current.
 * primary_released ends the drag and posts DropItems for a target or AddFavourite for a single
 * folder over the sidebar, while carry_drag_out hands the paths to a system drag instead.
 */
#include "files_app/controllers/selection_controller.h"

#include <algorithm>
#include <cmath>

#include "favorites/folder_path.h"
#include "fileops/uri_list.h"
#include "i18n/i18n.h"
#include "sys/log.h"
#include "vask_ui/clock.h"
#include "vask_ui/dnd.h"
#include "vask_ui/gesture.h"
#include "vask_ui/icons.h"
#include "vask_ui/text.h"

namespace files::app {

namespace cmd = command;

namespace {

// A press turns into a drag once the pointer has travelled this far.
constexpr float kDragThreshold = 6;

std::shared_ptr<spdlog::logger> drag_log() {
  return sys::log::get("file_explorer::drag");
}

// Formats paths for the log as a bracketed list: "/a" and "/b" give "[/a, /b]".
std::string paths_text(const std::vector<std::filesystem::path>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) out += ", ";
    out += paths[i].string();
  }
  return out + "]";
}

}  // namespace

SelectionController::SelectionController(WindowContext& window)
    : state_(window.state()),
      commands_(window.commands()),
      drop_targets_(window.drop_targets()),
      places_(window.places()),
      window_(window) {}

Outcome SelectionController::handle(const cmd::ItemClick& click) {
  const auto& entries = state_.entries();
  // A click on an index past the entries is ignored.
  if (click.index >= entries.size()) return Outcome::none();
  auto& selection = state_.selection();
  if (click.toggle || click.range) {
    selection.apply_click(click.index, vask_ui::ClickMode{click.toggle, click.range});
    // A toggle or range click forgets the last click, so the next plain click cannot complete a
    // double click.
    last_click_.reset();
    return Outcome::done();
  }
  // A press on one item of a larger selection may start a drag of all of them.
  drag_candidates_.clear();
  if (selection.count() > 1 && selection.is_selected(click.index)) {
    for (std::size_t i : selection.selected())
      drag_candidates_.push_back(entries[i].path);
  }
  const TimePoint now = vask_ui::ui_clock::now();
  // A second click opens the entry only on the same index, in the same load and within the
  // interval; a reload between two clicks on index 3 makes the second a fresh first click.
  if (last_click_ && last_click_->index == click.index &&
      last_click_->load_generation == state_.load_generation() &&
      now - last_click_->at < vask_ui::gesture::multi_click_interval()) {
    last_click_.reset();
    commands_->push(cmd::OpenEntry{entries[click.index].path});
    return Outcome::done();
  }
  // The press narrows the selection to this item, yet drag_candidates_ still holds the earlier
  // selection's paths for a drag started from this press.
  selection.select_only(click.index);
  last_click_ = Click{click.index, now, state_.load_generation()};
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::ItemContext& c) {
  // A context press on a selected item keeps the selection, one on an unselected item selects only
  // it, and no index clears it; an out-of-range index changes nothing.
  if (c.index && *c.index < state_.entries().size()) {
    if (!state_.selection().is_selected(*c.index)) state_.selection().select_only(*c.index);
  } else if (!c.index) {
    state_.selection().clear();
  }
  last_click_.reset();
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::MoveFocus& c) {
  move_focus(c.index, c.extend);
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::StepFocus& c) {
  const std::size_t count = state_.entries().size();
  if (count == 0) return Outcome::none();
  const auto primary = state_.selection().primary();
  std::size_t target = 0;
  switch (c.step) {
    case cmd::FocusStep::Next:
      // Next stops at the last entry: with 5 entries and primary 4 it stays at 4; with no primary,
      // both Next and Previous go to 0.
      target = primary ? std::min(*primary + 1, count - 1) : 0;
      break;
    case cmd::FocusStep::Previous:
      target = primary && *primary > 0 ? *primary - 1 : 0;
      break;
    case cmd::FocusStep::First:
      target = 0;
      break;
    case cmd::FocusStep::Last:
      target = count - 1;
      break;
  }
  move_focus(target, c.extend);
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::SelectAll&) {
  state_.selection().select_all(state_.entries().size());
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::ClearSelection&) {
  if (state_.selection().empty()) return Outcome::none();
  state_.selection().clear();
  last_click_.reset();
  return Outcome::done();
}

Outcome SelectionController::handle(const cmd::ArmDrag& c) {
  // Arming only records the press; the drag starts in pointer_moved.
  armed_ = ArmedPress{c.path, c.is_dir, c.position};
  return Outcome::none();
}

Outcome SelectionController::handle(const cmd::BeginDrag& c) {
  // Only one drag runs at a time.
  if (drag_) return Outcome::none();
  std::vector<std::filesystem::path> paths = {c.path};
  // All candidates are dragged only if the pressed path is one of them: pressing one of three
  // selected files drags all three.
  if (std::find(drag_candidates_.begin(), drag_candidates_.end(), c.path) !=
      drag_candidates_.end()) {
    paths = drag_candidates_;
  }
  drag_log()->debug("drag begins path={} paths={} at=({}, {})", c.path.string(), paths_text(paths),
                    pointer_ ? pointer_->x : 0.0f, pointer_ ? pointer_->y : 0.0f);
  // single_folder holds only for one dragged directory, the sole case the sidebar accepts.
  drag_ = InAppDrag{paths, paths.size() == 1 && c.is_dir};
  // Uses the zones from the last pointer move so the target is highlighted at once.
  update_hover(zones_);
  return Outcome::done();
}

bool SelectionController::carry_drag_out() {
  if (!drag_) return false;
  // If the system drag cannot start, false is returned and the in-app drag goes on.
  if (!vask_ui::dnd::start_system_drag({{"text/uri-list", fileops::uri_list_text(drag_->paths)}})) {
    return false;
  }
  drag_log()->debug("carrying the drag out of this app as a client drag paths={} at=({}, {})",
                    paths_text(drag_->paths), pointer_ ? pointer_->x : 0.0f,
                    pointer_ ? pointer_->y : 0.0f);
  // Once the system drag has started, the in-app drag ends without a drop.
  end_drag();
  return true;
}

void SelectionController::move_focus(std::size_t index, bool extend) {
  // An index past the entries is ignored.
  if (index >= state_.entries().size()) return;
  state_.selection().move_to(index,
                             extend ? vask_ui::MoveMode::Extend : vask_ui::MoveMode::Replace);
  window_.scroll_into_view(index);
}

void SelectionController::pointer_moved(vask_ui::Point position, const DropZones& zones) {
  pointer_ = position;
  // The zones are kept so that a drag started by a command can find its hover target.
  zones_ = zones;
  if (armed_ && !drag_) {
    const float dx = position.x - armed_->position.x;
    const float dy = position.y - armed_->position.y;
    // The distance must exceed 6: a move of (3, 5) is about 5.83 and does not start a drag, while
    // (4, 5) is about 6.40 and does.
    if (std::sqrt(dx * dx + dy * dy) > kDragThreshold) {
      ArmedPress press = std::move(*armed_);
      // The press is cleared before the drag starts, so it starts only one drag.
      armed_.reset();
      (void)handle(cmd::BeginDrag{press.path, press.is_dir});
    }
  }
  if (drag_) update_hover(zones);
}

bool SelectionController::primary_released(const DropZones& zones) {
  // A release always disarms a pending press, even when no drag began.
  armed_.reset();
  if (!drag_) return false;
  auto destination = pointer_ ? destination_at(*pointer_, zones) : std::nullopt;
  // A drop target takes precedence over the sidebar.
  const bool adds_favourite = !destination && sidebar_takes(zones);
  InAppDrag drag = std::move(*drag_);
  // The drag ends before commands are posted so the hover highlight and the sidebar flag are
  // cleared.
  end_drag();
  if (destination) {
    commands_->push(cmd::DropItems{std::move(drag.paths), destination->path});
  } else if (adds_favourite) {
    commands_->push(cmd::AddFavourite{drag.paths.front()});
  }
  // True whenever a drag was running, even if the release posted nothing.
  return true;
}

std::optional<views::DropTarget> SelectionController::destination_at(vask_ui::Point p,
                                                                     const DropZones& zones) const {
  if (!drag_) return std::nullopt;
  // The first target under the point wins, skipping targets that are themselves being dragged,
  // such as a folder over its own tile.
  for (const views::DropTarget& target : *drop_targets_) {
    if (!target.rect.contains(p)) continue;
    if (std::find(drag_->paths.begin(), drag_->paths.end(), target.path) != drag_->paths.end())
      continue;
    return target;
  }
  // The crumb of the current folder's parent takes items too.
  if (zones.parent_crumb && zones.parent_crumb->contains(p)) {
    return views::DropTarget{favorites::plain_folder(state_.current_folder()).parent_path(),
                             *zones.parent_crumb};
  }
  return std::nullopt;
}

bool SelectionController::sidebar_takes(const DropZones& zones) const {
  // A single folder released over the sidebar becomes a favourite.
  return drag_ && drag_->single_folder && drag_->paths.size() == 1 && pointer_ && zones.sidebar &&
         zones.sidebar->contains(*pointer_);
}

void SelectionController::update_hover(const DropZones& zones) {
  auto target = pointer_ ? destination_at(*pointer_, zones) : std::nullopt;
  // Only a change of target path or presence counts; the same path with a moved rectangle does
  // not.
  bool changed = target.has_value() != hovered_drop_.has_value() ||
                 (target && hovered_drop_ && target->path != hovered_drop_->path);
  const bool sidebar = !target && sidebar_takes(zones);
  changed = changed || sidebar != places_->takes_folder_drop;
  places_->takes_folder_drop = sidebar;
  hovered_drop_ = std::move(target);
  // A redraw is requested only when the hover changed.
  if (changed) state_.request_redraw();
}

void SelectionController::end_drag() {
  drag_.reset();
  hovered_drop_.reset();
  // A redraw is needed only if the sidebar was showing the drop.
  if (places_->takes_folder_drop) {
    places_->takes_folder_drop = false;
    state_.request_redraw();
  }
}

void draw_drop_highlight(vask_ui::Canvas& canvas, vask_ui::Rect rect, const vask_ui::Theme& th) {
  canvas.fill_rounded_rect(rect, 8, th.accent.with_alpha(0.25f));
  canvas.stroke_rounded_rect(rect, 8, th.accent, 1.5f);
}

void SelectionController::draw_drag_feedback(vask_ui::Canvas& canvas,
                                             const vask_ui::Theme& th) const {
  using vask_ui::Rect;
  if (!drag_) return;
  if (hovered_drop_) draw_drop_highlight(canvas, hovered_drop_->rect, th);
  if (!pointer_) return;
  std::string label;
  // Several paths show a count; one path shows its file name, or the whole path when it has none,
  // as for a root.
  if (drag_->paths.size() > 1) {
    label = i18n::t_args("files-drag-items", {{"count", i18n::count(drag_->paths.size())}});
  } else {
    const auto& path = drag_->paths.front();
    label = path.has_filename() ? path.filename().string() : path.string();
  }
  vask_ui::TextStyle style{th.font_size, vask_ui::FontWeight::Medium};
  auto m = vask_ui::TextRenderer::shared().measure(label, style);
  // The ghost is at least 30 units high.
  float height = std::max(m.height + 2 * th.spacing_small, 30.0f);
  // The ghost sits 14 right and 6 below the pointer; the 44 extra width holds the icon at 10 and
  // the text from 34.
  Rect ghost = Rect::from_xywh(pointer_->x + 14, pointer_->y + 6, m.width + 44, height);
  vask_ui::surface::draw_panel(canvas, ghost, vask_ui::chrome::shell::panel_shadow(th));
  std::error_code ec;
  // is_directory is given an error code, so a path that cannot be read counts as no directory
  // instead of throwing.
  bool first_is_dir =
      drag_->single_folder || std::filesystem::is_directory(drag_->paths.front(), ec);
  Rect icon = Rect::from_xywh(ghost.x0 + 10, ghost.center().y - 8, 16, 16);
  vask_ui::icons::draw_icon(canvas,
                            vask_ui::icons::icon_for_path(drag_->paths.front(), first_is_dir), icon,
                            th.icon, 1.6f);
  canvas.draw_text(label, style, {ghost.x0 + 34, ghost.center().y - m.height / 2}, th.text);
}

}  // namespace files::app
