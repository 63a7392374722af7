/*
 * Builds a fixed showcase window of toolkit widgets, laid out as titled panels in four columns.
 * The constructor runs build(), whose steps record panels and place owned widgets at absolute
 * rectangles, keeping raw pointers to the ones that stage() then drives into hovered, pressed,
 * focused, selected, pre-edit, scrolled and open states. apply_layout gives each widget its stored
 * rectangle and measures the zero-sized ones; draw paints panel chrome, each widget clipped to its
 * panel, then two demos painted directly. The context menu, selection model and status pill are
 * not children: the gallery draws them itself and sends every event to the menu while it is open.
 */
#include "gallery.h"

#include "vask_ui/text.h"

namespace gallery {

using namespace vask_ui;

namespace {

// kX holds the left edges of the four columns, 348 apart, leaving a 16-unit gutter (16 + 332 =
// 348, so the next column starts at 364).
constexpr float kColumnWidth = 332;
constexpr float kX[] = {16, 364, 712, 1060};
// Height of each panel's title strip. Content and widget grounds start below it.
constexpr float kTitleHeight = 30;

// column indexes kX, so only 0 to 3 are valid.
Rect panel(int column, float y, float height) {
  return Rect::from_xywh(kX[column], y, kColumnWidth, height);
}

/// Where a panel's content starts.
Point inside(const Rect& r) {
  // 12 in from the left edge and 6 below the title strip: a panel at (16, 16) has its content
  // start at (28, 52).
  return {r.x0 + 12, r.y0 + kTitleHeight + 6};
}

// A width or height of zero makes apply_layout use the widget's measured size.
Rect at(Point p, float w = 0, float h = 0) {
  return Rect::from_xywh(p.x, p.y, w, h);
}

/// A panel's ground below its title, inside its border: where a widget fills the whole panel.
Rect below_title(const Rect& r) {
  // The 1-unit inset on each side keeps the panel border visible around the widget.
  return Rect{r.x0 + 1, r.y0 + kTitleHeight, r.x1 - 1, r.y1 - 1};
}

std::unique_ptr<Button> button(std::string label, std::optional<icons::Icon> icon = std::nullopt,
                               ButtonStyle style = ButtonStyle::Standard) {
  auto b = std::make_unique<Button>(std::move(label), icon);
  b->set_style(style);
  return b;
}

std::unique_ptr<Column> text_rows(int count, const char* prefix) {
  auto column = std::make_unique<Column>();
  column->style().padding = Insets::symmetric(12, 8);
  column->style().gap = 10;
  for (int i = 1; i <= count; ++i) {
    column->add(std::make_unique<Text>(std::string(prefix) + " " + std::to_string(i)));
  }
  return column;
}

std::unique_ptr<Column> sidebar_rows() {
  auto column = std::make_unique<Column>();
  column->style().padding = Insets::all(12);
  column->style().gap = 12;
  auto header = std::make_unique<Text>("Favourites", TextStyle{11.5f, FontWeight::Semibold},
                                       TextTone::Secondary);
  column->add(std::move(header));
  for (const char* place : {"Home", "Documents", "Downloads", "Trash"})
    column->add(std::make_unique<Text>(place));
  return column;
}

// Ignores the typed text and always returns the same five entries, so the staged "~/Do" query
// shows a fixed list.
std::vector<Suggestion> path_suggestions(std::string_view) {
  return {{"Documents", "~/Documents/", icons::Icon::Documents},
          {"Downloads", "~/Downloads/", icons::Icon::Downloads},
          {"Dotfiles backup.tar.gz", "~/Dotfiles backup.tar.gz", icons::Icon::FileArchive},
          {"Double-entry ledger.ods", "~/Double-entry ledger.ods", icons::Icon::FileSpreadsheet},
          {"Downtown walk.mp4", "~/Downtown walk.mp4", icons::Icon::FileVideo}};
}

}  // namespace

Gallery::Gallery() {
  build();
}

// placed_ keeps a non-owning pointer and the rectangle for layout, drawing and children(), while
// owned_ keeps the widget alive. The reference is taken before the move because widget is empty
// afterwards.
Widget& Gallery::place(std::unique_ptr<Widget> widget, Rect rect) {
  Widget& ref = *widget;
  placed_.push_back({&ref, rect});
  owned_.push_back(std::move(widget));
  return ref;
}

// This order sets the order of panels_ and placed_, which draw and children() follow, and so
// decides which panel claims a widget when clipping.
void Gallery::build() {
  build_buttons();
  build_toggles();
  build_spinner_and_text();
  build_text_inputs();
  build_autocomplete();
  build_selection_area();
  build_menu();
  build_bubble_area();
  build_empty_states();
  build_scrollable();
  build_nav_shells();
}

// Only records the title and rectangle for draw, then returns the rectangle so callers can pass it
// to inside or below_title.
Rect Gallery::add_panel(std::string title, Rect rect) {
  panels_.push_back({std::move(title), rect});
  return rect;
}

void Gallery::build_buttons() {
  // Rows sit 46 apart, and the states row is given 50 so the caption clears it.
  Point p = inside(add_panel("Button: looks and states", panel(0, 16, 262)));
  add_button_looks(p);
  p.y += 46;
  add_toolbar_buttons(p);
  p.y += 46;
  add_button_states(p);
  p.y += 50;
  add(std::make_unique<Text>("Hovered · disabled · pressed · keyboard focus", TextStyle{11.5f},
                             TextTone::Secondary),
      at(p, 300, 16));
}

void Gallery::add_button_looks(Point p) {
  hovered_ = &add(button("Try Again"), at(p));
  add(button("Extract Here", std::nullopt, ButtonStyle::Accent), at({p.x + 100, p.y}));
  add(button("Delete", icons::Icon::Trash, ButtonStyle::Destructive), at({p.x + 214, p.y}));
}

void Gallery::add_toolbar_buttons(Point p) {
  auto sort = button("Sort by", icons::Icon::Sort, ButtonStyle::Flat);
  sort->set_fixed_size(Size{104, 32});
  add(std::move(sort), at(p));
  struct IconButton {
    icons::Icon icon;
    float x;
    const char* name;
  };
  // Icon buttons are 36 wide and placed 40 apart, leaving a 4-unit gap. Forward is disabled and Up
  // is kept as pressed_ for stage.
  for (auto [icon, x, name] : {IconButton{icons::Icon::Back, 116, "Back"},
                               IconButton{icons::Icon::Forward, 156, "Forward"},
                               IconButton{icons::Icon::Up, 196, "Up one folder"}}) {
    auto b = button({}, icon, ButtonStyle::Flat);
    b->set_accessible_name(name);
    b->set_fixed_size(Size{36, 32});
    Button& placed = add(std::move(b), at({p.x + x, p.y}));
    if (icon == icons::Icon::Forward) placed.set_enabled(false);
    if (icon == icons::Icon::Up) pressed_ = &placed;
  }
  auto view = button({}, icons::Icon::ViewOptions, ButtonStyle::Flat);
  view->set_fixed_size(Size{36, 32});
  view->set_accessible_name("View options");
  view->set_control_id("gallery.view_menu");
  add(std::move(view), at({p.x + 236, p.y}));
}

void Gallery::add_button_states(Point p) {
  focused_ = &add(button("Open", icons::Icon::Folder), at(p));
  auto disabled = button("Rename");
  disabled->set_enabled(false);
  add(std::move(disabled), at({p.x + 104, p.y}));
  // An explicit 112 by 32 rectangle, much narrower than this label needs.
  add(button("A label far too long for its button"), at({p.x + 196, p.y}, 112, 32));
}

void Gallery::build_toggles() {
  Point p = inside(add_panel("ToggleGroup", panel(0, 290, 160)));
  add(std::make_unique<ToggleGroup>(std::vector<std::string>{"List", "Grid"}), at(p));
  // Kept so stage can hover its third segment.
  hovered_toggle_ =
      &add(std::make_unique<ToggleGroup>(std::vector<std::string>{"Name", "Size", "Type"}, 0),
           at({p.x, p.y + 44}));
  auto disabled_toggle = std::make_unique<ToggleGroup>(std::vector<std::string>{"On", "Off"}, 1);
  disabled_toggle->set_enabled(false);
  add(std::move(disabled_toggle), at({p.x, p.y + 88}));
}

void Gallery::build_spinner_and_text() {
  Point p = inside(add_panel("Spinner (static) and Text", panel(0, 462, 262)));
  auto spinner = std::make_unique<Spinner>(28);
  spinner->set_static(true);
  add(std::move(spinner), at(p));
  auto small = std::make_unique<Spinner>(16);
  small->set_static(true);
  add(std::move(small), at({p.x + 44, p.y + 6}));
  auto wrapped = std::make_unique<Text>(
      "Text wraps at spaces over at most three lines and shortens the last one when words "
      "remain, as this sentence is long enough to show, and it goes on a little further.");
  // Three lines at most, in a box 54 high.
  wrapped->set_overflow(TextOverflow::Wrap, 3);
  add(std::move(wrapped), at({p.x, p.y + 44}, 306, 54));
  auto middle = std::make_unique<Text>("/home/ada/Projects/2026/Quarterly review/slides-final.pdf");
  middle->set_overflow(TextOverflow::ElideMiddle);
  add(std::move(middle), at({p.x, p.y + 110}, 306, 18));
  auto heading =
      std::make_unique<Text>("Couldn’t open this folder", TextStyle{16, FontWeight::Semibold});
  add(std::move(heading), at({p.x, p.y + 140}, 306, 22));
  add(std::make_unique<Text>("Secondary · accent · danger", TextStyle{13}, TextTone::Secondary),
      at({p.x, p.y + 170}, 306, 18));
}

void Gallery::build_text_inputs() {
  Point p = inside(add_panel("TextInput", panel(1, 16, 290)));
  auto empty = std::make_unique<TextInput>();
  empty->set_placeholder("Type a path, e.g. ~/Documents");
  add(std::move(empty), at(p, 308, 32));
  auto caret = std::make_unique<TextInput>();
  caret->set_text("meeting-notes.txt");
  // The fields left empty here get their content in stage: committed and pre-edit text for
  // composing_, and a path longer than the field for long_.
  caret_field_ = &add(std::move(caret), at({p.x, p.y + 44}, 308, 32));
  auto selection = std::make_unique<TextInput>();
  selection->set_text("Quarterly report.pdf");
  selecting_ = &add(std::move(selection), at({p.x, p.y + 88}, 308, 32));
  auto composing = std::make_unique<TextInput>();
  composing_ = &add(std::move(composing), at({p.x, p.y + 132}, 308, 32));
  auto long_text = std::make_unique<TextInput>();
  long_ = &add(std::move(long_text), at({p.x, p.y + 176}, 308, 32));
  add(std::make_unique<Text>("Placeholder · focused · selection · pre-edit · scrolled",
                             TextStyle{11.5f}, TextTone::Secondary),
      at({p.x, p.y + 220}, 308, 16));
}

void Gallery::build_autocomplete() {
  Rect completion = add_panel("Autocomplete", panel(1, 318, 262));
  auto complete = std::make_unique<Autocomplete>();
  complete->set_source(&path_suggestions);
  complete->input().set_placeholder("Type a path");
  completing_ = &add(std::move(complete), at(inside(completion), 308, 32));
}

void Gallery::build_selection_area() {
  Rect selection_panel =
      add_panel("SelectionModel: click, Primary+click, Shift+click", panel(1, 592, 300));
  // Seven rows of 34 (238 high) inside the 300-high panel, starting where inside() would start.
  // draw_selection_demo paints them, not a widget.
  selection_rect_ =
      Rect::from_xywh(selection_panel.x0 + 12, selection_panel.y0 + kTitleHeight + 6, 308, 34 * 7);
}

// The menu is drawn as an overlay from the gallery itself, across two columns for the submenu.
void Gallery::build_menu() {
  // Spans columns 2 and 3, from x 712 to 1392, and runs down to y 356.
  menu_panel_ = add_panel("ContextMenu with a submenu", Rect{kX[2], 16, kX[3] + kColumnWidth, 356});
  menu_.push("Open", 1);
  menu_.push("Rename…", 2);
  menu_.push_separator();
  menu_.push("Cut", 3);
  menu_.push("Copy", 4);
  menu_.push("Pinned by parent folder", std::nullopt);
  menu_.push_separator();
  // Counting the separators from 0, this is the eighth entry pushed (index 7), which stage hovers.
  menu_.begin_submenu("New File");
  menu_.push("Text document", 11);
  menu_.push("Spreadsheet", 12);
  menu_.push("Presentation", 13);
  menu_.end_submenu();
  menu_.push("Show Hidden Files", 6, CheckState::Ticked);
  menu_.push("Sort by Size", 7, CheckState::Unticked);
  menu_.push_separator();
  menu_.push("Open Terminal Here", 8);
}

void Gallery::build_bubble_area() {
  // Only the rectangle is kept; draw_bubble_demo paints the pills into it.
  bubble_rect_ = add_panel("StatusBubble pill", panel(2, 368, 110));
}

void Gallery::build_empty_states() {
  Rect loading = add_panel("EmptyState: loading", panel(2, 490, 200));
  auto loading_state =
      std::make_unique<EmptyState>("Opening folder", "…/Pictures/Camera Roll/2026");
  auto loading_spinner = std::make_unique<Spinner>(28);
  loading_spinner->set_static(true);
  loading_state->set_accessory(std::move(loading_spinner));
  add(std::move(loading_state), below_title(loading));

  Rect error = add_panel("EmptyState: error with action", panel(3, 368, 220));
  auto error_state = std::make_unique<EmptyState>("Couldn’t open this folder",
                                                  "Permission denied · /root/private");
  error_state->set_action(button("Try Again"));
  error_state->set_error(true);
  add(std::move(error_state), below_title(error));
}

void Gallery::build_scrollable() {
  Rect scroll = add_panel("Scrollable (scrolled, with bar)", panel(3, 600, 200));
  // Thirty rows, which stage scrolls by 260.
  scrolled_ =
      &add(std::make_unique<Scrollable>("gallery", text_rows(30, "Row")), below_title(scroll));
}

void Gallery::build_nav_shells() {
  Rect docked = add_panel("NavShell: sidebar beside", panel(2, 702, 190));
  auto shell = std::make_unique<NavShell>(sidebar_rows(), text_rows(5, "Item"));
  // stage later raises the other shell's collapse width to 640, well above its 330-wide ground,
  // and opens its sidebar, which is the state that panel's title names.
  shell->set_sidebar_width(120);
  shell->set_collapse_width(200);
  add(std::move(shell), below_title(docked));

  Rect collapsed = add_panel("NavShell: collapsed, sidebar over", panel(3, 812, 190));
  auto narrow = std::make_unique<NavShell>(sidebar_rows(), text_rows(5, "Item"));
  narrow->set_sidebar_width(150);
  overlay_shell_ = &add(std::move(narrow), below_title(collapsed));
}

// Follows placed_ in build order. The menu is not among the children.
std::vector<Widget*> Gallery::children() const {
  std::vector<Widget*> out;
  for (const Placed& p : placed_)
    out.push_back(p.widget);
  return out;
}

void Gallery::stage() {
  // Each synthetic pointer event is aimed at the centre of the widget's current rectangle.
  Point c = hovered_->rect().center();
  hovered_->handle_event(PointerMove{c, {}});
  c = pressed_->rect().center();
  pressed_->handle_event(PointerMove{c, {}});
  // A move and a press with no release, so the button is shown held down.
  pressed_->handle_event(PointerPress{c, PointerButton::Primary, {}});
  focused_->focus_changed(true);
  // Segment 2 is the third one, "Type".
  c = hovered_toggle_->segment_rect(2).center();
  hovered_toggle_->handle_event(PointerMove{c, {}});

  caret_field_->focus_changed(true);
  // 16 is the length of "Quarterly report", leaving ".pdf" outside the selection.
  selecting_->set_selection(0, 16);
  composing_->focus_changed(true);
  composing_->handle_event(TextCommit{"Trip to "});
  composing_->handle_event(Preedit{"とうきょう", 15});
  long_->set_text(
      "/home/ada/Projects/2026/Quarterly review/Board presentation/slides-final-v3.pdf");

  completing_->open("~/Do");
  completing_->handle_event(KeyPress{.key = Key::Down});
  completing_->handle_event(KeyPress{.key = Key::Down});

  // Opened 16 right of the panel edge and 4 below its title, bounded by the whole window.
  menu_.open_at({menu_panel_.x0 + 16, menu_panel_.y0 + kTitleHeight + 4},
                Rect{0, 0, window_size().width, window_size().height});
  // Resting on New File opens its submenu beside it.
  menu_.handle_event(PointerMove{menu_.item_rect(7).center(), {}});
  menu_.highlight_first();

  overlay_shell_->set_collapse_width(640);
  overlay_shell_->set_sidebar_open(true);
  scrolled_->set_offset(260);

  // Plain, toggle and toggle-plus-range clicks, which the panel title pairs with click,
  // Primary+click and Shift+click. The demo labels the resulting anchor and primary row.
  selection_.apply_click(1, {});
  selection_.apply_click(3, {.toggle = true});
  selection_.apply_click(5, {.toggle = true, .range = true});
  // Last, because the synthetic presses above count as pointer use, which hides focus rings.
  focus_visibility::set(true);
  mark_dirty();
}

// Returns a bare node because the gallery places its children itself in apply_layout and ignores
// the layout result.
LayoutNode Gallery::build_layout(Size) {
  return LayoutNode{.id = 0};
}

void Gallery::apply_layout(const LayoutResult&) {
  clear_child_rects();
  for (const Placed& p : placed_) {
    Rect rect = p.rect;
    // For example, Try Again is placed with at(p) at 0 by 0, so it gets the size measured against
    // 332 by 200.
    if (rect.width() == 0 || rect.height() == 0) {
      Size size = measure_layout(p.widget->build_layout({kColumnWidth, 200}));
      rect = Rect::from_xywh(rect.x0, rect.y0, size.width, size.height);
    }
    layout_child(*p.widget, rect);
    set_child_rect(p.widget, rect);
  }
}

void Gallery::draw(Canvas& canvas) {
  const Theme& t = theme();
  // The menu is updated with the frame time and window size before anything is drawn.
  menu_.sync(FrameContext{frame_time(), window_size(), 1, &t});
  TextStyle title{12, FontWeight::Semibold};
  for (const Panel& p : panels_) {
    surface::draw_panel(canvas, p.rect, chrome::shell::edge_on(t));
    TextRenderer::shared().draw_text_in(
        canvas, p.title, title,
        Rect{p.rect.x0 + 12, p.rect.y0, p.rect.x1 - 12, p.rect.y0 + kTitleHeight},
        t.text_secondary);
  }
  // Each widget is clipped to its panel's rounded ground, as a window would clip it.
  for (const Placed& placed : placed_) {
    // Takes the last panel whose rectangle holds the widget's top-left corner. A widget outside
    // every panel is drawn without a clip.
    const Panel* home = nullptr;
    for (const Panel& p : panels_) {
      if (p.rect.contains(placed.rect.origin())) home = &p;
    }
    // Inset by 1 with a radius one smaller, so the clip stays inside the panel border.
    if (home != nullptr) canvas.push_clip_rounded(home->rect.inset(1), t.corner_radius - 1);
    placed.widget->draw(canvas);
    if (home != nullptr) canvas.pop_clip();
  }
  mark_drawn();
  // The demos are painted after every widget and are not clipped.
  draw_selection_demo(canvas);
  draw_bubble_demo(canvas);
}

void Gallery::draw_selection_demo(Canvas& canvas) const {
  const Theme& t = theme();
  TextStyle body{t.font_size};
  // Seven rows of 34, matching the height of selection_rect_. The tile's 2-unit inset at top and
  // bottom leaves gaps between rows.
  for (std::size_t i = 0; i < 7; ++i) {
    Rect row = Rect::from_xywh(selection_rect_.x0, selection_rect_.y0 + 34 * static_cast<float>(i),
                               selection_rect_.width(), 34);
    Rect tile = row.inset(Insets::symmetric(0, 2));
    if (selection_.is_selected(i)) {
      bool primary = selection_.primary() == i;
      canvas.fill_rounded_rect(
          tile, 6,
          chrome::shell::selection_tier(t, primary ? chrome::shell::SelectionTier::SelectedFocused
                                                   : chrome::shell::SelectionTier::Selected));
    } else if (i == 6) {
      canvas.fill_rounded_rect(
          tile, 6, chrome::shell::selection_tier(t, chrome::shell::SelectionTier::Hover));
    }
    // The primary row gets a focus ring whether or not it is selected.
    if (selection_.primary() == i) canvas.stroke_rounded_rect(tile, 6, t.focus_ring, 2);
    // Rows 0, 3 and 6 show a folder icon and the rest show a text file.
    icons::draw_icon(canvas, i % 3 == 0 ? icons::Icon::Folder : icons::Icon::FileText,
                     Rect::from_xywh(row.x0 + 10, row.center().y - 9, 18, 18), t.icon, 1.5f);
    std::string label = "Entry " + std::to_string(i);
    if (selection_.anchor() == i) label += "  (anchor)";
    if (selection_.primary() == i) label += "  (primary)";
    TextRenderer::shared().draw_text_in(canvas, label, body,
                                        Rect{row.x0 + 40, row.y0, row.x1 - 8, row.y1}, t.text);
  }
}

void Gallery::draw_bubble_demo(Canvas& canvas) const {
  const Theme& t = theme();
  const std::string text = "124 items  ·  3 selected";
  Size size = StatusBubble::pill_size(text, t.font_size);
  Rect inner{bubble_rect_.x0 + 12, bubble_rect_.y0 + kTitleHeight, bubble_rect_.x1 - 12,
             bubble_rect_.y1 - 12};
  // 12 in from the left edge and 4 below the title strip, sized to its text.
  Rect full = Rect::from_xywh(inner.x0, inner.y0 + 4, size.width, size.height);
  StatusBubble::draw_pill(canvas, full, text, t.font_size, t, 1);
  Size faded_size = StatusBubble::pill_size("Fading", t.font_size);
  Rect faded = Rect::from_xywh(full.x1 + 16, full.y0, faded_size.width, faded_size.height);
  // The same pill with 0.45 in place of 1 as its last argument, placed 16 to the right of the
  // first.
  StatusBubble::draw_pill(canvas, faded, "Fading", t.font_size, t, 0.45f);
}

void Gallery::draw_overlay(Canvas& canvas) {
  Container::draw_overlay(canvas);
  // The menu is drawn after the children's overlays, so it lies on top.
  menu_.draw_overlay(canvas);
}

EventResult Gallery::handle_event(const Event& event) {
  // While the menu is open it takes every event, so nothing below it reacts.
  if (menu_.is_open()) return menu_.handle_event(event);
  if (const auto* press = std::get_if<PointerPress>(&event)) {
    // A secondary press anywhere opens the menu at the pointer. Every other event goes to route.
    if (press->button == PointerButton::Secondary) {
      menu_.open_at(press->position, Rect{0, 0, window_size().width, window_size().height});
      return EventResult::Handled;
    }
  }
  return route(event);
}

AccessNode Gallery::accessibility() const {
  AccessNode node = Container::accessibility();
  node.role = AccessRole::Window;
  node.name = "Widget gallery";
  node.description = "Every ready-made widget of the toolkit";
  // The menu's node is added only while it is open, since it is not a child of the container.
  if (menu_.is_open()) node.children.push_back(menu_.accessibility());
  return node;
}

}  // namespace gallery
