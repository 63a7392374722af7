/*
 * Shows a centred placeholder panel that stacks an optional accessory, an optional icon, a title,
 * a detail line and an optional action in one column. The setters only store the pieces and mark
 * the widget dirty. rebuild_column, run from both on_sync and build_layout, turns the pieces that
 * are present and non-empty into the column's member list, and the column borrows each one.
 * apply_layout then measures the column at a capped width and places it centred horizontally and a
 * little above the vertical middle. The column is the only child, so drawing and event routing
 * both pass through it.
 */
#include "vask_ui/widgets/empty_state.h"

#include <algorithm>

namespace vask_ui {
namespace {

// Upper bound on the column's width. A narrower panel uses its own width less 48 points of margin
// instead.
constexpr float kMaxTextWidth = 440;
constexpr float kIconSize = 48;

}  // namespace

/// The panel's picture, drawn in the secondary icon colour.
class EmptyState::IconBox final : public WidgetBase {
 public:
  explicit IconBox(icons::Icon icon) : icon_(icon) {}
  // A fixed square of kIconSize points, whatever space is offered.
  LayoutNode build_layout(Size) override {
    return {
        .id = 0,
        .style = {.width = Dimension::points(kIconSize), .height = Dimension::points(kIconSize)}};
  }
  void apply_layout(const LayoutResult& layout) override { rect_ = layout.rect(0); }
  void draw(Canvas& canvas) override {
    icons::draw_icon(canvas, icon_, rect_, theme().text_secondary.with_alpha(0.7f), 1.4f);
    mark_drawn();
  }

 private:
  icons::Icon icon_;
  Rect rect_;
};

// Title and detail are both centred and set to wrap, with a limit of 3 passed along. The column
// spaces its members 10 apart and centres them across its width.
EmptyState::EmptyState(std::string title, std::string detail)
    : title_(std::move(title), TextStyle{16, FontWeight::Semibold}),
      detail_(std::move(detail), TextStyle{13}, TextTone::Secondary) {
  for (Text* text : {&title_, &detail_}) {
    text->set_align(TextAlign::Center);
    text->set_overflow(TextOverflow::Wrap, 3);
  }
  title_.set_heading(true);
  column_.style().gap = 10;
  column_.style().align_items = Align::Center;
}

EmptyState::~EmptyState() = default;

void EmptyState::set_title(std::string title) {
  title_.set_text(std::move(title));
}

void EmptyState::set_detail(std::string detail) {
  detail_.set_text(std::move(detail));
}

void EmptyState::set_icon(std::optional<icons::Icon> icon) {
  // An empty optional removes the icon. The IconBox is owned here and the column only borrows it.
  icon_ = icon ? std::make_unique<IconBox>(*icon) : nullptr;
  mark_dirty();
}

void EmptyState::set_accessory(WidgetSlot accessory) {
  accessory_ = std::move(accessory);
  mark_dirty();
}

void EmptyState::set_action(WidgetSlot action) {
  action_ = std::move(action);
  mark_dirty();
}

std::vector<Widget*> EmptyState::children() const {
  return {const_cast<Column*>(&column_)};
}

void EmptyState::rebuild_column() {
  // The order of wanted is the visual order from top to bottom. Title and detail are left out
  // while their text is empty, so the column's gap is not spent on blank lines.
  std::vector<Widget*> wanted;
  if (accessory_) wanted.push_back(accessory_.get());
  if (icon_) wanted.push_back(icon_.get());
  if (!title_.text().empty()) wanted.push_back(&title_);
  if (!detail_.text().empty()) wanted.push_back(&detail_);
  if (action_) wanted.push_back(action_.get());
  // Rebuilt only when its members change: a rebuilt column is a redrawn frame.
  if (wanted == column_members_) return;
  column_members_ = wanted;
  column_.clear();
  for (Widget* widget : wanted)
    column_.add(WidgetSlot::borrow(*widget));
}

void EmptyState::on_sync(const FrameContext& frame) {
  rebuild_column();
  Container::on_sync(frame);
}

LayoutNode EmptyState::build_layout(Size) {
  rebuild_column();
  // Takes all the space it is offered. The column is not part of this node; apply_layout lays it
  // out separately.
  return LayoutNode{.id = 0, .style = {.grow = 1}};
}

void EmptyState::apply_layout(const LayoutResult& layout) {
  rect_ = layout.rect(0);
  // Example: a panel 600 wide gives min(440, 552) = 440, and one 300 wide gives 252. Anything
  // under 48 wide gives 0.
  float width = std::min(kMaxTextWidth, std::max(0.0f, rect_.width() - 48));
  LayoutNode tree = column_.build_layout({width, rect_.height()});
  Size size = measure_layout(tree);
  // The measured width is replaced by the chosen width, so the x centring below uses the full
  // column width.
  size.width = width;
  float x = rect_.x0 + (rect_.width() - size.width) / 2;
  // Slightly above the middle reads as centred: the eye expects more room below.
  float y = rect_.y0 + std::max(0.0f, (rect_.height() - size.height) * 0.45f);
  Rect box = Rect::from_xywh(x, y, size.width, std::min(size.height, rect_.height()));
  layout_child(column_, box);
  // Old child rects are cleared first, so the column is the only registered child rect.
  clear_child_rects();
  set_child_rect(&column_, box);
}

void EmptyState::draw(Canvas& canvas) {
  // An empty rect skips the children but still marks the widget drawn.
  if (rect_.is_empty()) return mark_drawn();
  Container::draw(canvas);
}

AccessNode EmptyState::accessibility() const {
  AccessNode node;
  node.role = AccessRole::Group;
  // The title and detail become the group's name and description, so only the accessory and the
  // action are listed as child nodes.
  node.name = title_.text();
  node.description = detail_.text();
  node.bounds = rect_;
  node.states.error = error_;
  if (accessory_) node.children.push_back(accessory_->accessibility());
  if (action_) node.children.push_back(action_->accessibility());
  return node;
}

}  // namespace vask_ui
