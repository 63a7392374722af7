/*
 * Builds the --help and --version text from a LaunchConfig. The option table lists the
 * application's described options, then any declared value options or switches it left
 * undescribed, then the launcher's rows the application did not describe itself. Each row's left
 * column is padded to the widest one, and the scenario names follow, word-wrapped.
 */
#include <algorithm>

#include <fmt/format.h>

#include "vask_ui/launch.h"

namespace vask_ui {
namespace {

/// The launcher's own options, after the application's.
const std::vector<OptionHelp>& launcher_options() {
  static const std::vector<OptionHelp> options = {
      {"--automation-socket", "PATH", "serve automation clients on this Unix socket"},
      {"--screenshot", "NAME", "render a screenshot scenario without a window, then exit"},
      {"--out", "PATH", "where --screenshot writes its PNG image"},
      {"--size", "WxH", "the screenshot's size in pixels"},
      {"-h, --help", "", "show this help and exit"},
      {"--version", "", "show the version and exit"},
  };
  return options;
}

// A row matches its exact option text or a combined entry ending in ", name", so "--help" matches
// "-h, --help" and gets no second row.
bool described(const std::vector<OptionHelp>& rows, std::string_view option) {
  return std::any_of(rows.begin(), rows.end(), [&](const OptionHelp& row) {
    return row.option == option || row.option.ends_with(", " + std::string(option));
  });
}

/// The application's options as it describes them, then the ones it declared without a
/// description (so that nothing it accepts is left out), then the launcher's.
std::vector<OptionHelp> all_options(const LaunchConfig& config) {
  std::vector<OptionHelp> rows = config.help.options;
  const std::vector<OptionHelp>& own = launcher_options();
  // An option is added bare only if neither table describes it, so declaring "--size" as a value
  // option adds no row beside the launcher's.
  auto add_bare = [&](const std::string& option, std::string value_name) {
    if (!described(rows, option) && !described(own, option)) {
      rows.push_back({option, std::move(value_name), ""});
    }
  };
  for (const std::string& option : config.value_options)
    add_bare(option, "VALUE");
  for (const std::string& option : config.switches)
    add_bare(option, "");
  for (const OptionHelp& row : own) {
    // An application row with the same option text replaces the launcher's row, because the
    // launcher's row is then skipped.
    if (!described(config.help.options, row.option)) rows.push_back(row);
  }
  return rows;
}

std::string left_column(const OptionHelp& row) {
  return row.value_name.empty() ? row.option : row.option + " " + row.value_name;
}

/// The words in lines of at most 80 characters, each indented by two spaces.
std::string wrapped(const std::vector<std::string>& words) {
  std::string text;
  // Each line starts as one space and every word adds a space before it, which gives the two-space
  // indent.
  std::string line = " ";
  for (const std::string& word : words) {
    // The check counts the space before the word: a 75-character line takes a 4-character word
    // (75+1+4 = 80) but not a 5-character one.
    if (line.size() + 1 + word.size() > 80) {
      text += line + "\n";
      line = " ";
    }
    line += " " + word;
  }
  return text + line + "\n";
}

}  // namespace

std::string help_text(const LaunchConfig& config, std::string_view program) {
  std::string text = fmt::format("Usage: {} [OPTION]...", program);
  if (!config.help.operands.empty()) text += " " + config.help.operands;
  text += "\n";
  if (!config.help.summary.empty()) text += config.help.summary + "\n";
  const std::vector<OptionHelp> rows = all_options(config);
  std::size_t width = 0;
  for (const OptionHelp& row : rows)
    width = std::max(width, left_column(row).size());
  text += "\nOptions:\n";
  for (const OptionHelp& row : rows) {
    // The nested width argument pads the left column to the widest entry. Rows with no text leave
    // trailing spaces, which the loop below trims.
    text += fmt::format("  {:<{}}  {}", left_column(row), width, row.text);
    while (text.back() == ' ')
      text.pop_back();
    text += "\n";
  }
  if (!config.scenarios.empty()) text += "\nScreenshot scenarios:\n" + wrapped(config.scenarios);
  return text;
}

std::string version_text(const LaunchConfig& config, std::string_view program) {
  // An empty version prints "(unknown)" instead.
  return fmt::format("{} {}\n", program, config.version.empty() ? "(unknown)" : config.version);
}

}  // namespace vask_ui
