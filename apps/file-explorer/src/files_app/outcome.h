#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files_app/notice_action.h"
#include "views/sheet_view/sheet.h"

/// What running one command did, with one meaning wherever a command runs (a key, a menu, the
/// queue, an automation action). The window applies it in one place: the notice goes to the
/// status pill, the sheet opens, anything changed is redrawn.
namespace files::app {

struct [[nodiscard]] Outcome {
  /// Something on screen changed and must be drawn again.
  bool changed = false;
  /// The status pill's new text.
  std::optional<std::string> notice;
  /// The buttons that come with the notice (an offer waiting for an answer).
  std::vector<NoticeAction> notice_actions;
  /// The command could not be carried out; what an automation client is told. (The notice
  /// usually says it to the person at the window.)
  std::optional<std::string> error;
  /// A sheet to open (a confirmation or information).
  std::optional<Sheet> sheet;

  /// Nothing happened: there was nothing to act on, or nothing to change.
  static Outcome none() { return {}; }
  static Outcome done() { return {.changed = true}; }
  static Outcome said(std::string notice) { return {.changed = true, .notice = std::move(notice)}; }
  /// Failed, and the person is told so with the same text.
  static Outcome failed(std::string text) {
    return {.changed = true, .notice = text, .error = std::move(text)};
  }
  static Outcome show(Sheet sheet) { return {.changed = true, .sheet = std::move(sheet)}; }

  bool ok() const { return !error.has_value(); }
};

}  // namespace files::app
