/*
 * Shows favourites, system places and remote accounts as one run of row numbers: favourites first,
 * then system places, then remote accounts. It draws them and turns pointer, keyboard and
 * accessibility input into commands on the queue. The shared state behind `state_` holds the
 * favourites, the remote accounts, the current remote, focus, the keyboard row and any drag; the
 * widget writes only focus, the keyboard row, the drag and the remote fields. Favourites change
 * only through pushed commands. `geometry()` is built from `rect_`, so `apply_layout` must run
 * before drawing or hit tests give useful rows.
 */
#include "places_sidebar/places_sidebar.h"

#include <charconv>
#include <cmath>

#include "favorites/folder_path.h"
#include "i18n/i18n.h"
#include "vask_ui/text.h"

namespace files::places {
namespace {

using vask_ui::EventResult;

// Accessibility action targets carry a row in the all-rows numbering after these prefixes, for
// example "files.place:5". `perform_semantic_action` reads them back with `parse_row`.
constexpr std::string_view kOpenActionPrefix = "files.place:";
constexpr std::string_view kMenuActionPrefix = "files.place-menu:";
// Icon square side and the gap from icon to label, used the same way by `draw_row` and
// `draw_lifted_row`.
constexpr float kIconSize = 17;
constexpr float kIconGap = 8;
constexpr float kGroundInset = 6;

// Strips `prefix` and requires the rest to be wholly an unsigned decimal that fits `size_t`:
// "files.place:7" gives 7. An empty remainder, "7x", a sign, or a value too large for `size_t` all
// give nullopt, because `from_chars` fails or stops before the end.
std::optional<std::size_t> parse_row(std::string_view target, std::string_view prefix) {
  if (!target.starts_with(prefix)) return std::nullopt;
  target.remove_prefix(prefix.size());
  std::size_t row = 0;
  auto [end, ec] = std::from_chars(target.data(), target.data() + target.size(), row);
  if (ec != std::errc() || end != target.data() + target.size()) return std::nullopt;
  return row;
}

}  // namespace

// Label and path come straight from the favourite, and the icon is chosen from its kind by
// `favourite_icon`.
Place favourite_place(const favorites::Favourite& favourite) {
  return Place{favourite.label, favourite_icon(favourite.kind), favourite.path};
}

// `trash_` is declared before `system_`, so it is already set when `system_places` reads it here.
// The system list starts with no workspace roots until `set_workspace_roots` is called.
PlacesSidebar::PlacesSidebar(PlacesStateHandle state, std::filesystem::path current_folder,
                             command::CommandQueueHandle commands,
                             std::optional<std::filesystem::path> trash_folder)
    : state_(std::move(state)),
      current_(std::move(current_folder)),
      commands_(std::move(commands)),
      trash_(std::move(trash_folder)),
      system_(system_places({}, trash_)) {}

// Unlike the other setters, this rebuilds and repaints even when the roots are unchanged.
void PlacesSidebar::set_workspace_roots(const std::vector<std::filesystem::path>& roots) {
  system_ = system_places(roots, trash_);
  mark_dirty();
}

void PlacesSidebar::set_current_folder(std::filesystem::path folder) {
  if (folder == current_) return;
  current_ = std::move(folder);
  mark_dirty();
}

// Equal input is a no-op, so repeated updates with the same accounts cause no repaint.
void PlacesSidebar::set_remote_accounts(std::vector<RemotePlace> accounts) {
  if (accounts == state_->remote_accounts) return;
  state_->remote_accounts = std::move(accounts);
  mark_dirty();
}

void PlacesSidebar::set_current_remote(std::optional<std::string> account_id) {
  if (account_id == state_->current_remote) return;
  state_->current_remote = std::move(account_id);
  mark_dirty();
}

// While a remote account is on view, no local place counts as current, even if its path matches
// `current_`.
bool PlacesSidebar::is_current(const Place& place) const {
  return !state_->current_remote && favorites::same_folder(place.path, current_);
}

// Builds a Dragging state directly, skipping the Pending phase and the move threshold. The press
// point is the pressed row's centre, so `grab_offset` is half a row. Example: row height 30, from
// 4 to 1, step +10, so `current.y` is the target's top plus 10 plus 15.
void PlacesSidebar::show_drag_preview(std::size_t from, std::size_t to) {
  const std::size_t count = state_->favourites.size();
  if (from >= count || to >= count || rect_.is_empty()) return;
  const SidebarGeometry g = geometry();
  const vask_ui::Rect pressed = g.row_rect({Section::Favourites, from});
  const vask_ui::Point press = pressed.center();
  // A third of a row past the target slot's top, on the way from the pressed row.
  const float target_top = g.row_rect({Section::Favourites, to}).y0;
  // Moving up (to < from), the card sits below the target's top, as if it were still arriving from
  // below. Moving down, it sits above.
  const float step = (to < from ? 1.0f : -1.0f) * g.row_height() / 3;
  const vask_ui::Point now{press.x, target_top + step + (press.y - pressed.y0)};
  state_->drag = FavouriteDrag{.phase = FavouriteDrag::Phase::Dragging,
                               .pressed = from,
                               .target = to,
                               .grab_offset = press.y - pressed.y0,
                               .press = press,
                               .current = now,
                               .count_at_press = count};
  mark_dirty();
}

std::size_t PlacesSidebar::row_count() const {
  return state_->favourites.size() + system_.size();
}

// Made fresh on each call from the laid-out rectangle and the current counts, so it always matches
// the present lists.
SidebarGeometry PlacesSidebar::geometry() const {
  return SidebarGeometry(rect_, state_->favourites.size(), system_.size(), row_scale_,
                         state_->remote_accounts.size());
}

// Turns a section-relative row into the single numbering. With 3 favourites and 4 system places,
// System 1 is row 4 and Remote 0 is row 7. The final return covers enum values outside the cases.
std::size_t PlacesSidebar::row_number(RowRef row) const {
  switch (row.section) {
    case Section::Favourites:
      return row.index;
    case Section::System:
      return state_->favourites.size() + row.index;
    case Section::Remote:
      return row_count() + row.index;
  }
  return row.index;
}

// Inverse of `row_number`. Any row at or past `row_count()` is treated as Remote, even beyond the
// account list, so callers must bound it by `all_rows()`. With 3+4 places, row 8 is Remote 1.
RowRef PlacesSidebar::row_ref(std::size_t row) const {
  const std::size_t f = state_->favourites.size();
  if (row < f) return RowRef{Section::Favourites, row};
  if (row < row_count()) return RowRef{Section::System, row - f};
  return RowRef{Section::Remote, row - row_count()};
}

// Remote rows and rows past the places give nullopt. `open_row` and `accessibility` rely on that
// to tell remote rows apart.
std::optional<Place> PlacesSidebar::place_at_row(std::size_t row) const {
  const auto& favourites = state_->favourites;
  if (row < favourites.size()) return favourite_place(favourites[row]);
  row -= favourites.size();
  if (row < system_.size()) return system_[row];
  return std::nullopt;
}

// A hit on a remote row also gives nullopt, since such rows have no Place.
std::optional<PlacesSidebar::PlaceHit> PlacesSidebar::place_at(vask_ui::Point p) const {
  const SidebarGeometry g = geometry();
  const auto row = g.row_at(p);
  if (!row) return std::nullopt;
  auto place = place_at_row(row_number(*row));
  if (!place) return std::nullopt;
  return PlaceHit{std::move(*place), g.row_rect(*row), row->section};
}

// When a remote is current, its account row wins. If no account matches, the place loop finds
// nothing either, because `is_current` is false while a remote is set. Otherwise the first
// matching place wins, so a folder that is both a favourite and a system place picks the favourite
// row.
std::optional<std::size_t> PlacesSidebar::active_row() const {
  const auto& remote = state_->remote_accounts;
  for (std::size_t i = 0; state_->current_remote && i < remote.size(); ++i) {
    if (remote[i].account_id == *state_->current_remote) return row_count() + i;
  }
  for (std::size_t row = 0; row < row_count(); ++row) {
    // `row < row_count()` here, so `place_at_row` always has a value.
    if (is_current(*place_at_row(row))) return row;
  }
  return std::nullopt;
}

// A single node with id 0 that grows to fill the space; `apply_layout` reads its rectangle back by
// that id.
vask_ui::LayoutNode PlacesSidebar::build_layout(vask_ui::Size) {
  return vask_ui::LayoutNode{.id = 0, .style = {.grow = 1}};
}

// Repaints only when the pane moved or was resized.
void PlacesSidebar::apply_layout(const vask_ui::LayoutResult& layout) {
  vask_ui::Rect rect = layout.rect(0);
  if (rect != rect_) mark_dirty();
  rect_ = rect;
}

// Drawing ------------------------------------------------------------------------------------

void PlacesSidebar::draw(vask_ui::Canvas& canvas) {
  // Paints back to front: ground, drop highlight, headings, favourites, system places, remote
  // accounts, and last the lifted card so it lies over every row.
  const vask_ui::Theme& t = theme();
  // The ground is a panel a little inside the pane, so its rounded edge never runs along the
  // window's own border.
  const vask_ui::Rect ground = rect_.inset(kGroundInset);
  const vask_ui::surface::PanelStyle ground_style = vask_ui::chrome::shell::edge_on(t);
  vask_ui::surface::draw_panel(canvas, ground, ground_style);
  if (state_->takes_folder_drop) {
    // The same accent fill and edge a folder row shows when an item hovers over it.
    canvas.fill_rounded_rect(ground, ground_style.radius, t.accent.with_alpha(0.12f));
    canvas.stroke_rounded_rect(ground.inset(0.75f), ground_style.radius, t.accent, 1.5f);
  }
  const SidebarGeometry g = geometry();
  const vask_ui::TextStyle header_style{t.font_size_small, vask_ui::FontWeight::Semibold};
  // A section with no heading top from the geometry is skipped. The localised text is elided to
  // the width between its start and the right inset.
  auto draw_header = [&](Section section, std::string_view message) {
    auto top = g.header_top(section);
    if (!top) return;
    const float x = rect_.x0 + SidebarGeometry::kInset + 12;
    std::string text =
        vask_ui::elide_end(i18n::t(message), header_style, rect_.x1 - SidebarGeometry::kInset - x);
    canvas.draw_text(text, header_style, {x, *top}, t.text_secondary);
  };
  draw_header(Section::Favourites, "files-place-favourites");
  draw_header(Section::System, "files-place-system");
  draw_header(Section::Remote, "files-place-remote-accounts");

  const auto& favourites = state_->favourites;
  const auto& drag = state_->drag;
  // A Pending drag draws the list normally. Only a Dragging drag whose pressed index still exists
  // rearranges it.
  const bool dragging =
      drag && drag->phase == FavouriteDrag::Phase::Dragging && drag->pressed < favourites.size();
  for (std::size_t i = 0; i < favourites.size(); ++i) {
    // The pressed favourite is left out here and drawn as the lifted card instead. The others move
    // to their `shown_slot`, but keep their own index as the row number for highlighting.
    if (dragging && i == drag->pressed) continue;
    vask_ui::Rect row = g.row_rect({Section::Favourites, dragging ? shown_slot(i) : i});
    const Place place = favourite_place(favourites[i]);
    draw_row(canvas, row, place, i, is_current(place));
  }
  for (std::size_t i = 0; i < system_.size(); ++i) {
    draw_row(canvas, g.row_rect({Section::System, i}), system_[i], favourites.size() + i,
             is_current(system_[i]));
  }
  const auto& remote = state_->remote_accounts;
  for (std::size_t i = 0; i < remote.size(); ++i) {
    // Remote rows have no path and use the Workspace icon. They are active only by account id
    // equality.
    draw_row(canvas, g.row_rect({Section::Remote, i}),
             Place{remote[i].label, vask_ui::icons::Icon::Workspace, {}}, row_count() + i,
             state_->current_remote == remote[i].account_id);
  }
  if (dragging) draw_lifted_row(canvas);
  mark_drawn();
}

void PlacesSidebar::draw_row(vask_ui::Canvas& canvas, vask_ui::Rect row, const Place& place,
                             std::size_t number, bool active) const {
  using vask_ui::chrome::shell::selection_tier;
  using vask_ui::chrome::shell::SelectionTier;
  const vask_ui::Theme& t = theme();
  // The keyboard highlight needs focus and is not drawn on the active row, whose selected fill
  // already covers it.
  const bool keyboard = !active && state_->focused && state_->keyboard_row == number;
  // A folder dropped on a row is added to the favourites like anywhere else on the sidebar, so
  // the row under it is not singled out.
  const bool hovered =
      hovered_ && row_number(*hovered_) == number && !state_->drag && !state_->takes_folder_drop;
  const float radius = t.corner_radius - 2;
  if (active) {
    canvas.fill_rounded_rect(row, radius, selection_tier(t, SelectionTier::Selected));
  } else if (keyboard || hovered) {
    canvas.fill_rounded_rect(row, radius, selection_tier(t, SelectionTier::Hover));
  }
  // Active rows use the primary text colour, an accent icon and medium weight; other rows use
  // secondary colour.
  const vask_ui::Color color = active ? t.text : t.text_secondary;
  const vask_ui::Rect icon =
      vask_ui::Rect::from_xywh(row.x0 + 12, row.center().y - kIconSize / 2, kIconSize, kIconSize);
  vask_ui::icons::draw_icon(canvas, place.icon, icon, active ? t.accent : color, 1.5f);
  const vask_ui::TextStyle style{
      t.font_size, active ? vask_ui::FontWeight::Medium : vask_ui::FontWeight::Regular};
  // The label box runs from the icon's right edge plus the gap to 8 units short of the row's right
  // edge, and the label is elided to that width.
  const vask_ui::Rect text{icon.x1 + kIconGap, row.y0, row.x1 - 8, row.y1};
  vask_ui::TextRenderer::shared().draw_text_in(
      canvas, vask_ui::elide_end(place.label, style, text.width()), style, text, color);
}

void PlacesSidebar::draw_lifted_row(vask_ui::Canvas& canvas) const {
  const vask_ui::Theme& t = theme();
  // Only called from `draw` when `dragging` holds, so the drag exists and `pressed` indexes a
  // favourite.
  const FavouriteDrag& drag = *state_->drag;
  const SidebarGeometry g = geometry();
  vask_ui::Rect slot = g.row_rect({Section::Favourites, drag.pressed});
  // Subtracting the grab offset keeps the grabbed point of the row under the pointer. The home
  // slot supplies only the x extent and the height.
  const float top = drag.current.y - drag.grab_offset;
  vask_ui::Rect card{slot.x0, top, slot.x1, top + slot.height()};
  // The shadow panel goes first so the card panel covers it at the same rectangle.
  vask_ui::surface::draw_panel(canvas, card, vask_ui::chrome::shell::panel_shadow(t));
  vask_ui::surface::draw_panel(canvas, card, vask_ui::chrome::shell::card(t));
  const Place place = favourite_place(state_->favourites[drag.pressed]);
  const vask_ui::Rect icon =
      vask_ui::Rect::from_xywh(card.x0 + 12, card.center().y - kIconSize / 2, kIconSize, kIconSize);
  vask_ui::icons::draw_icon(canvas, place.icon, icon, t.text, 1.5f);
  const vask_ui::TextStyle style{t.font_size};
  const vask_ui::Rect text{icon.x1 + kIconGap, card.y0, card.x1 - 8, card.y1};
  vask_ui::TextRenderer::shared().draw_text_in(
      canvas, vask_ui::elide_end(place.label, style, text.width()), style, text, t.text);
}

// Fills the gap the lifted row leaves. Pressed 1, target 3: indices 2 and 3 are drawn at slots 1
// and 2. Pressed 3, target 1: indices 1 and 2 are drawn at 2 and 3. Other indices stay put.
std::size_t PlacesSidebar::shown_slot(std::size_t index) const {
  const FavouriteDrag& drag = *state_->drag;
  if (drag.pressed < drag.target && index > drag.pressed && index <= drag.target) return index - 1;
  if (drag.target < drag.pressed && index >= drag.target && index < drag.pressed) return index + 1;
  return index;
}

// Input --------------------------------------------------------------------------------------

std::size_t PlacesSidebar::drag_target(float y) const {
  const SidebarGeometry g = geometry();
  const FavouriteDrag& drag = *state_->drag;
  const float middle = y - drag.grab_offset + g.row_height() / 2;
  const float slot = std::floor((middle - g.first_row_top(Section::Favourites)) / g.row_height());
  const auto last = static_cast<float>(state_->favourites.size() - 1);
  return static_cast<std::size_t>(std::clamp(slot, 0.0f, last));
}

void PlacesSidebar::handle_move(vask_ui::Point p) {
  // Hover is tracked on every move, even during a drag; `draw_row` just does not show it then.
  auto hovered = geometry().row_at(p);
  if (hovered != hovered_) {
    hovered_ = hovered;
    mark_dirty();
  }
  auto& drag = state_->drag;
  if (!drag || state_->favourites.empty()) return;
  drag->current = p;
  if (drag->phase == FavouriteDrag::Phase::Pending) {
    const float dx = p.x - drag->press.x;
    const float dy = p.y - drag->press.y;
    // The drag stays Pending until the pointer has moved at least `threshold` in straight-line
    // distance from the press. Below that, the target is kept and nothing is repainted.
    if (std::sqrt(dx * dx + dy * dy) < drag->threshold) return;
    drag->phase = FavouriteDrag::Phase::Dragging;
  }
  drag->target = drag_target(p.y);
  // The lifted row follows the pointer on every move.
  mark_dirty();
}

EventResult PlacesSidebar::handle_press(const vask_ui::PointerPress& press) {
  // Runs the move first so hover and any drag state match the press position.
  handle_move(press.position);
  auto row = geometry().row_at(press.position);
  // A press on empty parts of the pane, such as headings and gaps, is consumed; outside the pane
  // it passes on.
  if (!row) return rect_.contains(press.position) ? EventResult::Handled : EventResult::Ignored;
  const std::size_t number = row_number(*row);
  // A secondary press on a system or remote row is consumed without any action.
  if (press.button == vask_ui::PointerButton::Secondary) {
    if (row->section == Section::Favourites) ask_for_menu(number, press.position);
    return EventResult::Handled;
  }
  if (press.button != vask_ui::PointerButton::Primary) return EventResult::Ignored;
  // System and remote rows open on press. Favourites wait for release so the press can become a
  // drag.
  if (row->section != Section::Favourites) {
    open_row(number);
    return EventResult::Handled;
  }
  state_->keyboard_row = number;
  state_->focused = true;
  const vask_ui::Rect rect = geometry().row_rect(*row);
  // `count_at_press` lets the release detect that the favourites changed while the button was
  // held.
  state_->drag = FavouriteDrag{.phase = FavouriteDrag::Phase::Pending,
                               .pressed = row->index,
                               .target = row->index,
                               .grab_offset = press.position.y - rect.y0,
                               .press = press.position,
                               .current = press.position,
                               .count_at_press = state_->favourites.size()};
  mark_dirty();
  return EventResult::Handled;
}

EventResult PlacesSidebar::handle_release() {
  if (!state_->drag) return EventResult::Ignored;
  // The drag is cleared before any check, so every path out of here leaves no drag behind.
  const FavouriteDrag drag = *std::exchange(state_->drag, std::nullopt);
  mark_dirty();
  // When the favourite count changed mid-press, the stored indices may name other favourites, so
  // nothing is opened or moved.
  if (drag.count_at_press != state_->favourites.size()) return EventResult::Handled;
  // A press that never passed the threshold is a click. `pressed` is a favourite index, which
  // equals its row number because favourites come first. A drag dropped back on its own slot does
  // nothing.
  if (drag.phase == FavouriteDrag::Phase::Pending) {
    open_row(drag.pressed);
  } else if (drag.target != drag.pressed) {
    commands_->push(command::MoveFavourite{drag.pressed, drag.target});
  }
  return EventResult::Handled;
}

// Rows past the places map to remote accounts and are browsed with an empty second argument.
// `place_at_row` is empty only for rows at or past `row_count()`, so the subtraction cannot wrap.
// Rows beyond all accounts push nothing.
void PlacesSidebar::open_row(std::size_t row) {
  if (auto place = place_at_row(row)) {
    commands_->push(command::GoToFolder{place->path});
  } else if (row - row_count() < state_->remote_accounts.size()) {
    commands_->push(
        command::BrowseRemote{state_->remote_accounts[row - row_count()].account_id, ""});
  }
}

// Only favourites have a menu; any other row is ignored.
void PlacesSidebar::ask_for_menu(std::size_t row, vask_ui::Point position) {
  if (row >= state_->favourites.size()) return;
  commands_->push(command::OpenFavouriteMenu{state_->favourites[row].path, position});
}

EventResult PlacesSidebar::handle_key(const vask_ui::KeyPress& key) {
  using vask_ui::Key;
  // `n` includes the remote rows, so the keyboard walks every section.
  const std::size_t n = all_rows();
  std::optional<std::size_t> cur = state_->keyboard_row;
  // A missing keyboard row, or one left past the end after rows were removed, falls back to the
  // active row, which may also be empty.
  if (!cur || *cur >= n) cur = active_row();
  std::optional<std::size_t> next;
  switch (key.key) {
    case Key::Down:
      // Down with no current row goes to 0 and stops at the last row. Up stops at 0. With n = 5
      // and cur = 4, Down stays at 4.
      next = cur ? std::min(*cur + 1, n - 1) : 0;
      break;
    case Key::Up:
      next = cur && *cur > 0 ? *cur - 1 : 0;
      break;
    case Key::Home:
      next = 0;
      break;
    case Key::End:
      next = n - 1;
      break;
    case Key::Enter:
      if (cur) open_row(*cur);
      return EventResult::Handled;
    case Key::Menu:
      if (cur && *cur < state_->favourites.size()) {
        vask_ui::Rect r = geometry().row_rect(row_ref(*cur));
        // The menu is anchored 24 units inside the row's top-left corner, as
        // `perform_semantic_action` also does.
        ask_for_menu(*cur, {r.x0 + 24, r.y0 + 24});
      }
      return EventResult::Handled;
    default:
      return EventResult::Ignored;
  }
  // With no rows, navigation keys are consumed and the computed `next` is dropped, so
  // `keyboard_row` is untouched.
  if (n == 0) return EventResult::Handled;
  state_->keyboard_row = next;
  mark_dirty();
  return EventResult::Handled;
}

EventResult PlacesSidebar::handle_event(const vask_ui::Event& event) {
  // Plain hover moves are reported as ignored; only an active drag claims them.
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    handle_move(move->position);
    return state_->drag ? EventResult::Handled : EventResult::Ignored;
  }
  // Leaving clears hover and repaints only if something was hovered. It stays Ignored so others
  // see the event.
  if (std::holds_alternative<vask_ui::PointerLeave>(event)) {
    if (hovered_) mark_dirty();
    hovered_.reset();
    return EventResult::Ignored;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event)) return handle_press(*press);
  if (const auto* release = std::get_if<vask_ui::PointerRelease>(&event)) {
    // Only the primary button ends a drag. The move first sets the target from the release
    // position.
    if (release->button != vask_ui::PointerButton::Primary) return EventResult::Ignored;
    handle_move(release->position);
    return handle_release();
  }
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    // Keys reach the sidebar only while it holds focus.
    return state_->focused ? handle_key(*key) : EventResult::Ignored;
  }
  return EventResult::Ignored;
}

