/*
 * Runs the breadcrumb bar widget in two modes. While browsing, set_path or set_remote feed
 * rebuild_crumbs, which fills crumbs_, and relayout, which places them as elements_. Pointer and
 * key events then move hovered_ (an element index) and keyboard_crumb_ (a crumb index) and post
 * navigation commands. While editing, events, sync and drawing go to the Autocomplete field, and
 * take_field_outcome turns its result into a GoToTypedPath before end_editing restores the trail.
 * A request to edit raised while an event or action is handled waits in edit_requested_ and runs
 * once that handling returns.
 */
#include "path_bar/path_bar.h"

#include <charconv>

#include "favorites/folder_path.h"
#include "i18n/i18n.h"
#include "path_bar/typed_path.h"
#include "vask_ui/text.h"
#include "vask_ui/widgets/container.h"

namespace files::path_bar {
namespace {

using vask_ui::EventResult;

// These are the accessibility action names. perform_semantic_action parses them back, with the
// crumb index appended after the prefix.
constexpr std::string_view kBarAction = "files.breadcrumbs";
constexpr std::string_view kCrumbActionPrefix = "files.breadcrumb:";

vask_ui::TextStyle crumb_style() {
  return vask_ui::TextStyle{kCrumbFontSize};
}

// Layout and draw_trail both measure with this function, so they agree on widths.
float measure_crumb_text(std::string_view text) {
  return vask_ui::TextRenderer::shared().measure(text, crumb_style()).width;
}

/// The top of a crumb's text line: centred on the element, nudged up by a fifth of the font
/// size so that the letters, not the line box, look centred.
float text_top(const vask_ui::Rect& r) {
  constexpr float h = kCrumbFontSize;
  // For a label rect 13 high the centring term is 0, so the text top lands 2.6 above the rect's
  // top.
  return r.y0 + (r.height() - h) / 2 - 0.2f * h;
}

}  // namespace

// The placeholder text also serves as the field's accessible name.
PathBar::PathBar(command::CommandQueueHandle commands) : commands_(std::move(commands)) {
  field_.input().set_control_id("files.path_input");
  field_.input().set_placeholder(i18n::t("files-path-placeholder"));
  field_.input().set_accessible_name(i18n::t("files-path-placeholder"));
}

void PathBar::set_path(std::filesystem::path current, std::optional<std::filesystem::path> home,
                       std::vector<std::filesystem::path> workspace_roots) {
  // The comparison runs before the moves below. The new values are stored even when unchanged or
  // while editing.
  bool changed = current != current_ || home != home_ || workspace_roots != roots_;
  current_ = std::move(current);
  home_ = std::move(home);
  roots_ = std::move(workspace_roots);
  // While editing, end_editing rebuilds from whatever was stored last.
  if (!changed || editing_) return;
  rebuild_crumbs();
  relayout();
  mark_dirty();
}

void PathBar::set_remote(std::optional<RemoteTrail> trail) {
  // An unchanged trail causes no rebuild, so hover and keyboard position survive repeated calls.
  if (trail == remote_) return;
  remote_ = std::move(trail);
  if (editing_) return;
  rebuild_crumbs();
  relayout();
  mark_dirty();
}

void PathBar::rebuild_crumbs() {
  crumbs_ = remote_ ? build_remote_crumbs(*remote_) : build_crumbs(current_, home_, roots_);
  // Element indices no longer match the new crumbs, so hover is dropped until the pointer next
  // moves.
  hovered_.reset();
  if (crumbs_.empty()) {
    keyboard_crumb_.reset();
  } else if (!keyboard_crumb_ || *keyboard_crumb_ >= crumbs_.size()) {
    keyboard_crumb_ = crumbs_.size() - 1;
  }
}

void PathBar::relayout() {
  // Until layout gives non-empty bounds there is nothing to place.
  elements_ = bounds_.is_empty() ? std::vector<CrumbItem>{}
                                 : layout_crumbs(crumbs_, bounds_, measure_crumb_text);
  // hovered_ indexes elements_, which can shrink when folding changes.
  if (hovered_ && *hovered_ >= elements_.size()) hovered_.reset();
}

void PathBar::start_editing() {
  if (editing_) {
    // A second start while already editing only selects the text again.
    field_.input().select_all();
    mark_dirty();
    return;
  }
  editing_ = true;
  hovered_.reset();
  // Base and home are frozen, so completions and the submitted location resolve against the folder
  // the edit began in, even if set_path arrives meanwhile.
  edit_base_ = current_;
  edit_home_ = home_;
  field_.set_source([base = edit_base_, home = edit_home_](std::string_view text) {
    return path_suggestions(text, home, base);
  });
  // The field gets its geometry before opening, so it can draw at once in the bar's place.
  if (!bounds_.is_empty()) vask_ui::layout_child(field_, bounds_);
  field_.open(display_form(current_, home_));
  mark_dirty();
}

void PathBar::end_editing() {
  editing_ = false;
  field_.focus_changed(false);
  field_.close();
  // set_path skipped rebuilds during the edit, so the trail catches up here.
  rebuild_crumbs();
  relayout();
  mark_dirty();
}

void PathBar::take_field_outcome() {
  auto outcome = field_.take_outcome();
  if (!outcome) return;
  // Any outcome ends the edit, but only a submission navigates.
  if (outcome->kind == vask_ui::AutocompleteOutcome::Kind::Submitted) {
    commands_->push(
        command::GoToTypedPath{submitted_location(outcome->text, edit_home_, edit_base_)});
  }
  end_editing();
}

void PathBar::on_sync(const vask_ui::FrameContext& frame) {
  field_.sync(frame);
  // Outcomes can also arrive during sync, not only from events.
  if (editing_) take_field_outcome();
}

std::optional<vask_ui::Rect> PathBar::parent_drop_zone() const {
  // A remote trail's crumbs are no local folders to drop into.
  if (editing_ || remote_ || crumbs_.size() < 2) return std::nullopt;
  const std::size_t parent = crumbs_.size() - 2;
  // With no element for the parent (folded or not yet laid out) there is no zone. Otherwise the
  // zone spans the bar's full height and reaches 3 past each side of the label.
  for (const CrumbItem& e : elements_) {
    if (e.crumb == parent)
      return vask_ui::Rect{e.rect.x0 - 3, bounds_.y0, e.rect.x1 + 3, bounds_.y1};
  }
  return std::nullopt;
}

vask_ui::Rect PathBar::popup_rect() const {
  return editing_ ? field_.popup_rect() : vask_ui::Rect{};
}

vask_ui::LayoutNode PathBar::build_layout(vask_ui::Size) {
  // Full width and fixed height kHeight; grow and shrink let the parent container size it
  // horizontally.
  return vask_ui::LayoutNode{.id = 0,
                             .style = {.width = vask_ui::Dimension::percent(100),
                                       .height = vask_ui::Dimension::points(kHeight),
                                       .grow = 1,
                                       .shrink = 1}};
}

void PathBar::apply_layout(const vask_ui::LayoutResult& layout) {
  vask_ui::Rect rect = layout.rect(0);
  // Only a moved or resized bar needs a repaint. The field is laid out even when hidden, so it
  // keeps in step with the bar.
  if (rect != bounds_) mark_dirty();
  bounds_ = rect;
  vask_ui::layout_child(field_, bounds_);
  relayout();
}

void PathBar::draw(vask_ui::Canvas& canvas) {
  if (editing_) {
    field_.draw(canvas);
  } else {
    // The trail is placed again on every browsing draw, so it follows label widths as measured
    // now.
    relayout();
    draw_trail(canvas);
  }
  mark_drawn();
}

void PathBar::draw_trail(vask_ui::Canvas& canvas) {
  const vask_ui::Theme& t = theme();
  vask_ui::surface::draw_panel(canvas, bounds_, vask_ui::chrome::shell::edge_on(t));
  vask_ui::Path line;
  // A 1-wide stroke centred 0.5 above the bottom edge covers y1 - 1 to y1, inside the bounds.
  line.move_to({bounds_.x0, bounds_.y1 - 0.5f}).line_to({bounds_.x1, bounds_.y1 - 0.5f});
  canvas.stroke_path(line, vask_ui::chrome::shell::separator(t), 1, vask_ui::LineCap::Butt);
  if (elements_.empty()) return;

  vask_ui::ClipScope clip(canvas, bounds_);
  const auto style = crumb_style();
  const float separator_width = measure_crumb_text(kSeparator);
  // This is the same right limit as layout_crumbs' inset. Only labels reaching past it are
  // shortened, which layout allows just for a current folder that alone does not fit.
  const float right = bounds_.x1 - 4;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const CrumbItem& e = elements_[i];
    if (e.kind == CrumbItem::Kind::Icon) {
      const auto icon =
          remote_ ? vask_ui::icons::Icon::Workspace : trail_icon(crumbs_.front(), roots_);
      vask_ui::icons::draw_icon(canvas, icon, e.rect, t.text_secondary, 1.5f);
      continue;
    }
    const float y = text_top(e.rect);
    if (e.has_separator) {
      // The separator sits in the slot layout left before the element. Starting at x0 - pad -
      // width puts it kSeparatorPad after the previous element's end.
      canvas.draw_text(kSeparator, style, {e.rect.x0 - kSeparatorPad - separator_width, y},
                       t.text_secondary);
    }
    vask_ui::Color color = t.text_secondary;
    if (e.is_current) {
      color = t.text;
    } else if (hovered_ == i) {
      color = t.accent;
    }
    // A current folder too long for the bar ends in "…" rather than being cut mid-letter.
    std::string label = e.rect.x1 > right
                            ? vask_ui::elide_end(e.text, style, std::max(0.0f, right - e.rect.x0))
                            : e.text;
    canvas.draw_text(label, style, {e.rect.x0, y}, color);
  }
}

