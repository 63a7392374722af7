/*
 * Answers automation requests, each one JSON line, against a Host's window and produces a one-line
 * JSON reply. Protocol::handle bounds the nesting depth, parses the line, keeps its "id" and
 * dispatches on "request" to handlers that work on the host's settled root widget. Each handler
 * returns a Body, which holds either the reply's extra members or a RequestError code and message;
 * handle then adds "ok" and the id. "action" and "invoke" each take a fresh handle from
 * next_handle_ and echo it, so that "complete" can later collect the result. The file also
 * converts control resources into action resources and maps action requests back to control
 * invocations.
 */
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "automation_input.h"
#include "vask_actions/action_address.h"
#include "vask_actions/input.h"
#include "vask_actions/json.h"
#include "vask_ui/automation.h"
#include "vask_ui/enum_table.h"

namespace vask_ui::automation {
namespace {

using nlohmann::json;
namespace va = vask_actions;

// code becomes the reply's error.code and message its error.message.
struct RequestError {
  std::string code;
  std::string message;
};
/// The members a reply adds besides "ok" and "id".
using Body = std::expected<json, RequestError>;

// Builds the error for a badly formed request member, always with the code "invalid_argument".
RequestError invalid(std::string message) {
  return {"invalid_argument", std::move(message)};
}

struct RoleName {
  AccessRole role;
  std::string_view name;
};

// The names automation clients read, one per role in the order of the enumeration.
constexpr std::array kRoleNames{
    RoleName{AccessRole::Window, "window"},
    RoleName{AccessRole::Group, "group"},
    RoleName{AccessRole::Pane, "pane"},
    RoleName{AccessRole::List, "list"},
    RoleName{AccessRole::ListItem, "list_item"},
    RoleName{AccessRole::Table, "table"},
    RoleName{AccessRole::Row, "row"},
    RoleName{AccessRole::Cell, "cell"},
    RoleName{AccessRole::Tree, "tree"},
    RoleName{AccessRole::TreeItem, "tree_item"},
    RoleName{AccessRole::Button, "button"},
    RoleName{AccessRole::ToggleButton, "toggle_button"},
    RoleName{AccessRole::TextInput, "text_input"},
    RoleName{AccessRole::StaticText, "static_text"},
    RoleName{AccessRole::Image, "image"},
    RoleName{AccessRole::Menu, "menu"},
    RoleName{AccessRole::MenuItem, "menu_item"},
    RoleName{AccessRole::Dialog, "dialog"},
    RoleName{AccessRole::Alert, "alert"},
    RoleName{AccessRole::Status, "status"},
    RoleName{AccessRole::ProgressIndicator, "progress_indicator"},
    RoleName{AccessRole::Toolbar, "toolbar"},
    RoleName{AccessRole::Navigation, "navigation"},
    RoleName{AccessRole::Link, "link"},
    RoleName{AccessRole::Heading, "heading"},
    RoleName{AccessRole::ScrollBar, "scroll_bar"},
    RoleName{AccessRole::Separator, "separator"},
    RoleName{AccessRole::RadioButton, "radio_button"},
    RoleName{AccessRole::ComboBox, "combo_box"},
};
// Checked at compile time: each entry's role equals its index, which lets role_name index the
// table directly. A new role must be inserted in enumeration order.
static_assert(indexed_by_enumeration<AccessRole::ComboBox>(kRoleNames, &RoleName::role));

std::string_view role_name(AccessRole role) {
  const auto index = static_cast<std::size_t>(role);
  // A role outside the table is reported as "group".
  return index < kRoleNames.size() ? kRoleNames[index].name : "group";
}

json rect_json(const Rect& r) {
  return json::array({r.x0, r.y0, r.x1, r.y1});
}

// Recurses once per child, so the reply mirrors the depth of the accessibility tree.
json access_json(const AccessNode& node) {
  json out = {{"role", role_name(node.role)},
              {"name", node.name},
              {"description", node.description},
              {"value", node.value},
              {"bounds", rect_json(node.bounds)}};
  // Only the states that are set, so a reader compares short lists.
  auto states = json::array();
  const AccessStates& s = node.states;
  for (const auto& [on, name] :
       {std::pair{s.focused, "focused"}, std::pair{s.selected, "selected"},
        std::pair{s.current, "current"}, std::pair{s.error, "error"},
        std::pair{s.disabled, "disabled"}, std::pair{s.checked, "checked"},
        std::pair{s.expanded, "expanded"}, std::pair{s.has_popup, "has_popup"}}) {
    if (on) states.push_back(name);
  }
  out["states"] = std::move(states);
  // position_in_set and set_size appear only when set_size is positive.
  if (node.set_size > 0) {
    out["position_in_set"] = node.position_in_set;
    out["set_size"] = node.set_size;
  }
  if (node.default_action) out["default_action"] = *node.default_action;
  if (node.context_menu_action) out["context_menu_action"] = *node.context_menu_action;
  if (node.requests_focus) out["requests_focus"] = true;
  auto children = json::array();
  for (const AccessNode& child : node.children)
    children.push_back(access_json(child));
  out["children"] = std::move(children);
  // A long list lists the rows on screen; the count says how many there are in all.
  if (node.rows) out["row_count"] = node.rows->count;
  return out;
}

// A missing resource is written as JSON null rather than being left out.
json resource_or_null(const std::optional<va::Resource>& resource) {
  return resource ? json(*resource) : json(nullptr);
}

// Unlike the input parser's helper, this one always wraps its errors as invalid_argument.
std::expected<std::string, RequestError> text_member(const json& request, const char* name) {
  auto it = request.find(name);
  if (it == request.end()) return std::unexpected(invalid(std::string("missing \"") + name + "\""));
  if (!it->is_string()) {
    return std::unexpected(invalid(std::string("\"") + name + "\" must be a text"));
  }
  return it->get<std::string>();
}

// Accepts a string or an integer. An integer is turned into its decimal text (1 becomes "1") and
// goes through the same parser as strings. Any other JSON type, or text the parser refuses, gives
// the error.
std::expected<va::OperationKind, RequestError> kind_member(const json& request) {
  auto it = request.find("kind");
  if (it == request.end()) return std::unexpected(invalid("missing \"kind\""));
  std::optional<va::OperationKind> kind;
  if (it->is_string()) {
    kind = va::parse_operation_kind(it->get_ref<const std::string&>());
  } else if (it->is_number_integer()) {
    kind = va::parse_operation_kind(it->dump());
  }
  if (!kind) {
    return std::unexpected(
        invalid("\"kind\" must be \"inspect\", \"effect\", \"navigate\" or 0-2"));
  }
  return *kind;
}

std::expected<va::ActionArgs, RequestError> args_member(const json& request) {
  auto it = request.find("args");
  if (it == request.end()) return va::ActionArgs{};
  // The arguments are serialized again with dump_lossy and parsed by ActionArgs::from_json; that
  // parser's error text becomes the invalid_argument message.
  auto args = va::ActionArgs::from_json(va::dump_lossy(*it));
  if (!args) return std::unexpected(invalid(args.error()));
  return std::move(*args);
}

Body outcome_body(const va::ActionOutcome& outcome, va::RequestHandle handle) {
  json out = outcome;
  out["handle"] = handle.value;
  return out;
}

// Parsing without exceptions means malformed observation text yields a discarded value, which
// fails the object check and gets the same error.
Body snapshot(Host& host) {
  std::string text = host.settled_root().observation_json();
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) {
    return std::unexpected(
        RequestError{"observation_failed", "the window's observation is not a JSON object"});
  }
  return json{{"snapshot", std::move(value)}};
}

Body resources(Host& host) {
  const Widget& root = host.settled_root();
  auto controls = json::array();
  for (const ControlResource& control : root.resources())
    controls.push_back(to_action_resource(control));
  return json{{"resource", resource_or_null(root.action_resources())},
              {"controls", std::move(controls)}};
}

Body lookup(const json& request, Host& host) {
  auto id = text_member(request, "resource");
  if (!id) return std::unexpected(id.error());
  return json{{"resource", resource_or_null(host.settled_root().lookup_action_resource(*id))}};
}

json search_item_json(const search::SearchItem& item) {
  return json{{"id", item.id},
              {"title", item.title},
              {"subtitle", item.subtitle},
              {"icon", item.icon},
              {"category", item.category},
              {"address", item.action.address},
              {"action", item.action.action},
              {"payload", item.action.payload}};
}

Body search_request(const json& request, Host& host) {
  auto query = text_member(request, "query");
  if (!query) return std::unexpected(query.error());
  std::string cursor;
  // A missing or null cursor leaves the cursor empty when it is passed to search_page.
  if (request.contains("cursor") && !request["cursor"].is_null()) {
    auto text = text_member(request, "cursor");
    if (!text) return std::unexpected(text.error());
    cursor = std::move(*text);
  }
  auto page = host.settled_root().search_page(*query, cursor);
  if (!page) return std::unexpected(RequestError{"search_failed", page.error()});
  json items = json::array();
  for (const auto& item : page->items)
    items.push_back(search_item_json(item));
  return json{{"items", std::move(items)},
              {"next_cursor", page->next_cursor ? json(*page->next_cursor) : json(nullptr)},
              {"total", page->total}};
}

Body complete(const json& request, Host& host) {
  auto it = request.find("handle");
  // Only a non-zero unsigned integer passes, so negative, float or string handles are refused. A
  // null completion means nothing was taken for that handle.
  if (it == request.end() || !it->is_number_unsigned() || it->get<std::uint64_t>() == 0) {
    return std::unexpected(invalid("\"handle\" must be a request handle (a positive integer)"));
  }
  auto completion =
      host.settled_root().take_action_completion(va::RequestHandle{it->get<std::uint64_t>()});
  return json{{"completion", completion ? json(*completion) : json(nullptr)}};
}

Body input(const json& request, Host& host) {
  auto it = request.find("events");
  if (it == request.end()) return std::unexpected(invalid("missing \"events\""));
  auto events = parse_input_events(*it);
  if (!events) return std::unexpected(invalid(events.error()));
  // Hit tests use the rectangles of the latest layout.
  host.settled_root();
  auto handled = json::array();
  for (const auto& sequence : *events) {
    bool any = false;
    for (const Event& event : sequence)
      any = host.deliver_input(event) == EventResult::Handled || any;
    handled.push_back(any);
  }
  return json{{"handled", std::move(handled)}};
}

Body action(const json& request, Host& host, va::RequestHandle handle) {
  auto id = text_member(request, "action");
  if (!id) return std::unexpected(id.error());
  if (id->empty()) return std::unexpected(invalid("\"action\" must not be empty"));
  auto kind = kind_member(request);
  if (!kind) return std::unexpected(kind.error());
  auto args = args_member(request);
  if (!args) return std::unexpected(args.error());
  // Without either member the payload is the JSON text "null". "payload_text" is passed exactly as
  // given, while "payload" is serialized JSON; giving both is refused.
  std::string payload = "null";
  if (request.contains("payload_text")) {
    if (request.contains("payload")) {
      return std::unexpected(invalid("give \"payload\" or \"payload_text\", not both"));
    }
    auto text = text_member(request, "payload_text");
    if (!text) return std::unexpected(text.error());
    payload = std::move(*text);
  } else if (auto it = request.find("payload"); it != request.end()) {
    payload = va::dump_lossy(*it);
  }
  va::ActionRequest call{std::move(*id), *kind, std::move(payload), std::move(*args), handle};
  return outcome_body(host.settled_root().perform_action(call), handle);
}

/// The resource an address names, wherever the "resources" request lists it: lookup builds one
/// resource, what only the listing shows is found there, and the controls come last.
std::optional<va::Resource> find_resource(const Widget& root, const std::string& id) {
  // The first match wins: lookup is tried first, then the root's listing, then each control
  // converted in turn.
  if (auto found = root.lookup_action_resource(id)) return found;
  if (auto listing = root.action_resources()) {
    if (const va::Resource* inside = listing->find(id)) return *inside;
  }
  for (const ControlResource& control : root.resources()) {
    va::Resource resource = automation::to_action_resource(control);
    if (resource.id == id) return resource;
  }
  return std::nullopt;
}

Body invoke(const json& request, Host& host, va::RequestHandle handle) {
  auto text = text_member(request, "address");
  if (!text) return std::unexpected(text.error());
  // The decoded address supplies resource_id and action_name.
  auto address = va::ActionAddress::decode(*text);
  if (!address) return std::unexpected(invalid(address.error()));
  auto kind = kind_member(request);
  if (!kind) return std::unexpected(kind.error());
  auto args = args_member(request);
  if (!args) return std::unexpected(args.error());

  Widget& root = host.settled_root();
  std::optional<va::Resource> found = find_resource(root, address->resource_id);
  // An unknown resource or action fails the request with ok false.
  if (!found) {
    return std::unexpected(RequestError{"no_such_resource",
                                        "no resource has the id \"" + address->resource_id + "\""});
  }
  const va::ActionSpec* spec = found->find_action(address->action_name);
  if (spec == nullptr) {
    return std::unexpected(RequestError{
        "no_such_action",
        "resource \"" + found->id + "\" has no action \"" + address->action_name + "\""});
  }
  // Refusals here happen before the window sees anything, like the dispatcher's own checks.
  if (auto allowed = va::enforce_operation_type(*spec, *kind); !allowed) {
    // These refusals, unlike the ones above, come back as a normal outcome with ok true and the
    // handle, the same shape as a failure from perform_action.
    return outcome_body(va::ActionFailed{allowed.error(), ""}, handle);
  }
  auto payload = va::derive_input(*spec, *args);
  if (!payload) return outcome_body(va::ActionFailed{payload.error(), ""}, handle);
  // The target comes from the spec and the payload text is derived from the arguments, which is
  // why the args are moved only after derive_input has used them.
  va::ActionRequest call{spec->target(), *kind, payload->text(), std::move(*args), handle};
  return outcome_body(root.perform_action(call), handle);
}

/// How deeply brackets nest, outside strings. The JSON reader and writer recurse per level, so
/// a request of a million "[" must be refused before it is read.
std::size_t nesting_depth(std::string_view text) {
  // Brackets inside strings are skipped, with backslash escapes honoured, so `{"a":[1,"[["]}` has
  // depth 2. A closer at depth 0 is ignored rather than going negative.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

constexpr std::size_t kMaxNesting = 64;

}  // namespace

std::string Protocol::handle(std::string_view line, Host& host) {
  json id;
  // Starts as an error so that a path leaving it unassigned still produces a reply.
  Body body = std::unexpected(RequestError{"internal_error", "request not answered"});
  try {
    json request;
    // The depth is checked on the raw text before parsing, so a deeply nested line never reaches
    // the recursive reader.
    if (nesting_depth(line) > kMaxNesting) {
      body = std::unexpected(
          RequestError{"invalid_request",
                       "a request may nest at most " + std::to_string(kMaxNesting) + " levels"});
    } else if (request = json::parse(line); !request.is_object()) {
      body = std::unexpected(RequestError{"invalid_request", "a request is a JSON object"});
    } else {
      // The id may be any JSON type and is kept before dispatch, so later errors still echo it.
      if (auto it = request.find("id"); it != request.end()) id = *it;
      auto kind = text_member(request, "request");
      if (!kind) {
        body = std::unexpected(RequestError{"invalid_request", kind.error().message});
      } else if (*kind == "ping") {
        body = json{{"protocol", kProtocolVersion}};
      } else if (*kind == "snapshot") {
        body = snapshot(host);
      } else if (*kind == "accessibility") {
        body = json{{"tree", access_json(host.settled_root().accessibility())}};
      } else if (*kind == "resources") {
        body = resources(host);
      } else if (*kind == "lookup") {
        body = lookup(request, host);
      } else if (*kind == "action") {
        // A handle is used up even when the request then fails validation.
        body = action(request, host, va::RequestHandle{next_handle_++});
      } else if (*kind == "invoke") {
        body = invoke(request, host, va::RequestHandle{next_handle_++});
      } else if (*kind == "complete") {
        body = complete(request, host);
      } else if (*kind == "input") {
        body = input(request, host);
      } else if (*kind == "search") {
        body = search_request(request, host);
      } else {
        body =
            std::unexpected(RequestError{"unknown_request", "unknown request \"" + *kind + "\""});
      }
    }
  } catch (const json::parse_error& e) {
    // parse_error is caught first because it derives from std::exception.
    body = std::unexpected(RequestError{"malformed_json", e.what()});
  } catch (const std::exception& e) {
    // A widget that fails to describe itself costs this request, not the window.
    body = std::unexpected(RequestError{"internal_error", e.what()});
  }

  json reply;
  if (body) {
    reply = std::move(*body);
    reply["ok"] = true;
  } else {
    reply = {{"ok", false},
             {"error", {{"code", body.error().code}, {"message", body.error().message}}}};
  }
  // A missing or null id leaves "id" out of the reply.
  if (!id.is_null()) reply["id"] = std::move(id);
  return va::dump_lossy(reply);
}

// Builds a reply without a request, for refusals made before a line is handled.
std::string Protocol::error_reply(std::string_view code, std::string_view message) {
  json reply = {{"ok", false}, {"error", {{"code", code}, {"message", message}}}};
  return va::dump_lossy(reply);
}

}  // namespace vask_ui::automation

