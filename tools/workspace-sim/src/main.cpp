// workspace-sim: a collaborative workspace on this machine, for tests and for trying Files.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "serve.h"
#include "workspace_sim/scenarios.h"

namespace {

// Goes to stdout for --help and to stderr for a wrong command line; the fault modes come from
// service_fault_help and each scenario gets one line with its name and description.
void usage(std::FILE* out) {
  std::fprintf(
      out,
      "usage:\n"
      "  workspace-sim serve --backing DIR --mount DIR [--scenario NAME]...\n"
      "                      [--record-index v3|v2|v1|none] [--fault SERVICE=MODE]...\n"
      "                      [-- COMMAND [ARG]...]\n"
      "      Mounts a workspace over the backing folder, starts its services and serves\n"
      "      until SIGINT or SIGTERM; with a COMMAND, until that program exits. The\n"
      "      records live in DIR/.workspace-sim and survive restarts.\n"
      "  workspace-sim demo --files PROGRAM [--folder DIR] [--fault SERVICE=MODE]...\n"
      "      The demo workspace (DIR/backing mounted at DIR/Workspace, by default under\n"
      "      /tmp/workspace-sim-demo) opened in Files; closing Files ends it.\n"
      "  workspace-sim --help\n\n"
      "services:\n"
      "  share     Unix socket named by \"user.vask.share-control\" on the root\n"
      "  received  received-file service, inherited as VASK_SERVICE_FD_VASK_FS\n"
      "  nearby    nearby runtime, inherited as VASK_SERVICE_FD_NEARBY\n"
      "  A COMMAND also gets VASK_WORKSPACE_ROOTS (the mount) and VASK_TRUSTED_IDENTITIES\n"
      "  (a version-2 identity file of the workspace's people).\n\n"
      "--fault SERVICE=MODE makes a service misbehave (repeatable):\n%s\n"
      "scenarios (several may be given; content is written on the first run only):\n",
      workspace_sim::service_fault_help().c_str());
  for (const auto& s : workspace_sim::scenarios())
    std::fprintf(out, "  %-22s %s\n", s.name.c_str(), s.description.c_str());
}

// Maps the --record-index word to its mode; any other word gives nullopt and fails the parse.
std::optional<workspace_sim::RecordIndexMode> index_mode(std::string_view text) {
  using workspace_sim::RecordIndexMode;
  if (text == "v3") return RecordIndexMode::V3;
  if (text == "v2") return RecordIndexMode::V2;
  if (text == "v1") return RecordIndexMode::V1;
  if (text == "none") return RecordIndexMode::None;
  return std::nullopt;
}

// parse_service_fault adds the fault to config.faults; on failure its error text is printed and
// the parse fails.
bool fault(const std::string& text, workspace_sim::ServeConfig& config) {
  auto parsed = workspace_sim::parse_service_fault(text, config.faults);
  if (!parsed) std::fprintf(stderr, "workspace-sim: %s\n", parsed.error().c_str());
  return parsed.has_value();
}

/// Reads the options of `serve`; false on a malformed command line.
bool parse_serve(const std::vector<std::string>& args, workspace_sim::ServeConfig& config) {
  // Every option except "--" takes the next argument as its value, so an option left without one
  // fails; "--" ends option parsing and every argument after it, possibly none, becomes the
  // command.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto& a = args[i];
    if (a == "--") {
      config.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    if (i + 1 >= args.size()) return false;
    const auto& value = args[++i];
    if (a == "--backing") {
      config.backing = value;
    } else if (a == "--mount") {
      config.mount = value;
    } else if (a == "--scenario") {
      // --scenario and --fault may repeat; --backing, --mount and --record-index keep the last
      // value given.
      config.scenarios.push_back(value);
    } else if (a == "--fault") {
      if (!fault(value, config)) return false;
    } else if (a == "--record-index") {
      auto mode = index_mode(value);
      if (!mode) return false;
      config.record_index = *mode;
    } else {
      return false;
    }
  }
  // Both folders are required; scenarios, faults, the index mode and the command are optional.
  return !config.backing.empty() && !config.mount.empty();
}

// Reads the demo options in pairs, then builds a fixed configuration: a backing folder and a mount
// point named Workspace inside the demo folder, the demo and nearby-offers scenarios, and the
// Files program as the only command word.
bool parse_demo(const std::vector<std::string>& args, workspace_sim::ServeConfig& config) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "workspace-sim-demo";
  std::string files;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--files") {
      files = args[i + 1];
    } else if (args[i] == "--folder") {
      folder = args[i + 1];
    } else if (args[i] == "--fault") {
      if (!fault(args[i + 1], config)) return false;
    } else {
      return false;
    }
  }
  // The loop stops before a trailing argument that lacks its value, so an odd count is rejected
  // here; --files is required.
  if (files.empty() || args.size() % 2 != 0) return false;
  // Errors from creating the folders are ignored.
  std::error_code ec;
  std::filesystem::create_directories(folder / "backing", ec);
  // The mount point's name is what Files calls the workspace in its sidebar and path bar.
  std::filesystem::create_directories(folder / "Workspace", ec);
  config.backing = folder / "backing";
  config.mount = folder / "Workspace";
  config.scenarios = {"demo", "nearby-offers"};
  config.command = {files};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A bare call prints the usage to stderr and exits 2; --help or -h prints it to stdout and exits
  // 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    usage(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  workspace_sim::ServeConfig config;
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // Any first word other than serve or demo counts as a malformed command line.
  bool parsed = args[0] == "serve"  ? parse_serve(rest, config)
                : args[0] == "demo" ? parse_demo(rest, config)
                                    : false;
  if (!parsed) {
    usage(stderr);
    return 2;
  }
  // Relative paths are resolved against the current folder before serving.
  config.backing = std::filesystem::absolute(config.backing);
  config.mount = std::filesystem::absolute(config.mount);
  return workspace_sim::serve(config);
}
