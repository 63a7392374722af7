/*
 * Converts a JSON array of automation event objects into the window's input events.
 * parse_input_events hands each element to parse_one, which reads "type" and "modifiers" and then
 * dispatches to a pointer, wheel, key or text helper. Each helper returns a vector, because one
 * JSON event such as "click" or "key" expands into several window events. Every step returns
 * std::expected with a text error, and the first failure ends parsing with the element's index
 * prepended. No state is kept between calls.
 */
#include "automation_input.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace vask_ui::automation {
namespace {

using nlohmann::json;
using Error = std::string;

// Far outside any window, but small enough that a float keeps it exact enough for hit tests.
constexpr double kMaxCoordinate = 1e6;

// The names a JSON "key" may use for a named key; any other value must be a single code point.
// key_event scans this table linearly, and the entry count is fixed in the array type, so adding a
// name means raising 28 as well.
constexpr std::array<std::pair<std::string_view, Key>, 28> kKeyNames = {{
    {"enter", Key::Enter},    {"escape", Key::Escape},
    {"tab", Key::Tab},        {"backspace", Key::Backspace},
    {"delete", Key::Delete},  {"space", Key::Space},
    {"left", Key::Left},      {"right", Key::Right},
    {"up", Key::Up},          {"down", Key::Down},
    {"home", Key::Home},      {"end", Key::End},
    {"page_up", Key::PageUp}, {"page_down", Key::PageDown},
    {"insert", Key::Insert},  {"menu", Key::Menu},
    {"f1", Key::F1},          {"f2", Key::F2},
    {"f3", Key::F3},          {"f4", Key::F4},
    {"f5", Key::F5},          {"f6", Key::F6},
    {"f7", Key::F7},          {"f8", Key::F8},
    {"f9", Key::F9},          {"f10", Key::F10},
    {"f11", Key::F11},        {"f12", Key::F12},
}};

// A missing optional member yields 0, while a missing required one is an error. Any JSON number
// kind is read as a double and rejected when it is non-finite or its magnitude exceeds
// kMaxCoordinate, so 2e6 fails and -999999 passes. Wheel deltas go through the same check.
std::expected<float, Error> coordinate(const json& event, const char* name, bool required) {
  auto it = event.find(name);
  if (it == event.end()) {
    if (required) return std::unexpected(std::string("missing \"") + name + "\"");
    return 0.0f;
  }
  if (!it->is_number()) return std::unexpected(std::string("\"") + name + "\" must be a number");
  double value = it->get<double>();
  if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) {
    return std::unexpected(std::string("\"") + name + "\" is out of range");
  }
  return static_cast<float>(value);
}

// Both "x" and "y" are required, and an error in "x" is reported before "y" is looked at.
std::expected<Point, Error> position(const json& event) {
  auto x = coordinate(event, "x", true);
  if (!x) return std::unexpected(x.error());
  auto y = coordinate(event, "y", true);
  if (!y) return std::unexpected(y.error());
  return Point{*x, *y};
}

// An absent member means no modifiers are held. A non-string element becomes empty text and so
// reaches the unknown-modifier error, which shows the element's JSON form (for example `unknown
// modifier 5`). Repeating a name is harmless.
std::expected<Modifiers, Error> modifiers(const json& event) {
  Modifiers out;
  auto it = event.find("modifiers");
  if (it == event.end()) return out;
  if (!it->is_array()) return std::unexpected("\"modifiers\" must be an array of names");
  for (const json& name : *it) {
    std::string_view text = name.is_string() ? name.get_ref<const std::string&>() : "";
    if (text == "shift") {
      out.shift = true;
    } else if (text == "primary" || text == "ctrl" || text == "control") {
      out.primary = true;
    } else if (text == "alt") {
      out.alt = true;
    } else {
      return std::unexpected("unknown modifier " + name.dump());
    }
  }
  return out;
}

// Defaults to the primary button when absent. A non-string value becomes empty text and is
// reported through its JSON dump.
std::expected<PointerButton, Error> button(const json& event) {
  auto it = event.find("button");
  if (it == event.end()) return PointerButton::Primary;
  std::string_view name = it->is_string() ? it->get_ref<const std::string&>() : "";
  if (name == "primary") return PointerButton::Primary;
  if (name == "secondary") return PointerButton::Secondary;
  if (name == "middle") return PointerButton::Middle;
  return std::unexpected("unknown button " + it->dump());
}

