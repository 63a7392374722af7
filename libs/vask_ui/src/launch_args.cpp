/*
 * Turns a command line into LaunchArgs. Each argument becomes one of these: a positional, the "--"
 * marker, an early-exit help or version flag, a value option (the launcher's four plus those the
 * application declares) or a declared switch; anything else fails with a LaunchError. Value
 * options accept "--name=value" or "--name value", and option_value advances the loop's shared
 * index for the second form. The launcher's options fill dedicated fields, the rest go to a
 * name-to-value map read back through value(), and switches are listed for has_switch.
 */
#include <algorithm>
#include <charconv>

#include "vask_ui/launch.h"

namespace vask_ui {

// Splits at the first 'x', and both sides must be whole decimal numbers in 1..16384 with nothing
// after them. So "800x600" gives 800×600, while "800x", "0x600" and "1x2x3" (height part "2x3"
// stops early) give nullopt.
std::optional<Size> parse_size(std::string_view text) {
  auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto parse = [](std::string_view part) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Requiring end to reach the part's end rejects trailing text, and the range check also
    // rejects negative numbers.
    if (ec != std::errc() || end != part.data() + part.size() || value <= 0 || value > 16384) {
      return std::nullopt;
    }
    return value;
  };
  auto w = parse(text.substr(0, x));
  auto h = parse(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return Size{static_cast<float>(*w), static_cast<float>(*h)};
}

namespace {

bool contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

/// An option as written: "--name" or "--name=value".
struct OptionWord {
  std::string name;
  std::optional<std::string> inline_value;
};

// Splits at the first '=' only, so "--out=a=b" gives name "--out" and value "a=b". "--name=" gives
// an empty inline value rather than none.
OptionWord split_option(const std::string& arg) {
  auto eq = arg.find('=');
  if (eq == std::string::npos) return {arg, std::nullopt};
  return {arg.substr(0, eq), arg.substr(eq + 1)};
}

/// Whether the option takes a value: the launcher's own, or one the application declared.
bool takes_value(const std::string& name, const std::vector<std::string>& value_options) {
  return name == "--screenshot" || name == "--out" || name == "--size" ||
         name == "--automation-socket" || contains(value_options, name);
}

/// The option's value: after its "=", else the next argument (which `i` then moves past).
std::expected<std::string, LaunchError> option_value(const OptionWord& option,
                                                     const std::vector<std::string>& args,
                                                     std::size_t& i) {
  if (option.inline_value) return *option.inline_value;
  if (i + 1 >= args.size()) {
    return std::unexpected(LaunchError{"option " + option.name + " needs a value"});
  }
  return args[++i];
}

}  // namespace

std::expected<LaunchArgs, LaunchError> LaunchArgs::parse(
    const std::vector<std::string>& args, const std::vector<std::string>& value_options,
    const std::vector<std::string>& switches, const std::vector<std::string>& scenarios) {
  LaunchArgs out;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Arguments shorter than two characters, not starting with '-', the lone "-" and everything
    // after "--" are positionals. So "-5" is treated as an option and is rejected below unless
    // declared.
    if (options_done || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      out.positionals_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // Returns at once with what was gathered so far, so later arguments are never checked and the
    // --screenshot/--out rule below does not apply.
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      (arg == "--version" ? out.version_ : out.help_) = true;
      return out;
    }
    const OptionWord option = split_option(arg);
    const std::string& name = option.name;
    // The name is matched after splitting off any '=', so "--size=800x600" and "--size 800x600"
    // reach the same branch.
    if (takes_value(name, value_options)) {
      auto value = option_value(option, args, i);
      if (!value) return std::unexpected(value.error());
      if (name == "--screenshot") {
        if (!contains(scenarios, *value)) {
          return std::unexpected(LaunchError{"unknown screenshot scenario \"" + *value + "\""});
        }
        out.scenario_ = *value;
      } else if (name == "--out") {
        out.output_ = std::filesystem::path(*value);
      } else if (name == "--automation-socket") {
        out.automation_socket_ = std::filesystem::path(*value);
      } else {
        // --size is validated here but, unlike the other launcher options, also falls through into
        // values_ like an application-declared option.
        if (name == "--size") {
          out.size_ = parse_size(*value);
          if (!out.size_) {
            return std::unexpected(
                LaunchError{"invalid size \"" + *value + "\" (expected WIDTHxHEIGHT)"});
          }
        }
        // A repeated option overwrites its earlier value.
        out.values_[name] = *value;
      }
      continue;
    }
    // A switch written with "=value" is not accepted and falls to the unknown-option error.
    if (contains(switches, name) && !option.inline_value) {
      out.switches_.push_back(name);
      continue;
    }
    return std::unexpected(LaunchError{"unknown option " + name});
  }
  // Checked after the loop, so --out may come before or after --screenshot.
  if (out.scenario_ && !out.output_) {
    return std::unexpected(LaunchError{"--screenshot needs --out PATH"});
  }
  return out;
}

std::optional<std::string> LaunchArgs::value(std::string_view option) const {
  auto it = values_.find(option);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool LaunchArgs::has_switch(std::string_view option) const {
  return contains(switches_, option);
}

}  // namespace vask_ui
