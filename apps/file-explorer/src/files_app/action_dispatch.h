#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "files_app/action_catalog.h"
#include "files_app/action_table.h"
#include "remote/operations.h"
#include "vask_actions/outcome.h"
#include "vask_ui/widget.h"

/// The dispatcher's acceptance: which action ids the window takes with which operation kinds,
/// how their payloads must look, and every refusal that happens before the window changes
/// anything. An accepted action is answered with its row of the action table and what its
/// command needs; whether the facts offer it, and what the client is told where they do not,
/// come from the row (offer_of, if_unavailable, if_disabled, refusal). What the accepted action
/// then does is the action controller's business.
namespace files::app::dispatch {

/// The window does not know the action (or not with this kind); not a failure.
struct NotHandled {
  friend bool operator==(const NotHandled&, const NotHandled&) = default;
};
/// Refused before anything changed; `text` is what the client is told, `notice` what the
/// window shows the person at it too (when a click on the same thing would have said so).
struct Refused {
  std::string text;
  std::optional<std::string> notice;
  friend bool operator==(const Refused&, const Refused&) = default;
};
/// An action of the table, with what its command needs.
struct Accepted {
  UserAction action;
  ActionTarget target;
  /// The entry acted on, as an index into the facts' entries: the action acts on it alone.
  std::optional<std::size_t> entry;
};

/// What the dispatcher answers: not handled, refused, an action of the table, a press of a
/// control of the window, or a remote file operation that passed the remote guard (it runs on
/// the remote worker, outside the table).
using Answer = std::variant<NotHandled, Refused, Accepted, vask_ui::ControlInvocation,
                            remote::RemoteDavRequest>;

/// Decides what to do with one action, reading only `facts`.
Answer accept(const vask_actions::ActionRequest& request, const Facts& facts);

// The readers of the nearby actions' payloads (nearby_dispatch.cpp), against the runtime's
// last status as the catalog listed it.
Answer nearby_send(const vask_actions::ActionRequest& request, const Facts& facts);
Answer nearby_decide(const vask_actions::ActionRequest& request, const Facts& facts);
Answer nearby_retry(const vask_actions::ActionRequest& request, const Facts& facts);
Answer nearby_cancel(const vask_actions::ActionRequest& request, const Facts& facts);

// Fixed answers shared by the dispatcher and the window.
inline constexpr std::string_view kInvalidKind = "file command has an invalid operation kind";
inline constexpr std::string_view kEntryNotVisible = "file entry is no longer visible";
inline constexpr std::string_view kNotApplied = "file operation could not be applied";
inline constexpr std::string_view kStillRunning = "another file operation is still running";
inline constexpr std::string_view kRemoteNeedsEffect =
    "remote file operations must be effect actions";
inline constexpr std::string_view kRemoteCancelAction = "files.remote-cancel";

}  // namespace files::app::dispatch
