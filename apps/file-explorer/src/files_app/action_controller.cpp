/*
 * Carries out one action request from an automation client against the window. perform refuses
 * everything but the remote cancel while completions_ reports a pending operation, then has the
 * dispatcher decide from the host's catalog facts, and run_accepted turns that decision into an
 * outcome. Synchronous commands go through run, which maps the host's Outcome to success or a
 * reason, and answer turns that into completed or failed. Actions whose result arrives later
 * (opening a file, pasting, nearby sending, share links, remote operations, conflict resolution)
 * answer pending under the request handle. writable stops changes inside an archive and shows the
 * read-only notice.
 */
#include "files_app/action_controller.h"

#include "files_app/action_table.h"
#include "i18n/i18n.h"
#include "support/overloaded.h"

namespace files::app {

namespace va = vask_actions;

namespace {

std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected(std::string(text));
}

// Maps a synchronous result to the client's answer: an error becomes ActionFailed carrying that
// text, with the second field left empty, and success becomes ActionCompleted.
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
  return run_accepted(dispatch::accept(request, host_.catalog_facts()), request.handle);
}

// There is one branch per decision alternative. NotHandled and Refused change nothing except a
// refusal's optional notice; the other branches run a host command, call a collaborator, or start
// asynchronous work that answers ActionPending.
va::ActionOutcome ActionController::run_accepted(const dispatch::Decision& decision,
                                                 va::RequestHandle handle) {
  return std::visit(
      Overloaded{
          [](const dispatch::NotHandled&) -> va::ActionOutcome { return va::ActionNotHandled{}; },
          [&](const dispatch::Refused& r) -> va::ActionOutcome {
            if (r.notice) state_.set_notice(*r.notice);
            return va::ActionFailed{r.text, ""};
          },
          [&](const dispatch::RefreshFolder&) { return answer(run(command::Refresh{})); },
          [&](const dispatch::InvokeControl& c) -> va::ActionOutcome {
            if (!host_.invoke_control(c.invocation)) return va::ActionNotHandled{};
            return va::ActionCompleted{};
          },
          [&](const dispatch::FolderCommand& c) { return answer(folder_command(c.word)); },
          [&](const dispatch::EntryCommand& c) { return answer(entry_command(c)); },
          [&](const dispatch::OpenLocation& c) { return open(c, handle); },
          [&](const dispatch::CreateFolder& c) {
            // The create is attempted only when writable succeeds; otherwise the archive error is
            // passed on unchanged to answer.
            auto ok = writable();
            return answer(ok ? file_ops_.create_folder(c.name) : ok);
          },
          [&](const dispatch::CreateFromTemplate& c) {
            auto ok = writable();
            return answer(ok ? file_ops_.create_from_template(c.template_path) : ok);
          },
          [&](const dispatch::PasteClipboard&) { return paste(handle); },
          [&](const dispatch::RevealRecord& c) {
            return answer(run(command::RevealRecord{c.record_id}));
          },
          [&](const dispatch::RenameEntry& c) {
            auto ok = writable();
            // c.entry indexes state_.entries(), and the rename is given that entry's path and the
            // requested name.
            return answer(ok ? file_ops_.rename(state_.entries().at(c.entry).path, c.new_name)
                             : ok);
          },
          [&](const dispatch::NearbySend& c) { return nearby_send(c, handle); },
          [&](const dispatch::NearbyDecide& c) {
            if (!c.accept) return answer(run(command::DeclineNearbyTransfer{c.transfer}));
            return answer(
                run(command::AcceptNearbyTransfer{c.transfer, c.destination, c.remember}));
          },
          [&](const dispatch::NearbyRetry& c) {
            return answer(run(command::RetryNearbyTransfer{c.transfer}));
          },
          [&](const dispatch::NearbyCancel& c) {
            return answer(run(command::CancelNearbyTransfer{c.transfer}));
          },
          [&](const dispatch::ShareLinkFor& c) { return share_link(c, handle); },
          [&](const dispatch::RemoteDav& c) { return remote_dav(c, handle); },
          [&](const dispatch::RemoteAccountPanel& c) {
            return answer(run(command::ShowRemoteAccount{c.account_id, c.sign_in}));
          },
          [&](const dispatch::RemoteCancel&) {
            return answer(run(command::CancelRemoteOperation{}));
          },
          [&](const dispatch::ResolveConflictOf& c) { return resolve_conflict(c, handle); },
      },
      decision);
}

va::ActionOutcome ActionController::open(const dispatch::OpenLocation& c,
                                         va::RequestHandle handle) {
  // Folders open at once; a file's outcome is the desktop opener's verdict.
  Outcome outcome = navigation_.open_item(c.path, handle);
  if (outcome.notice) state_.set_notice(*outcome.notice);
  // If the opener has already finished (a folder, for example), its completion is taken out of
  // completions_ and returned, whichever outcome alternative it holds. Otherwise the action stays
  // pending under this handle.
  if (auto completion = completions_.take(handle)) {
    return std::visit([](auto done) -> va::ActionOutcome { return done; }, std::move(*completion));
  }
  return va::ActionPending{};
}