namespace vask_ui {

std::optional<ControlInvocation> control_invocation_of(const vask_actions::ActionRequest& request) {
  std::string action;
  // Only these two action ids map to a control invocation; every other action yields nullopt.
  if (request.action_id == "vask.ui.control.invoke") {
    action = "invoke";
  } else if (request.action_id == "vask.ui.segmented.select") {
    action = "select";
  } else {
    return std::nullopt;
  }
  // The payload must parse as a non-empty JSON string naming the control; malformed JSON is
  // discarded and refused. An integer "index" argument is passed on when present.
  auto payload = nlohmann::json::parse(request.payload, nullptr, /*allow_exceptions=*/false);
  if (!payload.is_string() || payload.get_ref<const std::string&>().empty()) return std::nullopt;
  ControlInvocation invocation{payload.get<std::string>(), std::move(action), std::nullopt};
  if (auto index = request.args.integer("index")) invocation.integer_argument = *index;
  return invocation;
}

}  // namespace vask_ui

namespace vask_ui::automation {

vask_actions::Resource to_action_resource(const ControlResource& control) {
  // Each control becomes a resource with the id "vask.control:" plus control_id. Every action is
  // an effect whose payload is the control id as a string, which is the form control_invocation_of
  // reads back.
  va::Resource out("vask.control:" + control.control_id, control.kind, control.label);
  for (const ControlResource::Action& action : control.actions) {
    va::ActionSpec spec(action.name, action.title.empty() ? control.label : action.title,
                        va::OperationKind::Effect, action.target,
                        va::Payload::string(control.control_id));
    if (!action.integer_argument.empty()) spec.with_integer_argument(action.integer_argument);
    // A disabled control marks each of its actions unavailable instead of leaving them out.
    if (!control.enabled) {
      spec.with_availability(
          va::Availability::unavailable("control_disabled", "This control is disabled"));
    }
    out.with_action(std::move(spec));
  }
  return out;
}

}  // namespace vask_ui::automation
