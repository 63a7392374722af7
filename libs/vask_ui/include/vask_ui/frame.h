#pragma once

#include "vask_ui/widget.h"

/// One frame of the loop, shared by the window, screenshot frames and tests.
namespace vask_ui::frame {

/// sync, then build_layout / compute / apply_layout over the whole window.
void sync_and_layout(Widget& root, const FrameContext& context);
/// Fills the background and draws the widget, then its overlay.
void draw(Widget& root, Canvas& canvas, const FrameContext& context);

/// Marks the UI thread as working for `root` while it lives: the host opens one around all it
/// does for the window (an event, a wake, a frame and showing it), so the root's
/// `busy_started` and `busy_finished` bracket that work. Scopes opened inside one another fold
/// into the outermost. UI thread only.
class BusyScope {
 public:
  explicit BusyScope(Widget& root);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Widget& root_;
};

/// Lifts the open busy scopes while it lives: for a nested event loop (a system drag), where
/// the UI thread mostly waits. Events handled inside open scopes of their own.
class WaitScope {
 public:
  explicit WaitScope(Widget& root);
  ~WaitScope();
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  Widget& root_;
  int lifted_;
};

}  // namespace vask_ui::frame