va::ActionOutcome ActionController::paste(va::RequestHandle handle) {
  auto ok = writable();
  if (!ok) return answer(ok);
  // paste_for_action answers nullopt when the paste has to wait, which leaves the action pending;
  // a present result is answered at once.
  auto pasted = file_ops_.paste_for_action(handle);
  if (!pasted) return va::ActionPending{};
  return answer(std::move(*pasted));
}

va::ActionOutcome ActionController::nearby_send(const dispatch::NearbySend& c,
                                                va::RequestHandle handle) {
  // Nothing is taken out of an archive other than by extracting it.
  if (auto ok = writable(); !ok) return va::ActionFailed{std::move(ok.error()), ""};
  // The entry is sent as a click would send it: selected alone.
  state_.selection().select_only(c.entry);
  auto sent = nearby_.send_for_action(state_.entries().at(c.entry).path, c.device, handle);
  if (!sent) return va::ActionFailed{std::move(sent.error()), ""};
  return va::ActionPending{};
}

va::ActionOutcome ActionController::share_link(const dispatch::ShareLinkFor& c,
                                               va::RequestHandle handle) {
  // The link is for the named entry alone; its result completes the action later.
  state_.selection().select_only(c.entry);
  Outcome outcome = host_.run(command::CopyShareLink{handle.value});
  if (outcome.error) return va::ActionFailed{*outcome.error, ""};
  return va::ActionPending{};
}

va::ActionOutcome ActionController::remote_dav(const dispatch::RemoteDav& c,
                                               va::RequestHandle handle) {
  (void)completions_.begin(handle);
  Outcome started = remote_.start(c.request, handle);
  if (started.notice) state_.set_notice(*started.notice);
  return va::ActionPending{};
}

va::ActionOutcome ActionController::resolve_conflict(const dispatch::ResolveConflictOf& c,
                                                     va::RequestHandle handle) {
  // The resolution acts on the primary entry, as the menu's does: the named entry alone.
  state_.selection().select_only(c.entry);
  // The conflict id, strategy and version come from the decision, together with the handle's
  // value. Only an immediate error fails the request; otherwise it stays pending.
  Outcome outcome =
      host_.run(command::ResolveConflict{c.conflict, c.strategy, c.version, handle.value});
  if (outcome.error) return va::ActionFailed{*outcome.error, ""};
  return va::ActionPending{};
}

// Outside an archive this succeeds and shows nothing. Inside one, the same localized read-only
// text is set as the window notice and returned as the failure reason, so the client and the
// person at the window see the same words.
std::expected<void, std::string> ActionController::writable() {
  if (!state_.in_archive()) return {};
  const std::string text = i18n::t("files-archive-read-only");
  state_.set_notice(text);
  return fail(text);
}

std::expected<void, std::string> ActionController::run(const command::ExplorerCommand& command) {
  // A command that left nothing to show did not apply; a failure answers with its reason.
  Outcome outcome = host_.run(command);
  if (outcome.error) return fail(*outcome.error);
  // All three must be absent to count as not applied, so a command that only set a notice or
  // opened a sheet still succeeds.
  if (!outcome.changed && !outcome.notice && !outcome.sheet) return fail(dispatch::kNotApplied);
  return {};
}

std::expected<void, std::string> ActionController::folder_command(const std::string& word) {
  auto action = folder_word_action(word);
  // The dispatcher lets through only the words of the table.
  if (!action) return fail(dispatch::kNotApplied);
  // Emptying the Trash is refused as not applied unless the window is showing the Trash. Opening a
  // terminal skips the host command and answers with the navigator's own result.
  if (*action == UserAction::EmptyTrash && !state_.in_trash()) return fail(dispatch::kNotApplied);
  if (*action == UserAction::OpenTerminal) return navigation_.open_terminal();
  const ActionTarget target{.folder = state_.current_folder()};
  // Zoom commands are answered as completed whatever the host returns, so run's not-applied rule
  // is skipped for them.
  if (*action == UserAction::ZoomIn || *action == UserAction::ZoomOut) {
    // The zoom may already be at its limit: the action still did what was asked.
    (void)host_.run(command_of(*action, target));
    return {};
  }
  return run(command_of(*action, target));
}

std::expected<void, std::string> ActionController::entry_command(const dispatch::EntryCommand& c) {
  auto action = entry_word_action(c.word);
  if (!action) return fail(dispatch::kNotApplied);
  // The path is read by index before the selection changes, and the command's target names both
  // the current folder and this path.
  const std::filesystem::path path = state_.entries().at(c.entry).path;
  // The command acts on the selection: the named entry alone.
  state_.selection().select_only(c.entry);
  return run(command_of(*action, {.folder = state_.current_folder(), .entry = path}));
}

}  // namespace files::app
