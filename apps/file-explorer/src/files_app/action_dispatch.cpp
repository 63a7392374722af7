/*
 * Turns one action request into a dispatcher answer, reading only the facts and before the window
 * changes anything. read routes by action id: control ids and the remote operation come first, and
 * every other id must match its table row's operation kind (the two command-word ids excepted)
 * before its reader in kReaders parses it. Readers parse the JSON payload and resolve resource ids
 * against the facts' entries, places, templates or accounts, answering Refused with a fixed text
 * when something is malformed or gone. accept then sends only Accepted answers through as_offered,
 * which applies the row's own policy when the facts do not offer the action.
 */
#include "files_app/action_dispatch.h"

#include <collab_types/uuid.h>

#include <expected>
#include <nlohmann/json.hpp>
#include <vector>

#include "files_app/conflict_choices.h"
#include "i18n/i18n.h"

namespace files::app::dispatch {

namespace {

using nlohmann::json;
using vask_actions::ActionRequest;

/// The payload read as `T`; a text that is no JSON or has another shape fails with the JSON
/// reader's own error text.
template <class T>
std::expected<T, std::string> read_payload(std::string_view text) {
  // A parse error and a shape mismatch (an array where a string is expected, for example) both
  // throw json::exception, and its what() text becomes the refusal.
  try {
    return json::parse(text).get<T>();
  } catch (const json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

Refused refuse(std::string_view text) {
  return Refused{std::string(text)};
}

/// The entry of the facts whose resource id is `id`, acted on by `action`.
Accepted on_entry(UserAction action, const Facts& facts, std::size_t entry,
                  ActionTarget target = {}) {
  // The folder and entry path are overwritten from the facts, while other target fields such as a
  // new name are kept. entry must be a valid index, as find_entry returns.
  target.folder = facts.folder;
  target.entry = facts.entries[entry].path;
  return Accepted{action, std::move(target), entry};
}

/// A folder or entry command word: the word decides the action and the kind it must come with.
Answer command_word(UserAction action, const ActionRequest& request) {
  // A word that is known but sent with a kind other than its row's is refused, not left unhandled.
  if (row_of(action).kind != request.kind) return refuse(kInvalidKind);
  return Accepted{action};
}

Answer folder_command(const ActionRequest& request, const Facts& facts) {
  auto word = read_payload<std::string>(request.payload);
  if (!word) return Refused{word.error()};
  // The payload is a single JSON string. An unknown word is NotHandled, and only an accepted
  // answer gets the current folder as its target.
  auto action = word_action(Scope::Folder, *word);
  if (!action) return NotHandled{};
  Answer answer = command_word(*action, request);
  if (auto* accepted = std::get_if<Accepted>(&answer)) accepted->target.folder = facts.folder;
  return answer;
}

Answer entry_command(const ActionRequest& request, const Facts& facts) {
  auto words = read_payload<std::vector<std::string>>(request.payload);
  if (!words) return Refused{words.error()};
  if (words->empty()) return refuse("missing file command");
  // The payload is [word, entry id]. The entry is looked up before the word, so an entry that is
  // no longer visible is refused even when the word is unknown.
  if (words->size() < 2) return refuse("missing file resource");
  auto entry = find_entry(facts.entries, (*words)[1]);
  if (!entry) return refuse(kEntryNotVisible);
  auto action = word_action(Scope::Entry, (*words)[0]);
  if (!action) return NotHandled{};
  Answer answer = command_word(*action, request);
  if (std::holds_alternative<Accepted>(answer)) return on_entry(*action, facts, *entry);
  return answer;
}

Answer refresh(const ActionRequest&, const Facts&) {
  return Accepted{UserAction::Refresh};
}

Answer paste(const ActionRequest&, const Facts&) {
  // Another application may hold files while the window's own clipboard is empty: the paste
  // reads the desktop's clipboard first and answers "The clipboard is empty" only then.
  return Accepted{UserAction::Paste};
}

Answer cancel_remote(const ActionRequest&, const Facts&) {
  return Accepted{UserAction::CancelRemote};
}

Answer open_location(const ActionRequest& request, const Facts& facts) {
  auto id = read_payload<std::string>(request.payload);
  if (!id) return Refused{id.error()};
  // Entries are searched before places, so an id that matches both opens the entry. Neither branch
  // sets an entry index or a folder, so if Open's row has Entry scope, as_offered lets it through
  // without asking the facts.
  if (auto entry = find_entry(facts.entries, *id))
    return Accepted{UserAction::Open, {.entry = facts.entries[*entry].path}};
  if (const places::Place* place = find_place(facts.places, *id))
    return Accepted{UserAction::Open, {.entry = place->path}};
  return refuse("file location is no longer available");
}

Answer new_folder(const ActionRequest& request, const Facts&) {
  auto name = read_payload<std::string>(request.payload);
  if (!name) return Refused{name.error()};
  return Accepted{UserAction::NewFolder, {.name = std::move(*name)}};
}

Answer rename_entry(const ActionRequest& request, const Facts& facts) {
  auto words = read_payload<std::vector<std::string>>(request.payload);
  if (!words) return Refused{words.error()};
  if (words->empty()) return refuse("missing file resource");
  if (words->size() < 2) return refuse("missing new file name");
  auto entry = find_entry(facts.entries, (*words)[0]);
  if (!entry) return refuse(kEntryNotVisible);
  return on_entry(UserAction::Rename, facts, *entry, {.name = (*words)[1]});
}

Answer new_from_template(const ActionRequest& request, const Facts& facts) {
  auto id = read_payload<std::string>(request.payload);
  if (!id) return Refused{id.error()};
  if (!facts.templates_folder) return refuse("the Templates directory is unavailable");
  // A template is accepted only if its id is among the template resources the facts list now. The
  // answer takes that thing's own action and target, with no entry index.
  for (const ThingAction& thing : thing_actions(Things::Templates, facts)) {
    if (thing.resource.id == *id) return Accepted{thing.action, thing.target};
  }
  return refuse("the template is no longer available");
}

Answer share_link(const ActionRequest& request, const Facts& facts) {
  auto id = read_payload<std::string>(request.payload);
  if (!id) return Refused{id.error()};
  auto entry = find_entry(facts.entries, *id);
  if (!entry) return refuse(kEntryNotVisible);
  return on_entry(UserAction::ShareLink, facts, *entry);
}

Answer resolve_conflict(const ActionRequest& request, const Facts& facts) {
  auto words = read_payload<std::vector<std::string>>(request.payload);
  if (!words) return Refused{words.error()};
  if (words->empty()) return refuse("missing file resource");
  // The payload is [entry id, conflict id, strategy, version id]. An empty array is reported as a
  // missing entry, and one to three elements as a missing resolution.
  if (words->size() < 4) return refuse("missing conflict resolution");
  auto entry = find_entry(facts.entries, (*words)[0]);
  if (!entry) return refuse(kEntryNotVisible);
  auto conflict = collab_types::Uuid::parse((*words)[1]);
  auto version = collab_types::Uuid::parse((*words)[3]);
  // Only what the file offers right now: its conflict may have been resolved meanwhile.
  auto choice = conflict && version
                    ? find_resolution(facts, facts.entries[*entry], conflict->to_string(),
                                      (*words)[2], version->to_string())
                    : std::nullopt;
  // Both UUIDs are compared in their to_string form rather than as they were sent. An unparsable
  // UUID gives no choice and gets the same refusal as a resolution that is no longer offered.
  if (!choice) return refuse("conflict resolution is no longer offered");
  return on_entry(choice->action, facts, *entry, choice->target);
}

Answer reveal_record(const ActionRequest& request, const Facts&) {
  auto text = read_payload<std::string>(request.payload);
  if (!text) return Refused{text.error()};
  auto id = collab_types::Uuid::parse(*text);
  if (!id) return refuse("invalid collaborative record id");
  return Accepted{UserAction::RevealRecord, {.record = *id}};
}

Answer remote_account(const ActionRequest& request, const Facts& facts) {
  auto words = read_payload<std::vector<std::string>>(request.payload);
  if (!words) return Refused{words.error()};
  if (words->empty()) return refuse("missing remote account operation");
  if (words->size() < 2) return refuse("missing remote account id");
  // The payload is [operation word, account id]. The account is checked before the word, and an
  // accepted answer carries the id in its target.
  if (!remote::find_account(facts.remote.accounts, (*words)[1])) return refuse(kRemoteAccountGone);
  auto action = word_action(Scope::Remote, (*words)[0]);
  if (!action) return NotHandled{};
  return Accepted{*action, {.account = (*words)[1]}};
}

Answer remote_dav(const ActionRequest& request, const Facts& facts) {
  // A busy remote worker is refused first, then a kind other than Effect; the remaining checks on
  // the words belong to remote_guard. What passes is answered as a RemoteDavRequest, so as_offered
  // never sees it.
  if (facts.remote.busy) return refuse(kRemoteRunning);
  if (request.kind != OperationKind::Effect) return refuse(kRemoteNeedsEffect);
  auto words = read_payload<std::vector<std::string>>(request.payload);
  if (!words) return Refused{words.error()};
  auto accepted = remote_guard(facts.remote, *words);
  if (!accepted) return Refused{accepted.error()};
  return std::move(*accepted);
}

Answer control(const ActionRequest& request) {
  // The payload must parse as a JSON string, although the invocation is built from the request
  // itself. A request that yields no invocation is NotHandled.
  auto id = read_payload<std::string>(request.payload);
  if (!id) return Refused{id.error()};
  auto invocation = vask_ui::control_invocation_of(request);
  if (!invocation) return NotHandled{};
  return std::move(*invocation);
}

/// How each action id of the table's rows reads its payload.
struct Reader {
  std::string_view action_id;
  Answer (*read)(const ActionRequest&, const Facts&);
};
// read searches this table linearly. Every id here except the two command-word ids also needs a
// table row with a matching kind, or read never reaches its reader.
constexpr Reader kReaders[] = {
    {"files.folder-command", folder_command},
    {"files.entry-command", entry_command},
    {"files.refresh", refresh},
    {"files.open", open_location},
    {"files.reveal-record", reveal_record},
    {"files.remote-account", remote_account},
    {"files.new-folder", new_folder},
    {"files.new-from-template", new_from_template},
    {"files.paste", paste},
    {"files.rename", rename_entry},
    {"files.share-link", share_link},
    {"files.resolve-conflict", resolve_conflict},
    {"files.nearby-send", nearby_send},
    {"files.nearby-decide", nearby_decide},
    {"files.nearby-retry", nearby_retry},
    {"files.nearby-cancel", nearby_cancel},
    {kRemoteCancelAction, cancel_remote},
};

/// What the dispatcher answers where the facts do not offer an accepted action.
Answer unoffered(const ActionRow& row, Unoffered answer, Accepted accepted) {
  // Unoffered::Run falls through and accepts the action anyway. Refuse uses the row's refusal text
  // and adds the localized notice only when the row names one.
  switch (answer) {
    case Unoffered::Run:
      break;
    case Unoffered::NotHandled:
      return NotHandled{};
    case Unoffered::Refuse: {
      Refused refused{std::string(row.refusal)};
      if (!row.refusal_notice.empty()) refused.notice = i18n::t(row.refusal_notice);
      return refused;
    }
  }
  return accepted;
}

/// The accepted action as the facts offer it: an entry's action about the entry it names (an
/// action that names none, such as opening a place, is not asked about).
Answer as_offered(Accepted accepted, const Facts& facts) {
  const ActionRow& row = row_of(accepted.action);
  const model::FileEntry* entry = accepted.entry ? &facts.entries[*accepted.entry] : nullptr;
  // An Entry-scope action without an entry index is accepted without asking the facts. Otherwise
  // None answers with the row's if_unavailable policy and Disabled with if_disabled.
  if (row.scope == Scope::Entry && entry == nullptr) return accepted;
  switch (offer_of(row, facts, entry)) {
    case Offer::None:
      return unoffered(row, row.if_unavailable, std::move(accepted));
    case Offer::Disabled:
      return unoffered(row, row.if_disabled, std::move(accepted));
    case Offer::Enabled:
      break;
  }
  return accepted;
}

Answer read(const ActionRequest& request, const Facts& facts) {
  const std::string& id = request.action_id;
  // Control presses and the remote operation are read before the table lookup, so neither is
  // checked against a table row here.
  if (id == "vask.ui.control.invoke" || id == "vask.ui.segmented.select") return control(request);
  if (id == "files.remote-dav") return remote_dav(request, facts);
  // The command words come with any kind (the word decides); every other action id of the
  // table with its rows' kind only.
  const bool words = id == "files.folder-command" || id == "files.entry-command";
  const ActionRow* row = row_of_target(id);
  // For example, files.refresh sent with a kind other than its row's is NotHandled, while
  // files.entry-command with any kind reaches its reader, where the word's row decides.
  if (!words && (row == nullptr || row->kind != request.kind)) return NotHandled{};
  for (const Reader& reader : kReaders) {
    if (reader.action_id == id) return reader.read(request, facts);
  }
  return NotHandled{};
}

}  // namespace

Answer accept(const ActionRequest& request, const Facts& facts) {
  Answer answer = read(request, facts);
  if (auto* accepted = std::get_if<Accepted>(&answer)) return as_offered(*accepted, facts);
  return answer;
}

}  // namespace files::app::dispatch