void PathBar::draw_overlay(vask_ui::Canvas& canvas) {
  if (editing_) field_.draw_overlay(canvas);
}

vask_ui::EventResult PathBar::handle_event(const vask_ui::Event& event) {
  if (editing_) {
    // While editing, the field gets every event, and any outcome it produced is acted on at once.
    EventResult result = field_.handle_event(event);
    take_field_outcome();
    if (field_.needs_redraw()) mark_dirty();
    return result;
  }
  EventResult result = handle_browsing(event);
  // Editing starts only after handle_browsing returns, and exchange clears the request so it fires
  // once.
  if (std::exchange(edit_requested_, false)) start_editing();
  return result;
}

void PathBar::update_hover(vask_ui::Point p) {
  pointer_ = p;
  // A repaint is marked only when the hovered element changes, so movement within one crumb costs
  // none.
  auto hovered = clickable_element_at(elements_, bounds_, p);
  if (hovered != hovered_) {
    hovered_ = hovered;
    mark_dirty();
  }
}

vask_ui::EventResult PathBar::handle_browsing(const vask_ui::Event& event) {
  if (const auto* move = std::get_if<vask_ui::PointerMove>(&event)) {
    update_hover(move->position);
    return EventResult::Ignored;
  }
  if (std::holds_alternative<vask_ui::PointerLeave>(event)) {
    pointer_.reset();
    if (hovered_) mark_dirty();
    hovered_.reset();
    return EventResult::Ignored;
  }
  if (const auto* press = std::get_if<vask_ui::PointerPress>(&event)) {
    if (press->button != vask_ui::PointerButton::Primary) return EventResult::Ignored;
    update_hover(press->position);
    if (hovered_) {
      // A hovered element always has a crumb, because clickable_element_at skips the icon and the
      // ellipsis.
      open_crumb(*elements_[*hovered_].crumb);
      mark_dirty();
      return EventResult::Handled;
    }
    // A press elsewhere in the bar is still Handled over a remote trail, but it requests no edit
    // there.
    if (bounds_.contains(press->position)) {
      edit_requested_ = !remote_;
      return EventResult::Handled;
    }
    return EventResult::Ignored;
  }
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    // Keys reach the trail only while the bar holds focus.
    return focused_ ? handle_key(*key) : EventResult::Ignored;
  }
  return EventResult::Ignored;
}

