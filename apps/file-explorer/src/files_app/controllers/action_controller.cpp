/*
 * Takes action requests from clients, turns each one into a dispatch answer against the host's
 * current facts, and routes it by kind: not handled, refused, an accepted table action, a control
 * press, or a remote DAV request. Accepted actions run according to their row's Runs value. They
 * either go through a controller's own entry, run a command judged at once, run a command that
 * always completes, or run a command whose result completes the request later through its handle.
 * While a completion is pending, every request except the remote cancel fails as still running.
 * writable() blocks writing actions inside archive views and sets a notice.
 */
#include "files_app/controllers/action_controller.h"

#include "files_app/action_table.h"
#include "i18n/i18n.h"
#include "sys/overloaded.h"

namespace files::app {

namespace va = vask_actions;

namespace {

std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected(std::string(text));
}

// An error becomes ActionFailed carrying the message and an empty second field; success becomes
// ActionCompleted.
va::ActionOutcome answer(std::expected<void, std::string> result) {
  if (!result) return va::ActionFailed{std::move(result.error()), ""};
  return va::ActionCompleted{};
}

}  // namespace

va::ActionOutcome ActionController::perform(const va::ActionRequest& request) {
  // A cancel is what a pending remote operation may be waiting for: it is never kept out.
  if (completions_.pending() && request.action_id != dispatch::kRemoteCancelAction) {
    return va::ActionFailed{std::string(dispatch::kStillRunning), ""};
  }
  return run_answer(dispatch::accept(request, host_.facts()), request.handle);
}

va::ActionOutcome ActionController::run_answer(const dispatch::Answer& answer,
                                               va::RequestHandle handle) {
  return std::visit(
      sys::Overloaded{
          [](const dispatch::NotHandled&) -> va::ActionOutcome { return va::ActionNotHandled{}; },
          [&](const dispatch::Refused& r) -> va::ActionOutcome {
            // A refusal's notice is shown in the window before the client gets the failure text.
            if (r.notice) state_.set_notice(*r.notice);
            return va::ActionFailed{r.text, ""};
          },
          [&](const dispatch::Accepted& a) { return run_action(a, handle); },
          [&](const vask_ui::ControlInvocation& c) -> va::ActionOutcome {
            // A false return means no control has that id, so the request counts as not handled
            // rather than failed.
            if (!host_.invoke_control(c)) return va::ActionNotHandled{};
            return va::ActionCompleted{};
          },
          [&](const remote::RemoteDavRequest& r) { return remote_dav(r, handle); },
      },
      answer);
}

va::ActionOutcome ActionController::run_action(const dispatch::Accepted& accepted,
                                               va::RequestHandle handle) {
  const Runs runs = row_of(accepted.action).runs;
  // Own actions go to their controller before any selection change.
  if (runs == Runs::Own) return run_own(accepted, handle);
  // The command acts on the selection: the named entry alone.
  if (accepted.entry) state_.selection().select_only(*accepted.entry);
  // run() judges the outcome: an error or an outcome with nothing to show makes the action fail.
  if (runs == Runs::Command) return answer(run(command_of(accepted.action, accepted.target)));
  // Completes rows answer completed whatever the command's outcome was.
  if (runs == Runs::Completes) {
    (void)host_.run(command_of(accepted.action, accepted.target));
    return va::ActionCompleted{};
  }
  // Its result completes the action later.
  ActionTarget target = accepted.target;
  // The request handle travels in the target so that the command's later result can complete this
  // request. An immediate error still fails it at once.
  target.request = handle.value;
  Outcome outcome = host_.run(command_of(accepted.action, target));
  if (outcome.error) return va::ActionFailed{*outcome.error, ""};
  return va::ActionPending{};
}

va::ActionOutcome ActionController::run_own(const dispatch::Accepted& accepted,
                                            va::RequestHandle handle) {
  const ActionTarget& target = accepted.target;
  // These four need no archive check here: open and terminal do not write, and paste and nearby
  // send check writable() themselves.
  switch (accepted.action) {
    case UserAction::Open:
      return open(target.entry, handle);
    case UserAction::OpenTerminal:
      return answer(navigation_.open_terminal());
    case UserAction::Paste:
      return paste(handle);
    case UserAction::SendNearbyTo:
      return nearby_send(accepted, handle);
    default:
      break;
  }
  // The remaining own actions create or rename entries, so they are refused inside an archive
  // view.
  auto ok = writable();
  if (!ok) return answer(ok);
  switch (accepted.action) {
    case UserAction::NewFolder:
      return answer(file_ops_.create_folder(target.name));
    case UserAction::NewFromTemplate:
      return answer(file_ops_.create_from_template(target.template_file));
    case UserAction::Rename:
      return answer(file_ops_.rename(target.entry, target.name));
    default:
      return va::ActionNotHandled{};
  }
}

va::ActionOutcome ActionController::open(const std::filesystem::path& path,
                                         va::RequestHandle handle) {
  // Folders open at once; a file's outcome is the desktop opener's verdict.
  Outcome outcome = navigation_.open_item(path, handle);
  if (outcome.notice) state_.set_notice(*outcome.notice);
  // When the opener has already completed the handle, as for a folder, that completion is returned
  // now. Otherwise the request stays pending.
  if (auto completion = completions_.take(handle)) {
    // Each alternative of the completion converts to an ActionOutcome.
    return std::visit([](auto done) -> va::ActionOutcome { return done; }, std::move(*completion));
  }
  return va::ActionPending{};
}

va::ActionOutcome ActionController::paste(va::RequestHandle handle) {
  auto ok = writable();
  if (!ok) return answer(ok);
  auto pasted = file_ops_.paste_for_action(handle);
  // No value yet means the clipboard is still being read, so the paste completes later.
  if (!pasted) return va::ActionPending{};
  return answer(std::move(*pasted));
}

va::ActionOutcome ActionController::nearby_send(const dispatch::Accepted& accepted,
                                                va::RequestHandle handle) {
  // Nothing is taken out of an archive other than by extracting it.
  if (auto ok = writable(); !ok) return va::ActionFailed{std::move(ok.error()), ""};
  // The entry is sent as a click would send it: selected alone.
  if (accepted.entry) state_.selection().select_only(*accepted.entry);
  auto sent = nearby_.send_for_action(accepted.target.entry, accepted.target.nearby, handle);
  if (!sent) return va::ActionFailed{std::move(sent.error()), ""};
  return va::ActionPending{};
}

va::ActionOutcome ActionController::remote_dav(const remote::RemoteDavRequest& request,
                                               va::RequestHandle handle) {
  (void)completions_.begin(handle);
  Outcome started = remote_.start(request, handle);
  // Any notice from starting is shown, and the action is pending in every case.
  if (started.notice) state_.set_notice(*started.notice);
  return va::ActionPending{};
}

std::expected<void, std::string> ActionController::writable() {
  // Outside an archive every action may write.
  if (!state_.in_archive()) return {};
  const std::string text = i18n::t("files-archive-read-only");
  // The same text is both shown as the notice and returned as the error.
  state_.set_notice(text);
  return fail(text);
}

std::expected<void, std::string> ActionController::run(const command::ExplorerCommand& command) {
  // A command that left nothing to show did not apply; a failure answers with its reason.
  Outcome outcome = host_.run(command);
  if (outcome.error) return fail(*outcome.error);
  // For example, a command that returns no error, changed false, and no notice or sheet fails with
  // kNotApplied.
  if (!outcome.changed && !outcome.notice && !outcome.sheet) return fail(dispatch::kNotApplied);
  return {};
}

}  // namespace files::app
