/*
 * Lays out a sidebar beside a content pane, and overlays the sidebar on the content when the shell
 * is narrower than collapse_width_ and not snapped. Docked, the sidebar takes up to sidebar_width_
 * on the left and the content takes the rest. Collapsed, the content fills the shell and the
 * sidebar slides in over it from the left edge behind a scrim, over kSlideDuration. Visibility is
 * kept per mode: docked_hidden_ while docked and overlay_open_ while collapsed, and
 * set_sidebar_open picks between them by the current width. While sliding_ is set, place_children
 * reruns at each draw, on_sync ends the slide, and needs_animation_frame keeps frames coming until
 * then.
 */
#include "vask_ui/widgets/nav_shell.h"

#include <algorithm>

#include "vask_ui/clock.h"

namespace vask_ui {
namespace {

constexpr auto kSlideDuration = std::chrono::milliseconds(180);
// An overlaid sidebar leaves a strip of content visible, so the way back is always in view.
constexpr float kOverlayMaxFraction = 0.85f;

}  // namespace

NavShell::NavShell(WidgetSlot sidebar, WidgetSlot content)
    : sidebar_(std::move(sidebar)), content_(std::move(content)) {}

void NavShell::set_sidebar(WidgetSlot sidebar) {
  sidebar_ = std::move(sidebar);
  mark_dirty();
}

void NavShell::set_content(WidgetSlot content) {
  content_ = std::move(content);
  mark_dirty();
}

void NavShell::set_sidebar_width(float width) {
  // A negative width clamps to 0. An unchanged value returns before marking the widget dirty.
  float value = std::max(0.0f, width);
  if (value == sidebar_width_) return;
  sidebar_width_ = value;
  mark_dirty();
}

void NavShell::set_collapse_width(float width) {
  // The collapse threshold is never below 1.
  float value = std::max(1.0f, width);
  if (value == collapse_width_) return;
  collapse_width_ = value;
  mark_dirty();
}

void NavShell::set_snapped(bool snapped) {
  if (snapped == snapped_) return;
  snapped_ = snapped;
  mark_dirty();
}

bool NavShell::is_collapsed() const {
  // Before the first layout the rect is empty, so the shell counts as docked. Example: with a
  // collapse width of 700, a shell 640 wide is collapsed unless snapped.
  return !snapped_ && !rect_.is_empty() && rect_.width() < collapse_width_;
}

bool NavShell::is_sidebar_shown() const {
  if (!sidebar_) return false;
  // The two modes keep separate flags, so hiding the docked sidebar does not open or close the
  // overlay, and the reverse.
  return is_collapsed() ? overlay_open_ : !docked_hidden_;
}

void NavShell::set_sidebar_open(bool open) {
  // Collapsed, the slide animates only when the theme enables animations; otherwise slide_progress
  // jumps straight to 0 or 1. Focus goes to the sidebar on opening and back to the content on
  // closing. Docked, only the hidden flag changes, with no slide and no focus move.
  if (is_collapsed()) {
    if (open == overlay_open_) return;
    overlay_open_ = open;
    overlay_changed_ = ui_clock::now();
    sliding_ = theme().animations;
    if (open && sidebar_) {
      focus_child(sidebar_.get());
    } else if (content_) {
      focus_child(content_.get());
    }
  } else {
    docked_hidden_ = !open;
  }
  // The rects are recomputed at once instead of at the next layout. This is skipped while the
  // shell has no rect yet.
  if (!rect_.is_empty()) place_children();
  mark_dirty();
}

void NavShell::set_accessible_names(std::string navigation, std::string content) {
  // These names are used only by accessibility(), so nothing is marked dirty.
  navigation_name_ = std::move(navigation);
  content_name_ = std::move(content);
}

std::vector<Widget*> NavShell::children() const {
  // A closing overlay stays in the list until its slide ends, because sliding_ keeps it there.
  std::vector<Widget*> out;
  if (content_) out.push_back(content_.get());
  // The sidebar comes last: when it lies over the content it is hit first.
  if (sidebar_ && (is_sidebar_shown() || sliding_)) out.push_back(sidebar_.get());
  return out;
}

float NavShell::slide_progress() const {
  // Returns the fraction of the overlay width on screen, from 0 to 1. Example: 90 ms into an
  // opening slide, t = 0.5 and eased = 1 - 0.25 = 0.75. A closing slide at the same moment gives
  // 0.25.
  if (!sliding_) return overlay_open_ ? 1 : 0;
  using Ms = std::chrono::duration<float, std::milli>;
  float t = std::chrono::duration_cast<Ms>(ui_clock::now() - overlay_changed_).count() /
            std::chrono::duration_cast<Ms>(kSlideDuration).count();
  t = std::clamp(t, 0.0f, 1.0f);
  // Ease out: fast at first, settling gently.
  float eased = 1 - (1 - t) * (1 - t);
  return overlay_open_ ? eased : 1 - eased;
}

void NavShell::on_sync(const FrameContext& frame) {
  // The slide ends here once kSlideDuration has passed. Until then each sync marks the shell
  // dirty, so the next frame draws the next position.
  if (sliding_ && ui_clock::now() - overlay_changed_ >= kSlideDuration) sliding_ = false;
  if (sliding_) mark_dirty();
  Container::on_sync(frame);
}

bool NavShell::needs_animation_frame() const {
  return sliding_ || Container::needs_animation_frame();
}

LayoutNode NavShell::build_layout(Size) {
  return LayoutNode{.id = 0, .style = {.grow = 1}};
}

void NavShell::apply_layout(const LayoutResult& layout) {
  Rect rect = layout.rect(0);
  bool was_collapsed = is_collapsed();
  rect_ = rect;
  // Growing past the collapse width docks the sidebar again; the overlay is forgotten.
  if (was_collapsed && !is_collapsed()) overlay_open_ = false;
  place_children();
}

void NavShell::place_children() {
  // There are three cases: the collapsed overlay, a docked sidebar that is shown, and a docked
  // sidebar that is hidden.
  clear_child_rects();
  float width = sidebar_width_;
  if (is_collapsed()) {
    // Example: with a sidebar width of 320, a shell 400 wide allows min(320, 340) = 320, and a
    // shell 300 wide allows 255.
    width = std::min(width, rect_.width() * kOverlayMaxFraction);
    float shown = width * slide_progress();
    // The sidebar keeps its full width and is shifted left by width minus shown. At progress 0 it
    // lies just left of the shell; at 1 its left edge meets the shell's.
    sidebar_rect_ = Rect{rect_.x0 - width + shown, rect_.y0, rect_.x0 + shown, rect_.y1};
    content_rect_ = rect_;
  } else if (is_sidebar_shown()) {
    // A docked sidebar never exceeds the shell. The content gets what remains, possibly nothing.
    width = std::min(width, rect_.width());
    sidebar_rect_ = Rect{rect_.x0, rect_.y0, rect_.x0 + width, rect_.y1};
    content_rect_ = Rect{rect_.x0 + width, rect_.y0, rect_.x1, rect_.y1};
  } else {
    sidebar_rect_ = {};
    content_rect_ = rect_;
  }
  if (content_) {
    layout_child(*content_, content_rect_);
    set_child_rect(content_.get(), content_rect_);
  }
  // The sidebar is laid out only while it has a rect and is either shown or still sliding.
  if (sidebar_ && !sidebar_rect_.is_empty() && (is_sidebar_shown() || sliding_)) {
    layout_child(*sidebar_, sidebar_rect_);
    set_child_rect(sidebar_.get(), sidebar_rect_);
  }
}

void NavShell::draw(Canvas& canvas) {
  const Theme& t = theme();
  // During a slide the rects move with time, so they are recomputed at draw rather than only at
  // layout.
  if (sliding_ && !rect_.is_empty()) place_children();
  if (content_) content_->draw(canvas);
  bool sidebar_drawn = sidebar_ && !sidebar_rect_.is_empty() && (is_sidebar_shown() || sliding_);
  // The overlay's scrim and shadow stay inside the shell, whatever surrounds it.
  canvas.push_clip(rect_);
  if (sidebar_drawn && is_collapsed()) {
    // The scrim's alpha follows slide_progress, so it fades in and out with the sidebar. The
    // shadow is offset 6 to the right, onto the content.
    canvas.fill_rect(content_rect_, t.scrim.with_alpha(slide_progress()));
    surface::PanelStyle panel = chrome::shell::panel_shadow(t);
    canvas.draw_shadow(sidebar_rect_, 0, panel.shadow, panel.shadow_blur, {6, 0});
  }
  if (sidebar_drawn) {
    canvas.push_clip(sidebar_rect_);
    canvas.fill_rect(sidebar_rect_, t.sidebar_background);
    sidebar_->draw(canvas);
    canvas.pop_clip();
    // A one-point separator at the sidebar's right edge, drawn only when the sidebar is docked.
    if (!is_collapsed()) {
      canvas.fill_rect(
          Rect{sidebar_rect_.x1 - 1, sidebar_rect_.y0, sidebar_rect_.x1, sidebar_rect_.y1},
          chrome::shell::separator(t));
    }
  }
  canvas.pop_clip();
  mark_drawn();
}

EventResult NavShell::handle_event(const Event& event) {
  focus_visibility::note(event);
  if (sidebar_overlays_content()) {
    // The scrim is modal: the content under it takes no pointer input.
    if (const auto* press = std::get_if<PointerPress>(&event)) {
      // A press outside the sidebar closes the overlay and is consumed.
      if (!sidebar_rect_.contains(press->position)) {
        set_sidebar_open(false);
        return EventResult::Handled;
      }
    }
    if (const auto* move = std::get_if<PointerMove>(&event);
        move && !sidebar_rect_.contains(move->position)) {
      // The move is replaced by a PointerLeave, so children drop their hover state instead of
      // tracking a pointer under the scrim.
      route(PointerLeave{});
      return EventResult::Handled;
    }
    if (const auto* wheel = std::get_if<Wheel>(&event);
        wheel && !sidebar_rect_.contains(wheel->position)) {
      return EventResult::Handled;
    }
  }
  // Children see each event first. The shell's own keys act only on what the children leave
  // unhandled.
  EventResult result = route(event);
  if (result == EventResult::Handled) return result;
  if (const auto* key = std::get_if<KeyPress>(&event)) {
    // F9 without primary or alt toggles the sidebar in either mode. Escape closes only the
    // overlay, never a docked sidebar.
    if (key->key == Key::F9 && !key->modifiers.primary && !key->modifiers.alt && sidebar_) {
      toggle_sidebar();
      return EventResult::Handled;
    }
    if (key->key == Key::Escape && sidebar_overlays_content()) {
      set_sidebar_open(false);
      return EventResult::Handled;
    }
  }
  return result;
}

AccessNode NavShell::accessibility() const {
  AccessNode node;
  node.role = AccessRole::Group;
  node.bounds = rect_;
  if (sidebar_) {
    // The navigation node exists whenever there is a sidebar, and expanded reports whether it is
    // shown. Its bounds and subtree are added only while it is shown.
    AccessNode navigation;
    navigation.role = AccessRole::Navigation;
    navigation.name = navigation_name_;
    navigation.states.expanded = is_sidebar_shown();
    if (is_sidebar_shown()) {
      navigation.bounds = sidebar_rect_;
      navigation.children.push_back(sidebar_->accessibility());
    }
    node.children.push_back(std::move(navigation));
  }
  if (content_) {
    AccessNode pane;
    pane.role = AccessRole::Pane;
    pane.name = content_name_;
    pane.bounds = content_rect_;
    pane.children.push_back(content_->accessibility());
    node.children.push_back(std::move(pane));
  }
  return node;
}

}  // namespace vask_ui
