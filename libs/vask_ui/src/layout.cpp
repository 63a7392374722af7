/*
 * A flex-style, single-line layout. compute_layout walks a LayoutNode tree from the root, stores
 * each node's rectangle under its id in a LayoutResult, then divides the node's padded interior
 * among its children along the main axis (x for rows, y for columns). Each child starts at its
 * resolved size; then free space is handed out by grow factors, or an overflow is taken back by
 * shrink factors, and justify and align_items position it. Content sizes come from intrinsic_size,
 * which recurses through the subtree each time it is asked; measure_layout returns that measure
 * without placing anything.
 */
#include "vask_ui/layout.h"

#include <cassert>
#include <cstddef>

namespace vask_ui {

void LayoutResult::set(int id, Rect rect) {
  // Negative ids are never stored. The vectors grow to the largest id seen, and present_ tells
  // real entries apart from the default-filled gaps.
  if (id < 0) return;
  auto index = static_cast<std::size_t>(id);
  if (index >= rects_.size()) {
    rects_.resize(index + 1);
    present_.resize(index + 1, false);
  }
  rects_[index] = rect;
  present_[index] = true;
}

Rect LayoutResult::rect(int id) const {
  // Ids never set, including gaps below the largest id, give an empty Rect rather than failing.
  return has(id) ? rects_[static_cast<std::size_t>(id)] : Rect{};
}

bool LayoutResult::has(int id) const {
  return id >= 0 && static_cast<std::size_t>(id) < present_.size() &&
         present_[static_cast<std::size_t>(id)];
}

namespace {

bool is_row(const LayoutNode& node) {
  return node.style.direction == Direction::Row;
}

/// The size a node wants from its content alone (fixed dimensions win; percentages count as
/// content here because the parent is not known yet).
Size intrinsic_size(const LayoutNode& node) {
  Size inner = node.content_size;
  if (!node.children.empty()) {
    float main = 0;
    float cross = 0;
    for (const LayoutNode& child : node.children) {
      Size s = intrinsic_size(child);
      float child_main = is_row(node) ? s.width : s.height;
      float child_cross = is_row(node) ? s.height : s.width;
      main += child_main;
      cross = std::max(cross, child_cross);
    }
    // Gaps come only between children: a row with children 50 and 30 wide and gap 10 gives main
    // 90, and cross is the tallest child.
    main += node.style.gap * static_cast<float>(node.children.size() - 1);
    Size from_children = is_row(node) ? Size{main, cross} : Size{cross, main};
    inner.width = std::max(inner.width, from_children.width);
    inner.height = std::max(inner.height, from_children.height);
  }
  Size outer{inner.width + node.style.padding.left + node.style.padding.right,
             inner.height + node.style.padding.top + node.style.padding.bottom};
  // Fixed points replace the padded content size outright, and the minimums are applied
  // afterwards, so a fixed width of 40 with min_width 60 yields 60.
  if (node.style.width.kind == Dimension::Kind::Points) outer.width = node.style.width.value;
  if (node.style.height.kind == Dimension::Kind::Points) outer.height = node.style.height.value;
  outer.width = std::max(outer.width, node.style.min_width);
  outer.height = std::max(outer.height, node.style.min_height);
  return outer;
}

float resolve(const Dimension& d, float parent_inner, float intrinsic) {
  switch (d.kind) {
    case Dimension::Kind::Points:
      return d.value;
    case Dimension::Kind::Percent:
      // Percentages resolve against the parent's inner size on the same axis; the trailing return
      // covers a kind outside the three cases.
      return parent_inner * d.value / 100.0f;
    case Dimension::Kind::Content:
      return intrinsic;
  }
  return intrinsic;
}

void place(const LayoutNode& node, Rect rect, LayoutResult& out);

/// Each child's size along the main axis before free space is shared out.
std::vector<float> base_main_sizes(const LayoutNode& node, float inner_main) {
  const bool row = is_row(node);
  std::vector<float> sizes(node.children.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const LayoutNode& child = node.children[i];
    Size s = intrinsic_size(child);
    const Dimension& d = row ? child.style.width : child.style.height;
    sizes[i] = resolve(d, inner_main, row ? s.width : s.height);
  }
  return sizes;
}

/// The main-axis space the children and the gaps between them leave over (negative when they
/// overflow).
float free_main_space(const LayoutNode& node, const std::vector<float>& main_sizes,
                      float inner_main) {
  // Example: three children of 100 with gap 10 use 320, which in an inner main of 300 leaves -20.
  float used = node.style.gap * static_cast<float>(main_sizes.size() - 1);
  for (float size : main_sizes)
    used += size;
  return inner_main - used;
}

/// Shares free space among the children by their grow factors; gives back what no child took.
float grow_into(const LayoutNode& node, float free, std::vector<float>& main_sizes) {
  float total_grow = 0;
  for (const LayoutNode& child : node.children)
    total_grow += child.style.grow;
  if (total_grow > 0) {
    for (std::size_t i = 0; i < main_sizes.size(); ++i) {
      // Free space splits by grow over total_grow: 60 free with grows 1 and 2 adds 20 and 40.
      main_sizes[i] += free * node.children[i].style.grow / total_grow;
    }
    // Returning 0 leaves justify nothing to distribute once any child grows.
    return 0;
  }
  return free;
}

/// Takes an overflow back from the children in proportion to shrink factor × base size, never
/// below a child's minimum.
void shrink_by(const LayoutNode& node, float deficit, std::vector<float>& main_sizes) {
  // Bigger children give up more: a deficit of 30 with equal shrink and base sizes 100 and 50
  // takes 20 and 10. A child held at its minimum keeps the rest of its share, so the children may
  // still overflow.
  const bool row = is_row(node);
  float total_weight = 0;
  for (std::size_t i = 0; i < main_sizes.size(); ++i)
    total_weight += node.children[i].style.shrink * main_sizes[i];
  // With every shrink factor zero the sizes stay as they are.
  if (total_weight > 0) {
    for (std::size_t i = 0; i < main_sizes.size(); ++i) {
      const LayoutNode& child = node.children[i];
      float share = deficit * child.style.shrink * main_sizes[i] / total_weight;
      float minimum = row ? child.style.min_width : child.style.min_height;
      main_sizes[i] = std::max(minimum, main_sizes[i] - share);
    }
  }
}

/// Where the first child starts on the main axis and the space between neighbours, as the
/// node justifies its children in the free space.
struct MainSpacing {
  float start = 0;
  float between = 0;
};

MainSpacing main_spacing(const LayoutNode& node, float free) {
  const std::size_t n = node.children.size();
  // between starts at the gap. SpaceBetween adds an equal share of free space to each of the n-1
  // gaps; with a single child, that child stays at the start.
  MainSpacing spacing{0, node.style.gap};
  switch (node.style.justify) {
    case Justify::Start:
      break;
    case Justify::Center:
      // free is never negative here, because place_children sets it to 0 after shrinking.
      spacing.start = free / 2;
      break;
    case Justify::End:
      spacing.start = free;
      break;
    case Justify::SpaceBetween:
      if (n > 1) spacing.between += free / static_cast<float>(n - 1);
      break;
  }
  return spacing;
}

/// A child's extent across the main axis: its offset into the parent's inner box and its size.
struct CrossSpan {
  float offset = 0;
  float size = 0;
};

CrossSpan cross_span(const LayoutNode& node, const LayoutNode& child, float inner_cross) {
  const bool row = is_row(node);
  const Dimension& cross_dim = row ? child.style.height : child.style.width;
  // Stretch applies only to a content-sized cross dimension; fixed or percentage sizes keep their
  // value and sit at the start.
  if (cross_dim.kind == Dimension::Kind::Content && node.style.align_items == Align::Stretch) {
    return {0, inner_cross};
  }
  Size s = intrinsic_size(child);
  CrossSpan span{0, resolve(cross_dim, inner_cross, row ? s.height : s.width)};
  switch (node.style.align_items) {
    case Align::Stretch:
    case Align::Start:
      break;
    case Align::Center:
      // Example: inner cross 100 and size 40 give offset 30.
      span.offset = (inner_cross - span.size) / 2;
      break;
    case Align::End:
      span.offset = inner_cross - span.size;
      break;
  }
  return span;
}

void place_children(const LayoutNode& node, Rect rect, LayoutResult& out) {
  if (node.children.empty()) return;
  const bool row = is_row(node);
  Rect inner = rect.inset(node.style.padding);
  const float inner_main = row ? inner.width() : inner.height();
  const float inner_cross = row ? inner.height() : inner.width();

  // Base sizes come first, then at most one of grow or shrink; the spacing then uses whatever free
  // space remains.
  std::vector<float> main_sizes = base_main_sizes(node, inner_main);
  float free = free_main_space(node, main_sizes, inner_main);
  if (free > 0) {
    free = grow_into(node, free, main_sizes);
  } else if (free < 0) {
    shrink_by(node, -free, main_sizes);
    free = 0;
  }

  const MainSpacing spacing = main_spacing(node, free);
  float cursor = spacing.start;
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const CrossSpan cross = cross_span(node, node.children[i], inner_cross);
    Rect child_rect =
        row ? Rect::from_xywh(inner.x0 + cursor, inner.y0 + cross.offset, main_sizes[i], cross.size)
            : Rect::from_xywh(inner.x0 + cross.offset, inner.y0 + cursor, cross.size,
                              main_sizes[i]);
    // Each child's subtree is placed before the cursor moves on, so the tree is laid out
    // depth-first.
    place(node.children[i], child_rect, out);
    cursor += main_sizes[i] + spacing.between;
  }
}

void place(const LayoutNode& node, Rect rect, LayoutResult& out) {
  out.set(node.id, rect);
  place_children(node, rect, out);
}

}  // namespace

LayoutResult compute_layout(const LayoutNode& root, Rect bounds) {
  LayoutResult result;
  // The root gets bounds exactly, whatever its own style asks for.
  place(root, bounds, result);
  return result;
}

Size measure_layout(const LayoutNode& node) {
  return intrinsic_size(node);
}

}  // namespace vask_ui