vask_ui::EventResult PathBar::handle_key(const vask_ui::KeyPress& key) {
  using vask_ui::Key;
  const std::size_t n = crumbs_.size();
  // Without a keyboard position, the current folder is assumed.
  const std::size_t cur = keyboard_crumb_.value_or(n == 0 ? 0 : n - 1);
  std::optional<std::size_t> next;
  switch (key.key) {
    case Key::Left:
      // Left and Right clamp at the ends: with 4 crumbs, Right from 3 stays at 3, and Left from 0
      // stays at 0.
      next = cur == 0 ? 0 : cur - 1;
      break;
    case Key::Right:
      next = std::min(cur + 1, n == 0 ? 0 : n - 1);
      break;
    case Key::Home:
      next = 0;
      break;
    case Key::End:
      next = n == 0 ? 0 : n - 1;
      break;
    case Key::Enter:
      activate_keyboard_crumb();
      return EventResult::Handled;
    default:
      return EventResult::Ignored;
  }
  // With no crumbs nothing moves, yet the key still counts as handled.
  if (n > 0) keyboard_crumb_ = next;
  mark_dirty();
  return EventResult::Handled;
}

bool PathBar::activate_keyboard_crumb() {
  if (!keyboard_crumb_ || *keyboard_crumb_ >= crumbs_.size()) return false;
  // Activating the current folder means editing its path. A remote trail cannot be edited, so it
  // reports false.
  if (*keyboard_crumb_ + 1 == crumbs_.size()) {
    if (remote_) return false;
    // This is deferred: callers start editing after this returns.
    edit_requested_ = true;
  } else {
    open_crumb(*keyboard_crumb_);
  }
  mark_dirty();
  return true;
}

void PathBar::open_crumb(std::size_t index) {
  if (remote_) {
    // Remote crumb paths are relative to the account root, "" for the root itself.
    commands_->push(command::BrowseRemote{remote_->account_id, crumbs_[index].path.string()});
  } else {
    commands_->push(command::GoToFolder{crumbs_[index].path});
  }
}

