/*
 * Lays out the explorer's toolbar row: navigation buttons, the path bar, and the view-mode, sort,
 * view-options and archive-extract controls. The controls do nothing themselves; each pushes a
 * command onto the window's queue. `update` stores the window's `ToolbarState` and sets which
 * controls are enabled, and `rebuild_lists` chooses the controls shown from that state and the
 * compact flag. `build_layout` and `place` both walk `children()`, giving the row id 0 and the
 * children 1, 2 and so on in that order. `apply_layout` switches compact mode by width and lays
 * the row out again at once. Callbacks read `state_`, so they act on the last update.
 */
#include "toolbar/file_toolbar.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "vask_ui/text.h"

namespace files::toolbar {
namespace {

using vask_ui::icons::Icon;

// The size of every icon-only button, including the extract button in compact mode.
constexpr vask_ui::Size kIconButton{36, 32};
// The smallest width of the labelled sort and extract buttons; a longer label widens them.
constexpr float kLabelledButtonWidth = 104;

// Every icon button starts disabled; the first `update` sets its state.
void set_up_icon_button(vask_ui::Button& button, const char* control_id, Icon icon,
                        std::string_view name_id) {
  button.set_icon(icon);
  button.set_style(vask_ui::ButtonStyle::Flat);
  button.set_control_id(control_id);
  button.set_accessible_name(i18n::t(name_id));
  button.set_fixed_size(kIconButton);
  button.set_enabled(false);
}

}  // namespace

// `path_bar_` reads `commands_` after the handle has been moved in. This relies on `commands_`
// being declared before `path_bar_`, since members are initialized in declaration order.
FileToolbar::FileToolbar(command::CommandQueueHandle commands)
    : commands_(std::move(commands)), path_bar_(commands_) {
  set_up_icon_button(back_, "files.back", Icon::Back, "files-back");
  set_up_icon_button(forward_, "files.forward", Icon::Forward, "files-forward");
  set_up_icon_button(up_, "files.up", Icon::Up, "files-up");
  set_up_icon_button(view_options_, "files.view_menu", Icon::ViewOptions, "files-view-options");
  view_options_.set_hint(i18n::t("files-view-options"));
  set_up_icon_button(extract_, "files.archive.extract", Icon::Extract, "files-archive-extract");
  extract_.set_hint(i18n::t("files-archive-extract"));
  sort_.set_icon(Icon::Sort);
  sort_.set_label(i18n::t("files-sort-by"));
  sort_.set_style(vask_ui::ButtonStyle::Flat);
  sort_.set_control_id("files.sort_menu");
  sort_.set_enabled(false);

  view_mode_.set_segments({i18n::t("files-view-list"), i18n::t("files-view-grid")});
  view_mode_.set_control_id("files.view-mode");
  view_mode_.set_enabled(false);

  // These lambdas hold a reference to the queue itself, so the queue must stay alive as long as
  // the buttons can fire.
  auto& q = *commands_;
  back_.set_on_activate([&q] { q.push(command::GoBack{}); });
  forward_.set_on_activate([&q] { q.push(command::GoForward{}); });
  // On a remote trail, Up browses the second-to-last crumb. For crumbs account, docs, reports it
  // opens docs; with fewer than two crumbs it does nothing.
  up_.set_on_activate([this] {
    if (!state_.remote) {
      commands_->push(command::GoUp{});
      return;
    }
    // On a remote trail Up opens the parent folder on the server.
    const auto crumbs = path_bar::build_remote_crumbs(*state_.remote);
    if (crumbs.size() >= 2) {
      commands_->push(command::BrowseRemote{state_.remote->account_id,
                                            crumbs[crumbs.size() - 2].path.string()});
    }
  });
  view_mode_.set_on_select([&q](std::size_t index) {
    // Index 1 is the grid segment; any other index selects the list, matching the order of the
    // segments set above.
    q.push(command::SetViewMode{index == 1 ? model::ViewMode::Grid : model::ViewMode::List});
  });
  // The anchor is worked out at click time from the button's current rectangle.
  sort_.set_on_activate([this] { commands_->push(command::OpenSortMenu{menu_anchor(sort_)}); });
  view_options_.set_on_activate(
      [this] { commands_->push(command::OpenViewMenu{menu_anchor(view_options_)}); });
  extract_.set_on_activate([this] {
    // Pushes a command only while `state_` holds an archive; otherwise the click is ignored.
    if (state_.archive) commands_->push(command::ExtractArchive{*state_.archive});
  });
  // Builds the first lists from the default state and non-compact mode, before any `update`.
  rebuild_lists();
}

vask_ui::Point FileToolbar::menu_anchor(const vask_ui::Button& button) {
  // Places the menu 4 units below the button's bottom-left corner.
  return {button.rect().x0, button.rect().y1 + 4};
}

void FileToolbar::update(const ToolbarState& state) {
  back_.set_enabled(state.back_enabled);
  forward_.set_enabled(state.forward_enabled);
  // On a remote trail, the same two-crumb test as the click handler decides; `up_enabled` is
  // ignored there.
  up_.set_enabled(state.remote ? path_bar::build_remote_crumbs(*state.remote).size() >= 2
                               : state.up_enabled);
  // These are enabled on every update; whether they are shown is decided by `rebuild_lists`.
  sort_.set_enabled(true);
  view_options_.set_enabled(true);
  extract_.set_enabled(true);
  view_mode_.set_enabled(true);
  view_mode_.set_selected(state.grid_view ? 1 : 0);
  path_bar_.set_path(state.current_folder, state.home, state.workspace_roots);
  path_bar_.set_remote(state.remote);
  // Compared with the old `state_` before it is overwritten. Only grid view and archive change
  // which controls are shown, so only they request a new layout.
  if (state.grid_view != state_.grid_view || state.archive != state_.archive) mark_dirty();
  state_ = state;
}

void FileToolbar::rebuild_lists() {
  // Forward is dropped in compact mode; Back and Up always stay.
  left_ = {&back_};
  if (!compact_) left_.push_back(&forward_);
  left_.push_back(&up_);

  right_.clear();
  // Wide mode shows the view-mode switch, and Sort only in grid view. Then the extract button is
  // shown when there is an archive, or the view-options button when there is not.
  if (!compact_) {
    right_.push_back(&view_mode_);
    if (state_.grid_view) right_.push_back(&sort_);
  }
  if (state_.archive) {
    if (compact_) {
      extract_.set_label({});
      extract_.set_fixed_size(kIconButton);
    } else {
      // The label decides the width where a translation needs more than the usual 104.
      extract_.set_label(i18n::t("files-archive-extract"));
      // The measured width of label and icon; `std::max` keeps the usual 104 as the minimum.
      float natural =
          vask_ui::button_size({.label = extract_.label(), .icon = Icon::Extract}, theme()).width;
      extract_.set_fixed_size(vask_ui::Size{std::max(kLabelledButtonWidth, natural), 32});
    }
    right_.push_back(&extract_);
  } else {
    right_.push_back(&view_options_);
  }
  // The sort width is recomputed on each rebuild, even while Sort is hidden, so it is ready when
  // it appears.
  float sort_natural =
      vask_ui::button_size({.label = sort_.label(), .icon = Icon::Sort}, theme()).width;
  sort_.set_fixed_size(vask_ui::Size{std::max(kLabelledButtonWidth, sort_natural), 32});
}

std::vector<vask_ui::Widget*> FileToolbar::children() const {
  std::vector<vask_ui::Widget*> all = left_;
  all.push_back(path_bar_widget_);
  all.insert(all.end(), right_.begin(), right_.end());
  return all;
}

vask_ui::LayoutNode FileToolbar::build_layout(vask_ui::Size available) {
  // Rebuilding first makes the children match `state_` and `compact_`. The ids given below must
  // match those `place` reads.
  rebuild_lists();
  const vask_ui::Theme& t = theme();
  vask_ui::LayoutNode node{.id = 0,
                           .style = {.direction = vask_ui::Direction::Row,
                                     .width = vask_ui::Dimension::percent(100),
                                     .shrink = 0,
                                     .padding = vask_ui::Insets::all(t.spacing),
                                     .gap = t.spacing_small,
                                     .align_items = vask_ui::Align::Center}};
  // Padding takes `spacing` on each side; the result is clamped at 0 for a very small window.
  vask_ui::Size inner{std::max(0.0f, available.width - 2 * t.spacing),
                      std::max(0.0f, available.height - 2 * t.spacing)};
  int id = 1;
  for (vask_ui::Widget* child : children())
    node.add(vask_ui::embed_child(*child, inner, id++));
  return node;
}

void FileToolbar::apply_layout(const vask_ui::LayoutResult& layout) {
  rect_ = layout.rect(0);
  // Narrower than `kCompactBelowWidth` means compact; the check uses the width just given to the
  // row.
  const bool compact = rect_.width() < kCompactBelowWidth;
  if (compact != compact_) {
    compact_ = compact;
    relayout_requested_ = true;
    mark_dirty();
    // The controls that come and go change the row: lay it out again at once rather than
    // showing one frame with the wrong set.
    place(vask_ui::compute_layout(build_layout(rect_.size()), rect_));
    return;
  }
  place(layout);
}

void FileToolbar::place(const vask_ui::LayoutResult& layout) {
  clear_child_rects();
  // Ids count from 1 in `children()` order, as in `build_layout`; id 0 is the row itself.
  int id = 1;
  for (vask_ui::Widget* child : children()) {
    vask_ui::Rect r = layout.rect(id++);
    vask_ui::layout_child(*child, r);
    set_child_rect(child, r);
  }
}

void FileToolbar::draw(vask_ui::Canvas& canvas) {
  const vask_ui::Theme& t = theme();
  canvas.fill_rect(rect_, t.window_background);
  // A one-unit separator along the bottom edge, drawn over the background and before the children.
  canvas.fill_rect({rect_.x0, rect_.y1 - 1, rect_.x1, rect_.y1},
                   vask_ui::chrome::shell::separator(t));
  Container::draw(canvas);
}

vask_ui::AccessNode FileToolbar::own_access_node() const {
  vask_ui::AccessNode node = Container::own_access_node();
  node.role = vask_ui::AccessRole::Toolbar;
  node.bounds = rect_;
  return node;
}

std::vector<std::string> FileToolbar::shown_control_ids() const {
  std::vector<std::string> ids;
  for (vask_ui::Widget* child : children()) {
    if (child == &path_bar_) {
      // The path bar reports its input field's id and the view-mode switch its own; every other
      // child is a button.
      ids.push_back(path_bar_.field().input().control_id());
    } else if (child == &view_mode_) {
      ids.push_back(view_mode_.control_id());
    } else {
      ids.push_back(static_cast<const vask_ui::Button*>(child)->control_id());
    }
  }
  return ids;
}

const vask_ui::Button* FileToolbar::shown_button(std::string_view control_id) const {
  for (vask_ui::Widget* child : children()) {
    // Skips the two children that are not buttons, so the cast only ever sees buttons. Returns
    // null when no shown button has the id, for example Sort in list view.
    if (child == &path_bar_ || child == &view_mode_) continue;
    const auto* button = static_cast<const vask_ui::Button*>(child);
    if (button->control_id() == control_id) return button;
  }
  return nullptr;
}

}  // namespace files::toolbar
