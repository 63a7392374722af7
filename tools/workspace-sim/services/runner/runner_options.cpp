/*
 * Parses the runner's command line into a RunnerOptions value. Flags that take a value are looked
 * up in a static table that maps each flag to a setter; the setter converts the next argument and
 * stores it. Bare flags are handled inline, and "--" ends option parsing, with the remaining
 * arguments becoming the program to launch. After the loop, the inbox defaults to a per-process
 * directory under TMPDIR or /tmp and is made absolute. runner_usage builds the help text and lists
 * the fault mode names in the order all_fault_modes gives them.
 */
#include "runner_options.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace workspace_sim {
namespace {

using Setter = std::function<std::expected<void, std::string>(RunnerOptions&, const std::string&)>;

// The returned setter rejects a name that parse_fault_mode does not know and leaves the field
// unchanged, so "--share-fault bogus" yields "unknown fault mode: bogus".
Setter fault_into(FaultMode RunnerOptions::*field) {
  return [field](RunnerOptions& o, const std::string& value) -> std::expected<void, std::string> {
    const auto mode = parse_fault_mode(value);
    if (!mode) return std::unexpected("unknown fault mode: " + value);
    o.*field = *mode;
    return {};
  };
}

// Paths are kept absolute: the program the runner starts may run elsewhere.
template <typename Field>
Setter path_into(Field RunnerOptions::*field) {
  return [field](RunnerOptions& o, const std::string& value) -> std::expected<void, std::string> {
    o.*field = std::filesystem::absolute(value);
    return {};
  };
}

// Splits at the first '=', so a link name cannot contain '=' but the file part can: "a=b=c" gives
// link "a" and file "b=c". A missing '=' or an empty link name is an error. Repeated links are
// appended in order and are not deduplicated.
std::expected<void, std::string> add_link(RunnerOptions& o, const std::string& value) {
  const auto eq = value.find('=');
  if (eq == std::string::npos || eq == 0) return std::unexpected("expected LINK=FILE: " + value);
  o.links.emplace_back(value.substr(0, eq), std::filesystem::absolute(value.substr(eq + 1)));
  return {};
}

// Each repetition appends one more destination, stored as an absolute path string.
std::expected<void, std::string> add_destination(RunnerOptions& o, const std::string& value) {
  o.nearby_destinations.push_back(std::filesystem::absolute(value).string());
  return {};
}

// Built once on first use. Lookup is an exact string match, so a form like "--share-socket=PATH"
// is not found and is reported as an unknown option.
const std::map<std::string, Setter>& value_options() {
  static const std::map<std::string, Setter> options = {
      {"--share-socket", path_into(&RunnerOptions::share_socket)},
      {"--share-fault", fault_into(&RunnerOptions::share_fault)},
      {"--received-inbox", path_into(&RunnerOptions::inbox)},
      {"--received-link", add_link},
      {"--received-fault", fault_into(&RunnerOptions::received_fault)},
      {"--nearby-socket", path_into(&RunnerOptions::nearby_socket)},
      {"--nearby-destination", add_destination},
      {"--nearby-fault", fault_into(&RunnerOptions::nearby_fault)},
      {"--identities", path_into(&RunnerOptions::identities)},
  };
  return options;
}

}  // namespace

// Returns the first error met. Options already applied before that error are discarded along with
// the partly filled value.
std::expected<RunnerOptions, std::string> parse_runner_options(int argc, char** argv) {
  RunnerOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Everything after "--" is copied unchanged into program, even arguments that look like
    // options.
    if (arg == "--") {
      o.program.assign(argv + i + 1, argv + argc);
      break;
    }
    // Help only sets a flag and parsing goes on, so an unknown option after "--help" is still an
    // error.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--received-pending") {
      o.mount_starting = true;
    } else if (auto it = value_options().find(arg); it != value_options().end()) {
      // The value is always the next argument, even one starting with "--": "--share-socket
      // --help" stores a path named "--help".
      if (i + 1 >= argc) return std::unexpected(arg + " needs a value");
      if (auto ok = it->second(o, argv[++i]); !ok) return std::unexpected(ok.error());
    } else {
      return std::unexpected("unknown option: " + arg);
    }
  }
  // Applies only when no --received-inbox was given. The pid suffix keeps concurrent runners
  // apart: with TMPDIR unset or empty and pid 4242, the inbox is /tmp/workspace-sim-inbox-4242.
  if (o.inbox.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    o.inbox = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
              ("workspace-sim-inbox-" + std::to_string(::getpid()));
  }
  // A relative TMPDIR would give a relative default, so the inbox is made absolute here. An
  // explicit inbox is already absolute, and this leaves it as it is.
  o.inbox = std::filesystem::absolute(o.inbox);
  return o;
}

std::string runner_usage() {
  std::string modes;
  // Names are joined with ", " in the table order of all_fault_modes.
  for (FaultMode m : all_fault_modes())
    modes += (modes.empty() ? "" : ", ") + std::string(fault_mode_name(m));
  return "usage: workspace-sim-services [OPTIONS] [-- PROGRAM [ARGS...]]\n"
         "  --share-socket PATH        serve the share service at PATH\n"
         "  --received-link LINK=FILE  admitting LINK copies FILE into the inbox (repeatable)\n"
         "  --received-inbox DIR       where admitted files are placed\n"
         "  --received-pending         admitted items are reported as not present yet\n"
         "  --nearby-socket PATH       serve the nearby runtime at PATH as well\n"
         "  --nearby-destination DIR   an approved destination of the incoming offer (repeatable)\n"
         "  --identities FILE          write the trusted identity file (version 2)\n"
         "  --share-fault MODE, --received-fault MODE, --nearby-fault MODE\n"
         "                             misbehave: " +
         modes +
         "\n"
         "With a PROGRAM: it inherits the received-file service as VASK_SERVICE_FD_VASK_FS and\n"
         "the nearby runtime as VASK_SERVICE_FD_NEARBY, reads this standard input, and its exit\n"
         "status is returned. Without one the services run until SIGINT or SIGTERM.\n";
}

}  // namespace workspace_sim