std::string PathBar::crumb_display(std::size_t index) const {
  if (!remote_) return display_form(crumbs_[index].path, home_);
  const std::string folder = crumbs_[index].path.string();
  // For account label L and folder "a/b" this gives "L/a/b"; the account crumb gives just L.
  return folder.empty() ? remote_->account_label : remote_->account_label + "/" + folder;
}

vask_ui::CursorShape PathBar::cursor_shape(vask_ui::Point position) const {
  if (editing_) return field_.cursor_shape(position);
  // Ancestors show a pointer. The rest of a local bar shows a text cursor, since a press there
  // starts editing.
  if (clickable_element_at(elements_, bounds_, position)) return vask_ui::CursorShape::Pointer;
  // Beside a remote trail's crumbs there is no text to edit.
  if (bounds_.contains(position) && !remote_) return vask_ui::CursorShape::Text;
  return vask_ui::CursorShape::Arrow;
}

vask_ui::AccessNode PathBar::accessibility() const {
  if (editing_) return field_.accessibility();
  vask_ui::AccessNode bar;
  bar.role = vask_ui::AccessRole::Navigation;
  bar.name = i18n::t("files-a11y-breadcrumbs");
  bar.bounds = bounds_;
  bar.states.focused = focused_;
  bar.default_action = std::string(kBarAction);
  if (keyboard_crumb_ && *keyboard_crumb_ < crumbs_.size()) {
    bar.value = crumbs_[*keyboard_crumb_].label;
  }
  const std::size_t n = crumbs_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    vask_ui::AccessNode node;
    // The current folder is a button, because activating it edits; ancestors are links that open.
    node.role = last ? vask_ui::AccessRole::Button : vask_ui::AccessRole::Link;
    node.name = crumbs_[i].label;
    const std::string path = crumb_display(i);
    node.description = last ? i18n::t_args("files-a11y-current-breadcrumb", {{"path", path}})
                            : i18n::t_args("files-a11y-open-folder", {{"path", path}});
    node.states.focused = focused_ && keyboard_crumb_ == i;
    node.states.current = last;
    node.position_in_set = static_cast<int>(i) + 1;
    node.set_size = static_cast<int>(n);
    node.default_action = std::string(kCrumbActionPrefix) + std::to_string(i);
    // Folded crumbs have no element and keep default bounds.
    for (const CrumbItem& e : elements_) {
      if (e.crumb == i) node.bounds = e.rect;
    }
    bar.children.push_back(std::move(node));
  }
  return bar;
}

bool PathBar::perform_semantic_action(const vask_ui::SemanticAction& action) {
  if (editing_) return field_.perform_semantic_action(action);
  if (action.action != vask_ui::access_action::press) return false;
  std::string_view target = action.target;
  if (target.starts_with(kCrumbActionPrefix)) {
    target.remove_prefix(kCrumbActionPrefix.size());
    std::size_t index = 0;
    // The whole suffix must be a decimal index within range, so a target with trailing characters
    // or an index past the crumbs is refused.
    auto [end, ec] = std::from_chars(target.data(), target.data() + target.size(), index);
    if (ec != std::errc() || end != target.data() + target.size() || index >= crumbs_.size()) {
      return false;
    }
    // The named crumb becomes the keyboard crumb, so the action then behaves like Enter on it.
    keyboard_crumb_ = index;
  } else if (target != kBarAction) {
    return false;
  }
  bool acted = activate_keyboard_crumb();
  // This is the same deferred start as in handle_event.
  if (std::exchange(edit_requested_, false)) start_editing();
  return acted;
}

void PathBar::focus_changed(bool focused) {
  focused_ = focused;
  if (editing_) {
    // The field hears of the focus change too, and any outcome it reports is acted on.
    field_.focus_changed(focused);
    take_field_outcome();
  }
  // Gaining focus with no keyboard position puts it on the current folder.
  if (focused && !keyboard_crumb_ && !crumbs_.empty()) keyboard_crumb_ = crumbs_.size() - 1;
  mark_dirty();
}

bool PathBar::needs_redraw() const {
  // The field's pending repaint counts only while the field is shown.
  return WidgetBase::needs_redraw() || (editing_ && field_.needs_redraw());
}

std::optional<vask_ui::TimePoint> PathBar::next_wake_deadline() const {
  // Wake deadlines, like the caret, belong to the field and exist only while editing.
  return editing_ ? field_.next_wake_deadline() : std::nullopt;
}

std::optional<vask_ui::Rect> PathBar::input_caret_rect() const {
  return editing_ ? field_.input_caret_rect() : std::nullopt;
}

}  // namespace files::path_bar