vask_ui::CursorShape PlacesSidebar::cursor_shape(vask_ui::Point position) const {
  // A Pending drag still shows the ordinary cursor; only Dragging grabs.
  if (state_->drag && state_->drag->phase == FavouriteDrag::Phase::Dragging) {
    return vask_ui::CursorShape::Grabbing;
  }
  return geometry().row_at(position) ? vask_ui::CursorShape::Pointer : vask_ui::CursorShape::Arrow;
}

void PlacesSidebar::focus_changed(bool focused) {
  state_->focused = focused;
  mark_dirty();
}

// Accessibility ------------------------------------------------------------------------------

vask_ui::AccessNode PlacesSidebar::accessibility() const {
  // Builds one list item per row in all-rows order, with 1-based positions, bounds from the same
  // geometry used for hit tests, and focus taken from the keyboard row.
  vask_ui::AccessNode list;
  list.role = vask_ui::AccessRole::List;
  list.name = i18n::t("files-a11y-places");
  list.bounds = rect_;
  list.states.focused = state_->focused;
  const SidebarGeometry g = geometry();
  const std::size_t n = all_rows();
  const std::size_t f = state_->favourites.size();
  for (std::size_t row = 0; row < n; ++row) {
    vask_ui::AccessNode item;
    item.role = vask_ui::AccessRole::ListItem;
    if (auto place = place_at_row(row)) {
      item.name = place->label;
      item.description = i18n::t_args(
          "files-a11y-place-description",
          {{"section", i18n::t(row < f ? "files-a11y-favourite" : "files-a11y-system-location")},
           {"path", favorites::display_text(place->path)}});
      item.states.current = is_current(*place);
    } else {
      // Reached only for rows at or past `row_count()`, and `row < all_rows()`, so the index stays
      // inside the accounts.
      const RemotePlace& remote = state_->remote_accounts[row - row_count()];
      item.name = remote.label;
      item.description = i18n::t("files-a11y-remote-account");
      item.states.current = state_->current_remote == remote.account_id;
    }
    item.bounds = g.row_rect(row_ref(row));
    item.states.focused = state_->focused && state_->keyboard_row == row;
    item.position_in_set = static_cast<int>(row) + 1;
    item.set_size = static_cast<int>(n);
    // Every row gets an open action; only favourites (row < f) also get a menu action.
    item.default_action = std::string(kOpenActionPrefix) + std::to_string(row);
    if (row < f) item.context_menu_action = std::string(kMenuActionPrefix) + std::to_string(row);
    list.children.push_back(std::move(item));
  }
  return list;
}

// Press accepts any row in the all-rows numbering and moves the keyboard row there before opening.
// Show-menu accepts only favourite rows. Malformed targets and other actions return false.
bool PlacesSidebar::perform_semantic_action(const vask_ui::SemanticAction& action) {
  if (action.action == vask_ui::access_action::press) {
    auto row = parse_row(action.target, kOpenActionPrefix);
    if (!row || *row >= all_rows()) return false;
    state_->keyboard_row = *row;
    open_row(*row);
    mark_dirty();
    return true;
  }
  if (action.action == vask_ui::access_action::show_menu) {
    auto row = parse_row(action.target, kMenuActionPrefix);
    if (!row || *row >= state_->favourites.size()) return false;
    state_->keyboard_row = *row;
    vask_ui::Rect r = geometry().row_rect(row_ref(*row));
    ask_for_menu(*row, {r.x0 + 24, r.y0 + 24});
    return true;
  }
  return false;
}

}  // namespace files::places
