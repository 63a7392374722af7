#include "x11_selection.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace vask_ui::qt {
namespace {

using Clock = std::chrono::steady_clock;

// Nothing the window takes from the clipboard comes near this; a larger offer is not taken.
constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
// The event's kind, without the bit that marks events another client sent.
constexpr std::uint8_t kKindMask = 0x7f;

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

/// What the owner did with one request for the selection.
enum class Answer { Got, Refused, Late };

/// One connection to the display, with a hidden window that receives the selection.
class Session {
 public:
  Session(const std::string& display, Clock::time_point deadline) : deadline_(deadline) {
    int screen_number = 0;
    connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number);
    if (xcb_connection_has_error(connection_) != 0) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i)
      xcb_screen_next(&screens);
    if (screens.rem == 0) return;
    window_ = xcb_generate_id(connection_);
    // Property changes announce each piece of a selection sent in increments.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    clipboard_ = atom("CLIPBOARD");
    property_ = atom("VASK_CLIPBOARD_READ");
    incr_ = atom("INCR");
  }
  ~Session() { xcb_disconnect(connection_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const {
    return xcb_connection_has_error(connection_) == 0 && window_ != 0 && clipboard_ != XCB_NONE &&
           property_ != XCB_NONE && incr_ != XCB_NONE;
  }

  xcb_atom_t atom(const std::string& name) {
    auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
  }

  bool has_owner() {
    Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
    return reply && reply->owner != XCB_NONE;
  }

  /// Asks the owner for the selection as `target`; `bytes` holds its answer when it gave one.
  Answer convert(xcb_atom_t target, std::string& bytes) {
    xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    while (Reply<xcb_generic_event_t> event = next_event()) {
      if ((event->response_type & kKindMask) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
      if (notify->requestor != window_ || notify->selection != clipboard_) continue;
      if (notify->property == XCB_NONE) return Answer::Refused;
      return read_property(bytes);
    }
    return Answer::Late;
  }

 private:
  /// The next event, or none once the deadline has passed or the connection broke.
  Reply<xcb_generic_event_t> next_event() {
    for (;;) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        return Reply<xcb_generic_event_t>(event);
      if (xcb_connection_has_error(connection_) != 0) return nullptr;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return nullptr;
      pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
      (void)::poll(&readable, 1, static_cast<int>(left.count()));
    }
  }

  /// Takes the property off the window (deleting it, which is also how a reader asks for the
  /// next increment).
  Reply<xcb_get_property_reply_t> take_property() {
    auto cookie = xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                   kMaxBytes / 4);
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(connection_, cookie, nullptr));
  }

  Answer read_property(std::string& bytes) {
    Reply<xcb_get_property_reply_t> reply = take_property();
    xcb_flush(connection_);
    if (!reply) return Answer::Late;
    if (reply->type == incr_) return read_increments(bytes);
    if (reply->bytes_after > 0) return Answer::Refused;
    append(bytes, *reply);
    return Answer::Got;
  }

  /// A large selection comes in pieces, each announced by a new value of the property and
  /// ended by an empty one.
  Answer read_increments(std::string& bytes) {
    bytes.clear();
    while (Reply<xcb_generic_event_t> event = next_event()) {
      if ((event->response_type & kKindMask) != XCB_PROPERTY_NOTIFY) continue;
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (change->atom != property_ || change->state != XCB_PROPERTY_NEW_VALUE) continue;
      Reply<xcb_get_property_reply_t> piece = take_property();
      xcb_flush(connection_);
      if (!piece) return Answer::Late;
      const int length = xcb_get_property_value_length(piece.get());
      if (length == 0) return Answer::Got;
      if (bytes.size() + static_cast<std::size_t>(length) > kMaxBytes) return Answer::Refused;
      append(bytes, *piece);
    }
    return Answer::Late;
  }

  static void append(std::string& bytes, xcb_get_property_reply_t& reply) {
    const auto* value = static_cast<const char*>(xcb_get_property_value(&reply));
    bytes.append(value, static_cast<std::size_t>(xcb_get_property_value_length(&reply)));
  }

  Clock::time_point deadline_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_NONE;
  xcb_atom_t property_ = XCB_NONE;
  xcb_atom_t incr_ = XCB_NONE;
};

struct Wanted {
  std::string mime_type;
  xcb_atom_t atom;
};

/// Leaves in `wanted` only the forms named in the owner's list of targets.
void keep_offered(std::vector<Wanted>& wanted, const std::string& targets) {
  std::vector<xcb_atom_t> offered(targets.size() / sizeof(xcb_atom_t));
  std::memcpy(offered.data(), targets.data(), offered.size() * sizeof(xcb_atom_t));
  std::erase_if(wanted, [&](const Wanted& w) {
    return std::find(offered.begin(), offered.end(), w.atom) == offered.end();
  });
}

}  // namespace

text_selection::ClipboardReading read_x11_clipboard(const std::string& display,
                                                    const std::vector<std::string>& mime_types,
                                                    Clock::time_point deadline) {
  using Status = text_selection::ClipboardReading::Status;
  Session session(display, deadline);
  // A display that cannot be reached hands nothing over, like an owner that never answers.
  if (!session.ok()) return {Status::NoAnswer, {}};
  if (!session.has_owner()) return {Status::NoSuchForm, {}};
  std::vector<Wanted> wanted;
  for (const std::string& type : mime_types)
    wanted.push_back({type, session.atom(type)});
  std::string targets;
  // An owner that cannot list its forms is asked for each one in turn.
  const Answer listed = session.convert(session.atom("TARGETS"), targets);
  if (listed == Answer::Late) return {Status::NoAnswer, {}};
  if (listed == Answer::Got) keep_offered(wanted, targets);
  for (const Wanted& w : wanted) {
    std::string bytes;
    const Answer answer = session.convert(w.atom, bytes);
    if (answer == Answer::Late) return {Status::NoAnswer, {}};
    if (answer == Answer::Got) return {Status::Read, {w.mime_type, std::move(bytes)}};
  }
  return {Status::NoSuchForm, {}};
}

}  // namespace vask_ui::qt
