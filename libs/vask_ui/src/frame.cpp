/*
 * Runs one frame of a widget tree: sync_and_layout syncs the root and lays it out over the whole
 * window, then draw paints it. BusyScope counts nesting per thread so only the outermost scope
 * calls busy_started and busy_finished; WaitScope lifts that count while it lives and restores it
 * afterwards.
 */
#include "vask_ui/frame.h"

#include "vask_ui/regions.h"

namespace vask_ui::frame {

void sync_and_layout(Widget& root, const FrameContext& context) {
  root.sync(context);
  LayoutNode tree = root.build_layout(context.window_size);
  Rect bounds = Rect::from_xywh(0, 0, context.window_size.width, context.window_size.height);
  root.apply_layout(compute_layout(tree, bounds));
}

void draw(Widget& root, Canvas& canvas, const FrameContext& context) {
  const Theme& theme = context.theme != nullptr ? *context.theme : Theme::light();
  // Widgets report their named regions while drawing; what the last frame showed is what a
  // lookup between frames should find.
  regions::current().begin_frame();
  const BusyScope busy(root);
  if (!root.covers_window()) {
    canvas.fill_rect(Rect::from_xywh(0, 0, context.window_size.width, context.window_size.height),
                     theme.window_background);
  }
  root.draw(canvas);
  root.draw_overlay(canvas);
}

namespace {
thread_local int busy_depth = 0;
}  // namespace

BusyScope::BusyScope(Widget& root) : root_(root) {
  if (busy_depth++ == 0) root_.busy_started();
}

BusyScope::~BusyScope() {
  if (--busy_depth == 0) root_.busy_finished();
}

// With a depth of 2, busy_finished fires once here, and the destructor calls busy_started and
// restores 2, so scopes opened during the wait signal afresh; they must end before this one does.
WaitScope::WaitScope(Widget& root) : root_(root), lifted_(busy_depth) {
  busy_depth = 0;
  if (lifted_ > 0) root_.busy_finished();
}

WaitScope::~WaitScope() {
  if (lifted_ > 0) root_.busy_started();
  busy_depth = lifted_;
}

}  // namespace vask_ui::frame