// An absent optional member returns an empty string, so callers cannot tell absent from "";
// wheel_events relies on this to treat both as the default unit.
std::expected<std::string, Error> text_member(const json& event, const char* name, bool required) {
  auto it = event.find(name);
  if (it == event.end()) {
    if (required) return std::unexpected(std::string("missing \"") + name + "\"");
    return std::string();
  }
  if (!it->is_string()) return std::unexpected(std::string("\"") + name + "\" must be a text");
  return it->get<std::string>();
}

/// Whether `text` (valid UTF-8, as the JSON reader guarantees) is exactly one code point.
bool is_single_code_point(std::string_view text) {
  // An empty string is not one code point.
  if (text.empty()) return false;
  auto lead = static_cast<unsigned char>(text[0]);
  // The expected byte length comes from the lead byte: below 0x80 is one byte, 110xxxxx is two,
  // 1110xxxx is three and anything else is four. For "é" (C3 A9), 0xC3 >> 5 is 6, giving a length
  // of 2 that matches the size, so the result is true.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  return text.size() == length;
}

/// The key as the window reports a real one: a named key, or a printable character whose
/// letter is upper-case only with Shift and without the primary modifier.
template <typename KeyEvent>
std::expected<KeyEvent, Error> key_event(const json& event) {
  auto name = text_member(event, "key", true);
  if (!name) return std::unexpected(name.error());
  auto mods = modifiers(event);
  if (!mods) return std::unexpected(mods.error());
  KeyEvent out;
  out.modifiers = *mods;
  bool named = false;
  // The loop does not break, but the names are distinct, so at most one entry matches.
  for (const auto& [key_name, key] : kKeyNames) {
    if (*name == key_name) {
      out.key = key;
      named = true;
    }
  }
  if (named) {
    // Space alone among named keys is given text, so text handling sees a typed space.
    if (out.key == Key::Space) out.text = " ";
  } else if (is_single_code_point(*name)) {
    out.key = Key::Character;
    out.text = *name;
    // Only the first byte is changed. It is the whole character for ASCII, and the lead byte of a
    // multi-byte character never falls in 'a'..'z'. For example, "a" with shift becomes "A", but
    // with shift and primary it stays "a".
    char& c = out.text[0];
    if (c >= 'a' && c <= 'z' && out.modifiers.shift && !out.modifiers.primary)
      c = static_cast<char>(c - 'a' + 'A');
  } else {
    return std::unexpected("unknown key \"" + *name + "\"");
  }
  // An explicit "text" replaces the derived text, even when it is empty; the contains check keeps
  // the derived text when the member is absent.
  if (event.contains("text")) {
    auto text = text_member(event, "text", false);
    if (!text) return std::unexpected(text.error());
    out.text = *text;
  }
  return out;
}

// An absent "repeat" means not a repeat; any non-boolean value, including 0 or 1, is an error.
std::expected<bool, Error> repeat_flag(const json& event) {
  auto it = event.find("repeat");
  if (it == event.end()) return false;
  if (!it->is_boolean()) return std::unexpected("\"repeat\" must be true or false");
  return it->get<bool>();
}

/// How many clicks a "click" event makes (1 when it does not say).
std::expected<int, Error> click_count(const json& event) {
  auto it = event.find("count");
  if (it == event.end()) return 1;
  // Checking the range as a long long before get<int> keeps a huge value from being narrowed. A
  // float such as 2.0 fails because it is not an integer.
  if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 3) {
    return std::unexpected("\"count\" must be 1, 2 or 3");
  }
  return it->get<int>();
}

/// "pointer_move", "pointer_press", "pointer_release", and "click": a move onto the point
/// followed by a press and a release for each click.
std::expected<std::vector<Event>, Error> pointer_events(std::string_view type, const json& event,
                                                        const Modifiers& mods) {
  // The position is read before the type is checked, so presses and releases need "x" and "y" too.
  // The button is read only after the pointer_move case, so a bad "button" on a move is ignored.
  auto at = position(event);
  if (!at) return std::unexpected(at.error());
  if (type == "pointer_move") return std::vector<Event>{PointerMove{*at, mods}};
  auto which = button(event);
  if (!which) return std::unexpected(which.error());
  if (type == "pointer_press") return std::vector<Event>{PointerPress{*at, *which, mods}};
  if (type == "pointer_release") return std::vector<Event>{PointerRelease{*at, *which, mods}};
  auto count = click_count(event);
  if (!count) return std::unexpected(count.error());
  // With "count" 2 this yields five events: move, press, release, press, release.
  std::vector<Event> out{PointerMove{*at, mods}};
  for (int i = 0; i < *count; ++i) {
    out.emplace_back(PointerPress{*at, *which, mods});
    out.emplace_back(PointerRelease{*at, *which, mods});
  }
  return out;
}

