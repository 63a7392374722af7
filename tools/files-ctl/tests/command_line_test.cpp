/*
 * Unit tests for parse_command_line and exit_status_for. They cover the JSON request each
 * subcommand builds, raw requests that pass through unchanged, how options combine with the
 * environment socket, which usages are refused, and how a reply line maps to an exit status. Most
 * cases pass nullptr as the environment socket, so a socket has to come from --socket.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_line.h"

namespace files_ctl {
namespace {

using nlohmann::json;

// Prepends a fixed --socket, so each case lists only its subcommand. It then parses the request
// back into JSON, so the comparison ignores key order and spacing. If parsing fails, the failure
// is reported and null JSON is returned, so the case also fails its comparison.
json request_of(std::vector<std::string> args) {
  args.insert(args.begin(), {"--socket", "/run/files.sock"});
  auto invocation = parse_command_line(args, nullptr);
  EXPECT_TRUE(invocation.has_value()) << (invocation ? "" : invocation.error());
  return invocation ? json::parse(invocation->request) : json();
}

// The cases show the conversions. A kind written as a digit is sent as a number ("2" becomes 2)
// and a word stays a string. Payload operands are parsed as JSON, while --payload-text sends even
// "[oops" untouched. --int makes numbers and --arg makes strings. Click coordinates become floats
// (10 becomes 10.0) but --count stays an integer. key lists its modifiers. input accepts single
// objects and arrays and joins them into one events list.
TEST(CommandLineTest, BuildsEveryRequestKind) {
  struct Case {
    std::vector<std::string> args;
    json request;
  };
  const std::vector<Case> cases = {
      {{"snapshot"}, {{"request", "snapshot"}}},
      {{"accessibility"}, {{"request", "accessibility"}}},
      {{"resources"}, {{"request", "resources"}}},
      {{"lookup", "files.entry:ab"}, {{"request", "lookup"}, {"resource", "files.entry:ab"}}},
      {{"search", "Müller report"}, {{"request", "search"}, {"query", "Müller report"}}},
      {{"search", "report", "--cursor", "7.20.99"},
       {{"request", "search"}, {"query", "report"}, {"cursor", "7.20.99"}}},
      {{"action", "files.paste", "effect"},
       {{"request", "action"}, {"action", "files.paste"}, {"kind", "effect"}}},
      {{"action", "files.folder-command", "2", "\"up\""},
       {{"request", "action"}, {"action", "files.folder-command"}, {"kind", 2}, {"payload", "up"}}},
      {{"action", "files.rename", "effect", "[\"files.entry:ab\",\"b\"]", "--int", "index=-2"},
       {{"request", "action"},
        {"action", "files.rename"},
        {"kind", "effect"},
        {"payload", {"files.entry:ab", "b"}},
        {"args", {{"index", -2}}}}},
      {{"action", "files.open", "navigate", "--payload-text", "[oops"},
       {{"request", "action"},
        {"action", "files.open"},
        {"kind", "navigate"},
        {"payload_text", "[oops"}}},
      {{"invoke", "files.entry:ab#rename", "effect", "--arg", "value=new name.txt"},
       {{"request", "invoke"},
        {"address", "files.entry:ab#rename"},
        {"kind", "effect"},
        {"args", {{"value", "new name.txt"}}}}},
      {{"complete", "12"}, {{"request", "complete"}, {"handle", 12}}},
      {{"input", R"({"type":"pointer_leave"})", R"([{"type":"text","text":"a"}])"},
       {{"request", "input"},
        {"events", {{{"type", "pointer_leave"}}, {{"type", "text"}, {"text", "a"}}}}}},
      {{"click", "10", "20.5", "--count", "2", "--button", "secondary"},
       {{"request", "input"},
        {"events",
         {{{"type", "click"}, {"x", 10.0}, {"y", 20.5}, {"count", 2}, {"button", "secondary"}}}}}},
      {{"key", "c", "primary"},
       {{"request", "input"},
        {"events", {{{"type", "key"}, {"key", "c"}, {"modifiers", {"primary"}}}}}}},
      {{"type", "héllo"},
       {{"request", "input"}, {"events", {{{"type", "text"}, {"text", "héllo"}}}}}},
  };
  // The first argument names the failing case in the message.
  for (const auto& c : cases)
    EXPECT_EQ(request_of(c.args), c.request) << c.args[0];
}

// A raw request is sent without being validated, even incomplete JSON such as the one below. The
// argument form is expected not to judge the outcome, while the action read from input is expected
// to. Input holding a newline inside it is refused, since the request must be a single line.
TEST(CommandLineTest, RawRequestsGoAsGiven) {
  auto from_argument = parse_command_line({"--socket", "/s", "raw", R"({"request": )"}, nullptr);
  ASSERT_TRUE(from_argument.has_value());
  EXPECT_EQ(from_argument->request, R"({"request": )");
  EXPECT_FALSE(from_argument->judges_outcome);
  // The reader ends with a newline, and the expected request below has none, so a trailing newline
  // is stripped.
  auto from_input = parse_command_line({"--socket", "/s", "raw", "-"}, nullptr, [] {
    return std::string(R"({"request":"action","action":"files.paste","kind":1})") + "\n";
  });
  ASSERT_TRUE(from_input.has_value());
  EXPECT_EQ(from_input->request, R"({"request":"action","action":"files.paste","kind":1})");
  EXPECT_TRUE(from_input->judges_outcome);
  EXPECT_FALSE(parse_command_line({"--socket", "/s", "raw", "-"}, nullptr, [] {
                 return std::string("a\nb");
               }).has_value());
}

// --wait and --timeout take seconds and allow fractions (2.5 gives 2500 ms, 1 gives 1000 ms). The
// environment socket is used when --socket is absent, and an explicit --socket overrides it. A
// snapshot does not judge the outcome.
TEST(CommandLineTest, OptionsAndTheEnvironmentSocket) {
  auto invocation = parse_command_line({"--wait", "2.5", "--timeout", "1", "--pretty", "snapshot"},
                                       "/run/env.sock");
  ASSERT_TRUE(invocation.has_value()) << invocation.error();
  EXPECT_EQ(invocation->socket, "/run/env.sock");
  EXPECT_EQ(invocation->wait, std::chrono::milliseconds(2500));
  EXPECT_EQ(invocation->timeout, std::chrono::milliseconds(1000));
  EXPECT_TRUE(invocation->pretty);
  EXPECT_FALSE(invocation->judges_outcome);
  auto explicit_socket = parse_command_line({"--socket", "/a.sock", "ping"}, "/run/env.sock");
  EXPECT_EQ(explicit_socket->socket, "/a.sock");
}

// Refused usages: no socket; a missing or unknown subcommand; missing or extra operands; an
// unknown kind word and "3"; a payload that is not JSON; an --int that is not a number; an --arg
// with an empty key; an option with no value; a handle of 0 or "x"; a missing or nan coordinate; a
// negative wait; an unknown option.
TEST(CommandLineTest, RefusesBadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"snapshot"},  // no socket anywhere
      {"--socket", "/s"},
      {"--socket", "/s", "dance"},
      {"--socket", "/s", "snapshot", "extra"},
      {"--socket", "/s", "lookup"},
      {"--socket", "/s", "search"},
      {"--socket", "/s", "search", "a", "--cursor"},
      {"--socket", "/s", "search", "a", "b"},
      {"--socket", "/s", "action", "files.paste"},
      {"--socket", "/s", "action", "files.paste", "sideways"},
      {"--socket", "/s", "action", "files.paste", "3"},
      {"--socket", "/s", "action", "files.paste", "effect", "{oops"},
      {"--socket", "/s", "action", "files.paste", "effect", "--int", "index=two"},
      {"--socket", "/s", "action", "files.paste", "effect", "--arg", "=x"},
      {"--socket", "/s", "action", "files.paste", "effect", "--arg"},
      {"--socket", "/s", "complete", "0"},
      {"--socket", "/s", "complete", "x"},
      {"--socket", "/s", "click", "1"},
      {"--socket", "/s", "click", "1", "nan"},
      {"--socket", "/s", "click", "1", "2", "--count"},
      {"--socket", "/s", "input", "{"},
      {"--socket", "/s", "--wait", "-1", "ping"},
      {"--socket", "/s", "--frobnicate", "1", "ping"},
  };
  for (const auto& args : cases) {
    // PrintToString shows the whole argument list of the case that failed.
    EXPECT_FALSE(parse_command_line(args, nullptr).has_value()) << ::testing::PrintToString(args);
  }
}

// reading is a default Invocation and acting sets judges_outcome. Expected statuses: ok true gives
// 0, while ok false or a reply that is not JSON gives 1. The outcome counts only when acting:
// failed and not_handled give 3, completed and pending give 0. An outcome nested in completion
// counts the same way, and a null completion gives 0.
TEST(CommandLineTest, ExitStatusFollowsTheReply) {
  Invocation reading;
  Invocation acting;
  acting.judges_outcome = true;
  struct Case {
    // A reference is enough because reading and acting outlive cases.
    const Invocation& invocation;
    const char* reply;
    int status;
  };
  const std::vector<Case> cases = {
      {reading, R"({"ok":true,"snapshot":{}})", 0},
      {reading, R"({"ok":false,"error":{"code":"malformed_json"}})", 1},
      {reading, "not json", 1},
      {reading, R"({"ok":true,"outcome":"failed"})", 0},
      {acting, R"({"ok":true,"outcome":"completed","handle":1})", 0},
      {acting, R"({"ok":true,"outcome":"pending","handle":1})", 0},
      {acting, R"({"ok":true,"outcome":"failed","text":"x","handle":1})", 3},
      {acting, R"({"ok":true,"outcome":"not_handled","handle":1})", 3},
      {acting, R"({"ok":false,"error":{"code":"no_such_action"}})", 1},
      {acting, R"({"ok":true,"completion":null})", 0},
      {acting, R"({"ok":true,"completion":{"outcome":"completed"}})", 0},
      {acting, R"({"ok":true,"completion":{"outcome":"failed","code":"files.share_failed"}})", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exit_status_for(c.invocation, c.reply), c.status) << c.reply;
}

}  // namespace
}  // namespace files_ctl
