#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "vask_ui/clock.h"

/// Type-ahead select: letters typed in the file list (without the Primary modifier) select the
/// first entry whose name begins with them. A pause starts a new name.
namespace files::app {

/// The first entry whose name begins with `typed`, ignoring the case of ASCII letters.
std::optional<std::size_t> first_entry_starting_with(std::span<const model::FileEntry> entries,
                                                     std::string_view typed);

class TypeAheadController {
 public:
  /// Keys further apart than this start a new name.
  static constexpr std::chrono::milliseconds kPause{1000};

  explicit TypeAheadController(WindowContext& window)
      : state_(window.state()), commands_(window.commands()) {}

  Outcome handle(const command::TypeAhead& c);

  /// What has been typed since the last pause.
  const std::string& typed() const { return typed_; }

 private:
  const ExplorerState& state_;
  command::CommandQueueHandle commands_;
  std::string typed_;
  vask_ui::TimePoint last_key_{};
  std::uint64_t generation_ = 0;
};

}  // namespace files::app
