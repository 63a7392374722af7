// An application that takes the X11 clipboard and never hands it over: it ignores every
// request for the selection, as a hung program would. It prints "ready" once it holds the
// clipboard and keeps it until it is ended.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "silent-clipboard: no display\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  const char* name = "CLIPBOARD";
  xcb_intern_atom_reply_t* clipboard = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  if (clipboard == nullptr) return 1;
  xcb_set_selection_owner(connection, window, clipboard->atom, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, clipboard->atom), nullptr);
  if (owner == nullptr || owner->owner != window) {
    std::fprintf(stderr, "silent-clipboard: the clipboard was not taken\n");
    return 1;
  }
  std::free(owner);
  std::free(clipboard);
  std::printf("ready\n");
  std::fflush(stdout);
  // Requests for the clipboard arrive here and go unanswered.
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
    std::free(event);
  xcb_disconnect(connection);
  return 0;
}
