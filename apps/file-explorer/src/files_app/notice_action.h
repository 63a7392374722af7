#pragma once

#include <string>

#include "command/explorer_command.h"

namespace files::app {

/// A button the window's notice carries (an incoming offer's Accept and Decline): its label,
/// already translated, and the command it runs. A notice with buttons stays in the status pill
/// until it is answered or another notice takes its place.
struct NoticeAction {
  std::string label;
  command::ExplorerCommand command;
};

}  // namespace files::app