/// "wheel": a turn by "dx" and "dy" in lines, or in pixels when "unit" says so.
std::expected<std::vector<Event>, Error> wheel_events(const json& event, const Modifiers& mods) {
  auto at = position(event);
  if (!at) return std::unexpected(at.error());
  Wheel wheel;
  wheel.position = *at;
  wheel.modifiers = mods;
  // "dx" and "dy" are optional and default to 0.
  auto dx = coordinate(event, "dx", false);
  if (!dx) return std::unexpected(dx.error());
  auto dy = coordinate(event, "dy", false);
  if (!dy) return std::unexpected(dy.error());
  wheel.dx = *dx;
  wheel.dy = *dy;
  auto unit = text_member(event, "unit", false);
  if (!unit) return std::unexpected(unit.error());
  // An absent or empty "unit", or "lines", leaves the unit as the Wheel was constructed.
  if (*unit == "pixels") {
    wheel.unit = WheelUnit::Pixels;
  } else if (!unit->empty() && *unit != "lines") {
    return std::unexpected("\"unit\" must be \"lines\" or \"pixels\"");
  }
  return std::vector<Event>{wheel};
}

/// "key_press", and "key": a press and its release.
std::expected<std::vector<Event>, Error> key_press_events(std::string_view type,
                                                          const json& event) {
  auto press = key_event<KeyPress>(event);
  if (!press) return std::unexpected(press.error());
  auto repeat = repeat_flag(event);
  if (!repeat) return std::unexpected(repeat.error());
  press->repeat = *repeat;
  if (type == "key_press") return std::vector<Event>{*press};
  // For "key", the release carries the same key, text and modifiers as the press, but no repeat
  // flag.
  return std::vector<Event>{*press, KeyRelease{press->key, press->text, press->modifiers}};
}

/// Where the caret stands in a pre-edit text (0 when the event does not say).
std::expected<int, Error> preedit_cursor(const json& event, const std::string& text) {
  // The cursor is a byte offset that may equal the text size. With text "ab", cursor 2 is accepted
  // and 3 is refused.
  auto it = event.find("cursor");
  if (it == event.end()) return 0;
  if (!it->is_number_integer() || it->get<long long>() < 0 ||
      it->get<long long>() > static_cast<long long>(text.size())) {
    return std::unexpected("\"cursor\" must be a position inside the text");
  }
  return it->get<int>();
}

/// "text" (committed by an input method or typed) and "preedit" (still being composed).
std::expected<std::vector<Event>, Error> text_events(std::string_view type, const json& event) {
  // "text" is required only for a "text" event; a "preedit" without it carries empty text.
  auto text = text_member(event, "text", type == "text");
  if (!text) return std::unexpected(text.error());
  if (type == "text") return std::vector<Event>{TextCommit{*text}};
  auto cursor = preedit_cursor(event, *text);
  if (!cursor) return std::unexpected(cursor.error());
  return std::vector<Event>{Preedit{*text, *cursor}};
}

std::expected<std::vector<Event>, Error> parse_one(const json& event) {
  if (!event.is_object()) return std::unexpected("an event is a JSON object");
  auto type = text_member(event, "type", true);
  if (!type) return std::unexpected(type.error());
  // Modifiers are validated for every type, so a bad "modifiers" member fails even
  // "pointer_leave". Key events parse it again inside key_event.
  auto mods = modifiers(event);
  if (!mods) return std::unexpected(mods.error());

  if (*type == "pointer_move" || *type == "pointer_press" || *type == "pointer_release" ||
      *type == "click") {
    return pointer_events(*type, event, *mods);
  }
  if (*type == "pointer_leave") return std::vector<Event>{PointerLeave{}};
  if (*type == "wheel") return wheel_events(event, *mods);
  if (*type == "key_press" || *type == "key") return key_press_events(*type, event);
  if (*type == "key_release") {
    auto release = key_event<KeyRelease>(event);
    if (!release) return std::unexpected(release.error());
    return std::vector<Event>{*release};
  }
  if (*type == "text" || *type == "preedit") return text_events(*type, event);
  return std::unexpected("unknown event type \"" + *type + "\"");
}

}  // namespace

// The result holds one inner vector per JSON element, so the caller can report an outcome per
// element. Error indices are zero-based.
std::expected<std::vector<std::vector<Event>>, std::string> parse_input_events(const json& events) {
  if (!events.is_array()) return std::unexpected("\"events\" must be an array");
  std::vector<std::vector<Event>> out;
  out.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    auto one = parse_one(events[i]);
    if (!one) return std::unexpected("event " + std::to_string(i) + ": " + one.error());
    out.push_back(std::move(*one));
  }
  return out;
}

}  // namespace vask_ui::automation
