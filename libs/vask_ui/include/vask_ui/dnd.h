#pragma once

#include <string>
#include <vector>

#include "vask_ui/clipboard.h"
#include "vask_ui/geometry.h"

/// Drags between this window and other applications.
namespace vask_ui::dnd {

/// Hands a drag that has left the window to the platform, as a drag other applications can take,
/// offering `parts`. A drop copies unless the user holds Shift, which moves. Returns true when
/// the platform takes the drag over: it starts once the current event has been handled, and
/// the window goes on receiving events (including drops of this very drag) until it ends.
/// False where there is no window and no desktop to drag to (off screen).
bool start_system_drag(std::vector<MimePart> parts);

/// Files another application drags over the window (or the window's own drag, carried out of it
/// and brought back).
struct ExternalDrag {
  /// Where the pointer is, in window units.
  Point position;
  /// What the drag offers as "text/uri-list".
  std::string uri_list;
  /// The user asks to move rather than copy (Shift held, or the source proposes a move).
  bool move = false;
  /// The drag started in this window and was carried out of it.
  bool from_this_window = false;
};

/// What a drop where the pointer is would do.
enum class DropAnswer { Refuse, Copy, Move };

}  // namespace vask_ui::dnd
