/*
 * Turns the words of a files-ctl command line into one JSON request line for the automation
 * socket, and turns the window's reply into an exit status. parse_command_line reads the leading
 * "--" options, falls back to the socket named by the environment, then either passes a "raw" line
 * through as given or looks the first word up in kCommands, whose builder returns a request object
 * that dump writes on one line. Each Command also says whether the reply's outcome counts;
 * parse_command_line stores that in the Invocation, and exit_status_for reads it back against the
 * reply. Errors travel as std::expected strings, and --help comes back as an error that holds the
 * usage text.
 */
#include "command_line.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace files_ctl {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

// Lets any builder return an error string, because std::unexpected<std::string> converts to
// std::expected<json, std::string> and to std::expected<void, std::string> alike.
std::unexpected<std::string> fail(std::string message) {
  return std::unexpected(std::move(message));
}

// Only a whole base-10 integer passes: "12" gives 12, while "12x", "", " 3" and "+3" give nullopt,
// since from_chars takes no leading space or plus and every byte must be consumed. A value beyond
// long long also fails through its error code.
std::optional<long long> parse_integer(std::string_view text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_number(const std::string& text) {
  // JSON's number grammar, so "1e3" works and "0x10" or "nan" does not.
  json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

/// "--arg NAME=TEXT" and "--int NAME=N" after the positional words of action and invoke.
std::expected<json, std::string> read_arguments(const Args& words, std::size_t from) {
  // Words are taken in pairs, a flag and then NAME=VALUE, and only the first '=' splits: "--int
  // depth=3 --arg name=a=b" gives {"depth":3,"name":"a=b"}. A repeated NAME keeps its last value;
  // any other flag, or a flag left without a value, ends with an error.
  json args = json::object();
  for (std::size_t i = from; i < words.size(); i += 2) {
    if ((words[i] != "--arg" && words[i] != "--int") || i + 1 >= words.size()) {
      return fail("expected --arg NAME=TEXT or --int NAME=N, got \"" + words[i] + "\"");
    }
    const std::string& pair = words[i + 1];
    auto eq = pair.find('=');
    // An empty value ("x=") is accepted; an empty name ("=x") is not.
    if (eq == std::string::npos || eq == 0) return fail("\"" + pair + "\" is not NAME=VALUE");
    std::string name = pair.substr(0, eq);
    std::string value = pair.substr(eq + 1);
    if (words[i] == "--arg") {
      args[name] = value;
    } else if (auto number = parse_integer(value)) {
      args[name] = *number;
    } else {
      return fail("\"" + value + "\" is not an integer");
    }
  }
  return args;
}

// The kind stays a JSON string for a name and becomes a number for 0 to 2, so the request carries
// whichever form was typed; "3" or "-1" is refused.
std::expected<json, std::string> read_kind(const std::string& word) {
  if (word == "inspect" || word == "effect" || word == "navigate") return word;
  if (auto number = parse_integer(word); number && *number >= 0 && *number <= 2) return *number;
  return fail("\"" + word + "\" is not an operation kind (inspect, effect, navigate or 0-2)");
}

std::string dump(const json& value) {
  // Writes one line with no indentation; the replace handler puts U+FFFD in place of invalid UTF-8
  // from the shell instead of throwing.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

/// "search QUERY [--cursor CURSOR]": one page of the window's search results.
std::expected<json, std::string> search_request(const Args& words) {
  // Exactly two words, or four with --cursor third; "search q --cursor" (three words) is refused.
  if (words.size() != 2 && !(words.size() == 4 && words[2] == "--cursor")) {
    return fail("\"search\" needs a query and, for a later page, --cursor CURSOR");
  }
  json request = {{"request", "search"}, {"query", words[1]}};
  if (words.size() == 4) request["cursor"] = words[3];
  return request;
}

/// Refuses a command given fewer or more words after its name than it takes.
std::expected<void, std::string> expect_arguments(const Args& words, std::size_t at_least,
                                                  std::size_t at_most) {
  // words holds at least the command word when this runs, so size() - 1 cannot wrap around.
  if (words.size() - 1 < at_least || words.size() - 1 > at_most) {
    return fail("wrong number of arguments for \"" + words[0] + "\"");
  }
  return {};
}

/// "ping", "snapshot", "accessibility", "resources": the command word alone.
std::expected<json, std::string> bare_request(const Args& words) {
  // Shared by four commands: the request name is the command word itself.
  if (auto ok = expect_arguments(words, 0, 0); !ok) return std::unexpected(ok.error());
  return json{{"request", words[0]}};
}

/// "lookup RESOURCE-ID".
std::expected<json, std::string> lookup_request(const Args& words) {
  if (auto ok = expect_arguments(words, 1, 1); !ok) return std::unexpected(ok.error());
  return json{{"request", words[0]}, {"resource", words[1]}};
}

/// "complete HANDLE": the outcome of an action the window finished later.
std::expected<json, std::string> complete_request(const Args& words) {
  if (auto ok = expect_arguments(words, 1, 1); !ok) return std::unexpected(ok.error());
  // Handles must be positive, so "0" and "-2" are refused.
  auto handle = parse_integer(words[1]);
  if (!handle || *handle <= 0) return fail("\"" + words[1] + "\" is not a request handle");
  return json{{"request", words[0]}, {"handle", *handle}};
}

/// An action's payload after its kind: JSON, or "--payload-text TEXT". Gives back where the
/// arguments start.
std::expected<std::size_t, std::string> read_payload(const Args& words, std::size_t at,
                                                     json& request) {
  // A word not starting with "--" must be JSON, so a text payload has to be quoted JSON such as
  // '"hi"'. When neither form is present, `at` comes back unchanged and read_arguments judges that
  // word instead; a "--payload-text" with no value after it ends up there and is reported as a bad
  // argument.
  if (at < words.size() && !words[at].starts_with("--")) {
    json payload = json::parse(words[at], nullptr, /*allow_exceptions=*/false);
    if (payload.is_discarded()) {
      return fail("the payload \"" + words[at] + "\" is not JSON (use --payload-text)");
    }
    request["payload"] = std::move(payload);
    return at + 1;
  }
  if (at + 1 < words.size() && words[at] == "--payload-text") {
    request["payload_text"] = words[at + 1];
    return at + 2;
  }
  return at;
}

/// "action ACTION-ID KIND [PAYLOAD] [ARGS]" and "invoke ADDRESS KIND [ARGS]".
std::expected<json, std::string> operation_request(const Args& words) {
  const std::string& command = words[0];
  // Checked before anything else reads words[1] and words[2].
  if (words.size() < 3) return fail("\"" + command + "\" needs a target and an operation kind");
  auto kind = read_kind(words[2]);
  if (!kind) return std::unexpected(kind.error());
  const bool is_action = command == "action";
  json request = {{"request", command}};
  request[is_action ? "action" : "address"] = words[1];
  request["kind"] = *kind;
  std::size_t next = 3;
  // Only "action" reads a payload; "invoke" goes straight from the kind to its arguments at word
  // 3.
  if (is_action) {
    auto after_payload = read_payload(words, next, request);
    if (!after_payload) return std::unexpected(after_payload.error());
    next = *after_payload;
  }
  auto args = read_arguments(words, next);
  if (!args) return std::unexpected(args.error());
  // The "args" key is left out entirely when no argument was given.
  if (!args->empty()) request["args"] = std::move(*args);
  return request;
}

/// "input EVENT-JSON...": each word an event, or an array of them.
std::expected<json, std::string> input_request(const Args& words) {
  // One to a thousand event words. An array is flattened one level, so '[{"a":1},{"b":2}]'
  // '{"c":3}' gives three events in that order.
  if (auto ok = expect_arguments(words, 1, 1000); !ok) return std::unexpected(ok.error());
  json events = json::array();
  for (std::size_t i = 1; i < words.size(); ++i) {
    json event = json::parse(words[i], nullptr, /*allow_exceptions=*/false);
    if (event.is_discarded()) return fail("the event \"" + words[i] + "\" is not JSON");
    if (event.is_array()) {
      for (auto& one : event)
        events.push_back(std::move(one));
    } else {
      events.push_back(std::move(event));
    }
  }
  return json{{"request", "input"}, {"events", std::move(events)}};
}

/// The input request that carries one synthetic event.
json one_event_request(json event) {
  return json{{"request", "input"}, {"events", json::array({std::move(event)})}};
}

/// "--button NAME" and "--count N" after a click's position.
std::expected<void, std::string> read_click_options(const Args& words, json& event) {
  // Options start after "click X Y" and come in pairs; a repeated option overwrites the earlier
  // one, and the button name is passed on unchecked.
  for (std::size_t i = 3; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) return fail("\"" + words[i] + "\" needs a value");
    if (words[i] == "--button") {
      event["button"] = words[i + 1];
    } else if (words[i] == "--count") {
      auto count = parse_integer(words[i + 1]);
      if (!count) return fail("\"" + words[i + 1] + "\" is not a count");
      event["count"] = *count;
    } else {
      return fail("unknown click option \"" + words[i] + "\"");
    }
  }
  return {};
}

/// "click X Y [--button NAME] [--count N]".
std::expected<json, std::string> click_request(const Args& words) {
  if (words.size() < 3) return fail("\"click\" needs X and Y");
  // X and Y follow JSON's number grammar, so "10.5" and "1e2" both work and are stored as doubles.
  auto x = parse_number(words[1]);
  auto y = parse_number(words[2]);
  if (!x || !y) return fail("\"click\" needs numbers for X and Y");
  json event = {{"type", "click"}, {"x", *x}, {"y", *y}};
  if (auto ok = read_click_options(words, event); !ok) return std::unexpected(ok.error());
  return one_event_request(std::move(event));
}

/// "key KEY [MODIFIER...]".
std::expected<json, std::string> key_request(const Args& words) {
  if (words.size() < 2) return fail("\"key\" needs a key name");
  // "modifiers" is always present, even when empty; "key c primary" gives ["primary"].
  json event = {{"type", "key"}, {"key", words[1]}, {"modifiers", json::array()}};
  for (std::size_t i = 2; i < words.size(); ++i)
    event["modifiers"].push_back(words[i]);
  return one_event_request(std::move(event));
}

/// "type TEXT".
std::expected<json, std::string> type_request(const Args& words) {
  if (auto ok = expect_arguments(words, 1, 1); !ok) return std::unexpected(ok.error());
  return one_event_request({{"type", "text"}, {"text", words[1]}});
}

struct Command {
  std::string_view word;
  std::expected<json, std::string> (*request)(const Args& words);
  /// Whether the reply's outcome decides the exit status (an action that failed exits 3).
  bool judges_outcome;
};

// Searched in order by build_request; only complete, action and invoke let the reply's outcome
// decide the exit status.
constexpr Command kCommands[] = {
    Command{"ping", bare_request, false},          Command{"snapshot", bare_request, false},
    Command{"accessibility", bare_request, false}, Command{"resources", bare_request, false},
    Command{"search", search_request, false},      Command{"lookup", lookup_request, false},
    Command{"complete", complete_request, true},   Command{"action", operation_request, true},
    Command{"invoke", operation_request, true},    Command{"input", input_request, false},
    Command{"click", click_request, false},        Command{"key", key_request, false},
    Command{"type", type_request, false},
};

/// The request for the command words (the first word names the command).
std::expected<json, std::string> build_request(const Args& words, bool& judges_outcome) {
  for (const Command& command : kCommands) {
    if (command.word != words[0]) continue;
    auto request = command.request(words);
    // judges_outcome is written only when the builder succeeds; on failure the caller's value
    // stands.
    if (request) judges_outcome = command.judges_outcome;
    return request;
  }
  return fail("unknown command \"" + words[0] + "\"");
}

// Accepts 0 to 86400 seconds, fractions included, truncated toward zero: "1.5" gives 1500 ms and
// "0.0004" gives 0 ms.
std::optional<std::chrono::milliseconds> parse_seconds(const std::string& text) {
  auto seconds = parse_number(text);
  if (!seconds || *seconds < 0 || *seconds > 86400) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
}

}  // namespace

std::string usage() {
  return R"(usage: files-ctl [--socket PATH] [--wait SECONDS] [--timeout SECONDS] [--pretty] COMMAND
Talks to a running Files window through its automation socket (--socket, else the
environment variable VASK_AUTOMATION_SOCKET) and prints the reply.

Commands:
  ping | snapshot | accessibility | resources
  lookup RESOURCE-ID
  search QUERY [--cursor CURSOR]        (a page of results; invoke an item's address to open it)
  action ACTION-ID KIND [PAYLOAD-JSON | --payload-text TEXT] [--arg NAME=TEXT] [--int NAME=N]
  invoke ADDRESS KIND [--arg NAME=TEXT] [--int NAME=N]      (ADDRESS as "resources" lists it)
  complete HANDLE
  input EVENT-JSON...                   (objects, or one array of them)
  click X Y [--button primary|secondary|middle] [--count N]
  key KEY [MODIFIER...]                 (for example: key c primary)
  type TEXT
  raw REQUEST-LINE | raw -             (sent as given; - reads it from standard input)
KIND is inspect, effect or navigate (or 0, 1, 2).

Exit status: 0 success; 1 the window refused the request; 2 usage or connection error;
3 the action failed or was not handled.
)";
}

std::expected<Invocation, std::string> parse_command_line(
    const std::vector<std::string>& args, const char* environment_socket,
    const std::function<std::string()>& standard_input) {
  Invocation out;
  std::size_t i = 0;
  // Options must come before the command: the first word not starting with "--" ends this loop. A
  // later repeat of an option overwrites the earlier one.
  for (; i < args.size() && args[i].starts_with("--"); ++i) {
    const std::string& option = args[i];
    // Usage is returned as the error text, so the caller prints it the way it prints any failure.
    if (option == "--help") return fail(usage());
    if (option == "--pretty") {
      out.pretty = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail("option " + option + " needs a value");
    // The value is the next word even when it starts with "--".
    const std::string& value = args[++i];
    if (option == "--socket") {
      out.socket = value;
    } else if (option == "--wait" || option == "--timeout") {
      auto duration = parse_seconds(value);
      if (!duration) return fail("\"" + value + "\" is not a number of seconds");
      (option == "--wait" ? out.wait : out.timeout) = *duration;
    } else {
      return fail("unknown option " + option);
    }
  }
  // --socket wins over the environment; an empty --socket value falls back to it.
  if (out.socket.empty() && environment_socket != nullptr) out.socket = environment_socket;
  if (out.socket.empty())
    return fail("no socket: give --socket PATH or set VASK_AUTOMATION_SOCKET");
  if (i >= args.size()) return fail("no command given");
  Args words(args.begin() + static_cast<long>(i), args.end());
  if (words[0] == "raw") {
    // Sent as given, malformed or not: the window's own answer is what the caller wants.
    if (words.size() != 2) return fail("wrong number of arguments for \"raw\"");
    out.request = words[1];
    // Without a reader for standard input, "-" leaves the request empty.
    if (out.request == "-") out.request = standard_input ? standard_input() : "";
    // Trailing newlines are stripped so that a line piped in with echo works; a newline left
    // inside is then refused.
    while (!out.request.empty() && out.request.back() == '\n')
      out.request.pop_back();
    if (out.request.find('\n') != std::string::npos) return fail("a raw request is one line");
    json raw = json::parse(out.request, nullptr, /*allow_exceptions=*/false);
    // A raw line is judged like action or invoke only when it parses as an object whose "request"
    // is one of those two; anything else is judged by "ok" alone.
    out.judges_outcome = raw.is_object() && (raw.value("request", "") == "action" ||
                                             raw.value("request", "") == "invoke");
    return out;
  }
  auto request = build_request(words, out.judges_outcome);
  if (!request) return std::unexpected(request.error());
  out.request = dump(*request);
  return out;
}

int exit_status_for(const Invocation& invocation, const std::string& reply) {
  json value = json::parse(reply, nullptr, /*allow_exceptions=*/false);
  // An unparseable reply, or one whose "ok" is not true, gives 1 whatever the command.
  if (!value.is_object() || value.value("ok", false) != true) return 1;
  if (!invocation.judges_outcome) return 0;
  const json* outcome = &value;
  // A "completion" field replaces the top level as the place of the outcome, and a null completion
  // counts as success: {"ok":true,"outcome":"failed"} exits 3, while
  // {"ok":true,"completion":{"outcome":"done"}} exits 0.
  if (auto completion = value.find("completion"); completion != value.end()) {
    if (completion->is_null()) return 0;
    outcome = &*completion;
  }
  // A missing outcome reads as "", which exits 0.
  std::string word = outcome->value("outcome", "");
  return word == "failed" || word == "not_handled" ? 3 : 0;
}

}  // namespace files_ctl
