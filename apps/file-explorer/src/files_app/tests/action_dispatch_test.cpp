/*
 * Tests accept, which checks an ActionRequest's action id, operation kind and JSON payload against
 * Facts. It answers with not handled, a refusal with text, an accepted user action with its target
 * and entry index, a control invocation, or a remote DAV request. The describe overloads flatten
 * each answer to one line, so every table row lists an action id, kind, payload, expected line and
 * a Given that adjusts the fixture's base facts. Further tests cover one-time links, conflict
 * resolutions checked against the file's history, payloads of the wrong shape, and nearby
 * transfers checked against the runtime's status.
 */
#include "files_app/action_dispatch.h"

#include <gtest/gtest.h>

#include "collab_types/history_projection.h"
#include "files_app/conflict_choices.h"
#include "sys/overloaded.h"

namespace files::app::dispatch {
namespace {

using vask_actions::ActionRequest;
// Short aliases keep each table row on one line.
constexpr OperationKind kInspect = OperationKind::Inspect;
constexpr OperationKind kEffect = OperationKind::Effect;
constexpr OperationKind kNavigate = OperationKind::Navigate;

// The first eight characters of the uuid text; the nearby fixture repeats one byte, so id 0xa1
// prints as a1a1a1a1.
std::string short_id(const collab_types::Uuid& id) {
  return id.to_string().substr(0, 8);
}

/// One line per accepted action of the table.
std::string describe(const Accepted& a) {
  const ActionTarget& t = a.target;
  // The entry's index in facts.entries, or "-" when the action has none.
  const std::string entry = a.entry ? std::to_string(*a.entry) : "-";
  switch (a.action) {
    case UserAction::Refresh:
      return "refresh";
    case UserAction::Open:
      return "open " + t.entry.string();
    case UserAction::NewFolder:
      return "new folder " + t.name;
    case UserAction::NewFromTemplate:
      return "template " + t.template_file.string();
    case UserAction::Paste:
      return "paste";
    case UserAction::Rename:
      return "rename " + entry + " " + t.name;
    case UserAction::SendNearbyTo:
      return "nearby send " + entry + " " + t.nearby.to_string();
    case UserAction::AcceptNearby:
    case UserAction::AcceptNearbyRemember:
      // Both accept actions share a line; remembering the destination appends " kept".
      return "nearby accept " + short_id(t.nearby) + " " + t.destination.string() +
             (a.action == UserAction::AcceptNearbyRemember ? " kept" : "");
    case UserAction::DeclineNearby:
      return "nearby decline " + short_id(t.nearby);
    case UserAction::RetryNearby:
      return "nearby retry " + short_id(t.nearby);
    case UserAction::CancelNearby:
      return "nearby cancel " + short_id(t.nearby);
    case UserAction::ShareLink:
      return "share link " + entry;
    case UserAction::RemoteDetails:
    case UserAction::RemoteSignIn:
      return "account " + t.account + (a.action == UserAction::RemoteSignIn ? " sign-in" : "");
    case UserAction::CancelRemote:
      return "cancel remote";
    case UserAction::RevealRecord:
      return "reveal " + t.record.to_string();
    case UserAction::ResolveKeepCurrent:
    case UserAction::ResolveUseOther:
    case UserAction::ResolveKeepBoth:
      // Conflict and version are cut to their first eight characters, and the strategy comes from
      // strategy_of for the resolve action.
      return "resolve " + entry + " " + t.conflict.substr(0, 8) + " " +
             std::string(collab_types::to_json_name(*strategy_of(a.action))) + " " +
             t.version.substr(0, 8);
    default:
      break;
  }
  // Any other action falls back to its table row: folder actions print their word, and entry
  // actions print the word and the entry index, such as "entry copy 0".
  const ActionRow& row = row_of(a.action);
  if (row.scope == Scope::Folder) return "folder " + std::string(row.word);
  return "entry " + std::string(row.word) + " " + entry;
}

/// One line per answer, so a table row can say what it expects.
std::string describe(const Answer& answer) {
  return std::visit(sys::Overloaded{
                        [](const NotHandled&) { return std::string("not handled"); },
                        [](const Refused& r) { return "refused: " + r.text; },
                        [](const Accepted& a) { return describe(a); },
                        [](const vask_ui::ControlInvocation& c) {
                          return "control " + c.control_id + " " + c.action;
                        },
                        [](const remote::RemoteDavRequest& r) {
                          return "dav " + std::string(remote::operation_word(r.operation)) + " " +
                                 r.account_id + " [" + r.path + "] [" + r.name + "]" +
                                 (r.is_folder ? " folder" : "");
                        },
                    },
                    answer);
}

// Each value changes one fact of the base: Trash, a non-empty clipboard, no Templates folder, a
// location that is not a folder, or a busy remote worker.
enum class Given { Plain, Trash, ClipboardFull, NoTemplatesFolder, NotAFolder, RemoteBusy };

class Dispatch : public ::testing::Test {
 protected:
  // The base lists a.txt at index 0 and folder b at index 1, one place, one template, an enabled
  // account "acc" and a disabled "off". It also holds a remote listing of docs that contains a.txt
  // and folder b.
  Dispatch() {
    model::FileEntry a;
    a.name = "a.txt";
    a.path = "/data/folder/a.txt";
    model::FileEntry b;
    b.name = "b";
    b.path = "/data/folder/b";
    b.is_dir = true;
    entries = {a, b};
    base.folder = "/data/folder";
    base.entries = entries;
    base.places = {{"Home", vask_ui::icons::Icon::Home, "/home/u"}};
    base.templates_folder = "/home/u/Templates";
    base.templates_folder_exists = true;
    base.templates = {"/home/u/Templates/Letter.odt"};
    base.remote.accounts = {{.id = "acc", .label = "Personal cloud"},
                            {.id = "off", .label = "Old server", .enabled = false}};
    base.remote.listing = RemoteLocation{"acc",
                                         "docs",
                                         {{.name = "a.txt", .path = "docs/a.txt"},
                                          {.name = "b", .path = "docs/b", .is_folder = true}}};
  }

  // Returns a copy, so each row starts from the same base. Plain means not in Trash, an empty
  // clipboard, a real folder and an idle remote worker.
  Facts facts(Given given) const {
    Facts f = base;
    f.in_trash = given == Given::Trash;
    f.clipboard_size = given == Given::ClipboardFull ? 1 : 0;
    f.folder_is_directory = given != Given::NotAFolder;
    if (given == Given::NoTemplatesFolder) {
      f.templates_folder.reset();
      f.templates_folder_exists = false;
      f.templates.clear();
    }
    f.remote.busy = given == Given::RemoteBusy;
    return f;
  }

  std::vector<model::FileEntry> entries;
  Facts base;
};

struct Row {
  const char* action;
  OperationKind kind;
  std::string payload;
  std::string expected;
  Given given = Given::Plain;
};

// Builds the id from the path alone, as the catalog does for an entry without a record, and quotes
// it as JSON.
std::string quoted_entry_id(const std::filesystem::path& path) {
  model::FileEntry e;
  e.path = path;
  return "\"" + entry_resource_id(e) + "\"";
}

const std::string kA = quoted_entry_id("/data/folder/a.txt");
const std::string kB = quoted_entry_id("/data/folder/b");
// Names an entry the facts do not list, for the "no longer visible" refusals.
const std::string kGone = "\"files.entry:00000000000000000000000000000000\"";
const std::string kHome = "\"" + place_resource_id("/home/u") + "\"";
const std::string kLetter = "\"" + template_resource_id("/home/u/Templates/Letter.odt") + "\"";

// Joins items that are already JSON text; array({"\"copy\"", kA}) gives ["copy","files.entry:…"].
std::string array(std::initializer_list<std::string> items) {
  std::string out = "[";
  for (const std::string& item : items)
    out += (out.size() > 1 ? "," : "") + item;
  return out + "]";
}

// Refusal lines shared by several rows below.
const std::string kTrashInTrash =
    "refused: Use the separately confirmed permanent-delete action for items already in Trash";
const std::string kInvalid = "refused: file command has an invalid operation kind";
const std::string kNotVisible = "refused: file entry is no longer visible";
const std::string kAccountGone = "refused: remote account is no longer available";
const std::string kRemoteGone = "refused: remote file is no longer available";
/// Every action id with the kinds and payloads that matter, and what the dispatcher decides.
const Row kAcceptanceRows[] = {
    // Refresh ignores its payload and takes only Effect.
    {"files.refresh", kEffect, "null", "refresh"},
    {"files.refresh", kEffect, "not json {", "refresh"},
    {"files.refresh", kNavigate, "null", "not handled"},
    // Open: entries, then places.
    {"files.open", kNavigate, kA, "open /data/folder/a.txt"},
    {"files.open", kNavigate, kHome, "open /home/u"},
    {"files.open", kNavigate, kGone, "refused: file location is no longer available"},
    {"files.open", kEffect, kA, "not handled"},
    {"files.open", kInspect, kA, "not handled"},
    // Folder commands: the word decides the kind.
    {"files.folder-command", kNavigate, "\"up\"", "folder up"},
    {"files.folder-command", kEffect, "\"up\"", kInvalid},
    {"files.folder-command", kInspect, "\"list\"", kInvalid},
    {"files.folder-command", kEffect, "\"terminal\"", "folder terminal"},
    {"files.folder-command", kNavigate, "\"terminal\"", kInvalid},
    {"files.folder-command", kNavigate, "\"hidden\"", "folder hidden"},
    {"files.folder-command", kNavigate, "\"open-terminal\"", "not handled"},
    {"files.folder-command", kEffect, "\"frobnicate\"", "not handled"},
    {"files.folder-command", kEffect, "\"undo-trash\"", "folder undo-trash"},
    {"files.folder-command", kNavigate, "\"empty-trash\"", kInvalid},
    {"files.folder-command", kEffect, "\"add-favorite\"", "folder add-favorite"},
    {"files.folder-command", kEffect, "\"add-favorite\"",
     "refused: the current location cannot be a favourite", Given::NotAFolder},
    // Entry commands: array shape, entry, word, kind, then the Trash rules.
    {"files.entry-command", kEffect, "[]", "refused: missing file command"},
    {"files.entry-command", kEffect, "[\"copy\"]", "refused: missing file resource"},
    {"files.entry-command", kEffect, array({"\"copy\"", kGone}), kNotVisible},
    {"files.entry-command", kEffect, array({"\"frobnicate\"", kA}), "not handled"},
    {"files.entry-command", kEffect, array({"\"copy\"", kA}), "entry copy 0"},
    {"files.entry-command", kNavigate, array({"\"copy\"", kA}), kInvalid},
    {"files.entry-command", kInspect, array({"\"properties\"", kB}), kInvalid},
    {"files.entry-command", kNavigate, array({"\"properties\"", kB}), "entry properties 1"},
    {"files.entry-command", kEffect, array({"\"extract\"", kA}), "entry extract 0"},
    {"files.entry-command", kEffect, array({"\"compress\"", kB}), "entry compress 1"},
    {"files.entry-command", kEffect, array({"\"trash\"", kA}), "entry trash 0"},
    {"files.entry-command", kEffect, array({"\"trash\"", kA}), kTrashInTrash, Given::Trash},
    {"files.entry-command", kEffect, array({"\"restore\"", kA}), "not handled"},
    {"files.entry-command", kEffect, array({"\"restore\"", kA}), "entry restore 0", Given::Trash},
    {"files.entry-command", kEffect, array({"\"purge\"", kA}), "not handled"},
    {"files.entry-command", kEffect, array({"\"purge\"", kA}), "entry purge 0", Given::Trash},
    // The sharing sheet needs grants to show.
    {"files.entry-command", kNavigate, array({"\"sharing\"", kA}),
     "refused: sharing is unavailable for this file"},
    {"files.entry-command", kEffect, array({"\"sharing\"", kA}), kInvalid},
    {"files.entry-command", kEffect, array({"\"retry-transfer\"", kA}), "entry retry-transfer 0"},
    {"files.entry-command", kNavigate, array({"\"send-nearby\"", kA}), "entry send-nearby 0"},
    {"files.entry-command", kEffect, array({"\"send-nearby\"", kA}), kInvalid},
    // Rename.
    {"files.rename", kEffect, "[]", "refused: missing file resource"},
    {"files.rename", kEffect, array({kA}), "refused: missing new file name"},
    {"files.rename", kEffect, array({kGone, "\"x\""}), kNotVisible},
    {"files.rename", kEffect, array({kA, "\"c.txt\""}), "rename 0 c.txt"},
    {"files.rename", kNavigate, array({kA, "\"c.txt\""}), "not handled"},
    // Paste, new folder, templates.
    // The window's own clipboard is empty, yet another application's may hold files.
    {"files.paste", kEffect, "null", "paste"},
    {"files.paste", kEffect, "null", "paste", Given::ClipboardFull},
    {"files.paste", kNavigate, "null", "not handled", Given::ClipboardFull},
    {"files.new-folder", kEffect, "\"Drafts\"", "new folder Drafts"},
    {"files.new-folder", kNavigate, "\"Drafts\"", "not handled"},
    {"files.new-from-template", kEffect, kLetter, "template /home/u/Templates/Letter.odt"},
    {"files.new-from-template", kEffect, kHome, "refused: the template is no longer available"},
    {"files.new-from-template", kEffect, kLetter, "refused: the Templates directory is unavailable",
     Given::NoTemplatesFolder},
    // Records, remote accounts and background actions.
    {"files.reveal-record", kNavigate, "\"nope\"", "refused: invalid collaborative record id"},
    {"files.reveal-record", kEffect, "\"nope\"", "not handled"},
    {"files.reveal-record", kNavigate, "\"123E4567-E89B-12D3-A456-426614174000\"",
     "reveal 123e4567-e89b-12d3-a456-426614174000"},
    {"files.remote-account", kNavigate, "[]", "refused: missing remote account operation"},
    {"files.remote-account", kNavigate, "[\"details\"]", "refused: missing remote account id"},
    {"files.remote-account", kNavigate, "[\"details\",\"gone\"]", kAccountGone},
    {"files.remote-account", kNavigate, "[\"details\",\"acc\"]", "account acc"},
    {"files.remote-account", kNavigate, "[\"reauthenticate\",\"acc\"]", "account acc sign-in"},
    {"files.remote-account", kNavigate, "[\"frobnicate\",\"acc\"]", "not handled"},
    {"files.remote-account", kEffect, "[\"details\",\"acc\"]", "not handled"},
    // The remote guard: busy, kind, account id, account, enabled, operation, entry.
    {"files.remote-dav", kEffect, "[\"browse\",\"acc\"]",
     "refused: a remote operation is already running", Given::RemoteBusy},
    {"files.remote-dav", kNavigate, "[\"browse\",\"acc\"]",
     "refused: remote file operations must be effect actions"},
    {"files.remote-dav", kEffect, "[\"browse\"]", "refused: missing remote account id"},
    {"files.remote-dav", kEffect, "[\"browse\",\"gone\"]", kAccountGone},
    {"files.remote-dav", kEffect, "[\"browse\",\"off\"]", "refused: remote account is disabled"},
    {"files.remote-dav", kEffect, "[\"\",\"acc\"]", "refused: missing remote DAV operation"},
    {"files.remote-dav", kEffect, "[\"upload\",\"acc\"]", "refused: invalid remote file operation"},
    {"files.remote-dav", kEffect, "[\"browse\",\"acc\"]", "dav browse acc [docs] []"},
    {"files.remote-dav", kEffect, "[\"browse\",\"acc\",\"\"]", "dav browse acc [] []"},
    {"files.remote-dav", kEffect, "[\"create-folder\",\"acc\",\"New\"]",
     "dav create-folder acc [docs] [New]"},
    {"files.remote-dav", kEffect, "[\"download\",\"acc\",\"docs/a.txt\"]",
     "dav download acc [docs/a.txt] []"},
    {"files.remote-dav", kEffect, "[\"rename\",\"acc\",\"docs/b\",\"c\"]",
     "dav rename acc [docs/b] [c] folder"},
    {"files.remote-dav", kEffect, "[\"delete\",\"acc\",\"docs/gone.txt\"]", kRemoteGone},
    {"files.remote-dav", kEffect, "[\"delete\",\"acc\"]", kRemoteGone},
    {"files.remote-dav", kEffect, "[\"delete\",\"acc\",\"../etc\"]", kRemoteGone},
    // A cancel is taken while the worker is busy: that is when it is needed.
    {"files.remote-cancel", kEffect, "\"acc\"", "cancel remote", Given::RemoteBusy},
    {"files.remote-cancel", kNavigate, "\"acc\"", "not handled"},
    {"files.share-link", kEffect, kGone, kNotVisible},
    {"files.share-link", kNavigate, kA, "not handled"},
    // Controls take any kind.
    {"vask.ui.control.invoke", kInspect, "\"files.retry\"", "control files.retry invoke"},
    {"vask.ui.control.invoke", kEffect, "\"\"", "not handled"},
    {"files.unknown", kEffect, "null", "not handled"},
};

// Each row is sent as one request on the facts its Given produces; a failure prints the action,
// kind and payload.
TEST_F(Dispatch, AcceptanceMatrix) {
  for (const Row& row : kAcceptanceRows) {
    ActionRequest request{row.action, row.kind, row.payload, {}, {1}};
    EXPECT_EQ(describe(accept(request, facts(row.given))), row.expected)
        << row.action << " " << vask_actions::to_string(row.kind) << " " << row.payload;
  }
}

// A one-time link needs a record and a workspace that offers sharing where the entry is.
TEST_F(Dispatch, OneTimeLinksAreForRecordsWhereSharingIsOffered) {
  // The same file is listed twice, once plain at index 0 and once with a record at index 1. The
  // record id reaches index 1, while the path id kA reaches the plain copy, which has no record to
  // link.
  model::FileEntry shared = entries[0];
  shared.record_id = collab_types::Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
  std::vector<model::FileEntry> listed = {entries[0], shared};
  const std::string record = "\"files.record:123e4567-e89b-12d3-a456-426614174000\"";
  struct Case {
    std::string payload;
    bool offered;
    OperationKind kind;
    std::string expected;
  };
  const std::string kUnavailable = "refused: sharing is unavailable for this file";
  const Case cases[] = {
      {record, true, kEffect, "share link 1"},
      {record, false, kEffect, kUnavailable},
      {kA, true, kEffect, kUnavailable},
      {kGone, true, kEffect, "refused: file entry is no longer visible"},
      {record, true, kNavigate, "not handled"},
  };
  for (const Case& c : cases) {
    Facts f = facts(Given::Plain);
    f.entries = listed;
    // Both listed copies share one path, so the case's offered flag applies to whichever entry the
    // payload names.
    f.sharing_available = [&](const std::filesystem::path&) { return c.offered; };
    ActionRequest request{"files.share-link", c.kind, c.payload, {}, {1}};
    EXPECT_EQ(describe(accept(request, f)), c.expected) << c.payload << " " << c.offered;
  }
}

/// 32 bytes of `b` as the JSON array keys and digests are written as.
std::string bytes_json(int b) {
  std::string out = "[";
  for (int i = 0; i < 32; ++i)
    out += (i > 0 ? "," : "") + std::to_string(b);
  return out + "]";
}

// The record, the conflict and the two versions; ours is listed first among the heads and in the
// conflict.
const std::string kRecord = "11111111-1111-4111-8111-111111111111";
const std::string kConflict = "123e4567-e89b-12d3-a456-426614174000";
const std::string kOurs = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string kTheirs = "bbbbbbbb-0000-4000-8000-000000000002";

/// A version of the conflict's record whose content hash is 32 bytes of `hash`.
std::string version_json(const std::string& id, int hash) {
  return "{\"id\":\"" + id + "\",\"record_id\":\"" + kRecord +
         "\",\"parents\":[],\"actor\":{\"person\":" + bytes_json(3) +
         ",\"device\":" + bytes_json(hash + 4) +
         "},\"timestamp_ms\":1,\"content_hash\":" + bytes_json(hash) +
         ",\"metadata_hash\":" + bytes_json(9) + ",\"provenance\":\"Edit\"}";
}

/// A history of ours (content 1) and theirs (content 2), both heads of one conflict with this
/// status.
std::optional<collab_types::HistoryProjection> conflict_history(const std::string& status) {
  const std::string resolution =
      status == "Open" ? ""
                       : ",\"resolution\":{\"strategy\":\"KeepCurrent\",\"result\":\"" + kOurs +
                             "\",\"actor\":{\"person\":" + bytes_json(3) +
                             ",\"device\":" + bytes_json(5) + "},\"timestamp_ms\":2}";
  return collab_types::parse_history_projection(
      "{\"schema_version\":1,\"record_id\":\"" + kRecord +
      "\",\"total_versions\":2,\"versions_truncated\":false,\"heads\":[\"" + kOurs + "\",\"" +
      kTheirs + "\"],\"versions\":[" + version_json(kOurs, 1) + "," + version_json(kTheirs, 2) +
      "],\"conflicts_truncated\":false,\"conflicts\":[{\"id\":\"" + kConflict +
      "\",\"record_id\":\"" + kRecord + "\",\"versions\":[\"" + kOurs + "\",\"" + kTheirs +
      "\"],\"status\":\"" + status + "\"" + resolution + "}]}");
}

// A resolution is accepted only as the file offers it right now: its open conflict, a strategy
// of the menu and a version of that conflict.
TEST_F(Dispatch, ResolutionsAreAcceptedOnlyAsTheFileOffersThem) {
  // The file's content hash is 32 bytes of 1, the same as ours' content hash and different from
  // theirs.
  model::FileEntry open = entries[0];
  open.history = conflict_history("Open");
  ASSERT_TRUE(open.history.has_value());
  open.content_hash.emplace();
  open.content_hash->fill(1);
  // The resolved copy differs only in its history, whose single conflict is no longer open.
  model::FileEntry resolved = open;
  resolved.history = conflict_history("Resolved");
  ASSERT_TRUE(resolved.history.has_value());

  // The payload is [entry id, conflict id, strategy, version id].
  auto payload = [&](const std::string& strategy, const std::string& v, const std::string& c) {
    return array({kA, "\"" + c + "\"", "\"" + strategy + "\"", "\"" + v + "\""});
  };
  const std::string kGoneOffer = "refused: conflict resolution is no longer offered";
  struct Case {
    std::string payload;
    const model::FileEntry* entry;
    OperationKind kind;
    std::string expected;
  };
  // The first four cases are accepted. The rest are refused: Merge, a version the strategy cannot
  // name, the record id used as the conflict id, a version that is not a uuid, a resolved
  // conflict, an entry with no history, a short array, an entry not listed, and the wrong kind.
  const Case cases[] = {
      {payload("KeepCurrent", kOurs, kConflict), &open, kEffect,
       "resolve 0 123e4567 KeepCurrent aaaaaaaa"},
      {payload("UseOther", kTheirs, kConflict), &open, kEffect,
       "resolve 0 123e4567 UseOther bbbbbbbb"},
      {payload("KeepBoth", kTheirs, kConflict), &open, kEffect,
       "resolve 0 123e4567 KeepBoth bbbbbbbb"},
      // Upper-case ids name the same conflict and version.
      {payload("KeepBoth", "BBBBBBBB-0000-4000-8000-000000000002",
               "123E4567-E89B-12D3-A456-426614174000"),
       &open, kEffect, "resolve 0 123e4567 KeepBoth bbbbbbbb"},
      // Merging is only applied after its review; keeping the current version names ours.
      {payload("Merge", kTheirs, kConflict), &open, kEffect, kGoneOffer},
      {payload("KeepCurrent", kTheirs, kConflict), &open, kEffect, kGoneOffer},
      {payload("UseOther", kOurs, kConflict), &open, kEffect, kGoneOffer},
      {payload("UseOther", kTheirs, kRecord), &open, kEffect, kGoneOffer},
      {payload("UseOther", "not-a-uuid", kConflict), &open, kEffect, kGoneOffer},
      {payload("UseOther", kTheirs, kConflict), &resolved, kEffect, kGoneOffer},
      {payload("UseOther", kTheirs, kConflict), &entries[0], kEffect, kGoneOffer},
      {array({kA, "\"" + kConflict + "\""}), &open, kEffect,
       "refused: missing conflict resolution"},
      {"[]", &open, kEffect, "refused: missing file resource"},
      {array({kGone, "\"" + kConflict + "\"", "\"UseOther\"", "\"" + kTheirs + "\""}), &open,
       kEffect, "refused: file entry is no longer visible"},
      {payload("UseOther", kTheirs, kConflict), &open, kNavigate, "not handled"},
  };
  for (const Case& c : cases) {
    // The case's entry is listed at index 0, so accepted resolutions print entry 0.
    std::vector<model::FileEntry> listed = {*c.entry, entries[1]};
    Facts f = facts(Given::Plain);
    f.entries = listed;
    ActionRequest request{"files.resolve-conflict", c.kind, c.payload, {}, {1}};
    EXPECT_EQ(describe(accept(request, f)), c.expected) << c.payload;
  }
}

// Malformed JSON or a value of the wrong type is refused with the JSON reader's exception text;
// only its prefix is checked.
TEST_F(Dispatch, PayloadsOfTheWrongShapeFailWithTheReadersText) {
  const Row rows[] = {
      {"files.open", kNavigate, "[1", ""},
      {"files.folder-command", kNavigate, "5", ""},
      {"files.entry-command", kEffect, "\"copy\"", ""},
      {"files.entry-command", kEffect, "[\"copy\", 5]", ""},
      {"files.new-folder", kEffect, "null", ""},
      {"files.rename", kEffect, "{}", ""},
      {"vask.ui.control.invoke", kEffect, "7", ""},
      {"files.nearby-send", kEffect, "{}", ""},
      {"files.nearby-decide", kEffect, "[]", ""},
      {"files.nearby-retry", kEffect, "[1]", ""},
  };
  for (const Row& row : rows) {
    ActionRequest request{row.action, row.kind, row.payload, {}, {1}};
    std::string got = describe(accept(request, facts(Given::Plain)));
    EXPECT_TRUE(got.starts_with("refused: [json.exception.")) << row.action << ": " << got;
  }
}

// The runtime's last status as the catalog listed it: a phone online and a watch offline; an
// offer, two failed sends (one the runtime can resume), one in progress and one done.
struct NearbyDispatch : Dispatch {
  // Every byte is set to n, so the printed id repeats it.
  static collab_types::Uuid id(std::uint8_t n) {
    collab_types::Uuid u;
    u.bytes.fill(n);
    return u;
  }
  // The uuid's text as a JSON string.
  static std::string quoted(const collab_types::Uuid& u) { return "\"" + u.to_string() + "\""; }
  // A status carrying only its id and state; every other field keeps its default.
  static runtime_collab::NearbyTransferStatus transfer(std::uint8_t n,
                                                       runtime_collab::NearbyTransferState state) {
    runtime_collab::NearbyTransferStatus t;
    t.transfer_id = id(n);
    t.state = state;
    return t;
  }
  NearbyDispatch() {
    using State = runtime_collab::NearbyTransferState;
    // The phone (id 1) is online and the watch (id 2) is offline.
    base.nearby.devices = {{id(1), "Ada's phone", true}, {id(2), "Ada's watch", false}};
    auto offer = transfer(0xa1, State::Offered);
    offer.direction = runtime_collab::NearbyDirection::Incoming;
    // The incoming offer 0xa1 approves only destination 0xd1 at /w/Documents.
    offer.approved_destinations = {{id(0xd1), "Documents", "/w/Documents"}};
    auto resumable = transfer(0xb1, State::Failed);
    // Two failed sends: 0xb1 can be retried and 0xb2 cannot.
    resumable.retryable = true;
    base.nearby.transfers = {offer, resumable, transfer(0xb2, State::Failed),
                             transfer(0xc1, State::InProgress), transfer(0xc2, State::Completed)};
  }
};

// A send needs a listed entry and an online, known device. A decision needs a transfer still
// offered, and an accept also needs one of its approved destinations. A retry needs a failed,
// retryable transfer, a cancel refuses a completed one, and an unknown decision word is not
// handled.
TEST_F(NearbyDispatch, ChecksDevicesTransfersAndDestinationsAgainstTheRuntimesStatus) {
  const std::string phone = quoted(id(1)), offer = quoted(id(0xa1)), docs = quoted(id(0xd1));
  const Row rows[] = {
      {"files.nearby-send", kEffect, array({kA, phone}), "nearby send 0 " + id(1).to_string()},
      {"files.nearby-send", kNavigate, array({kA, phone}), "not handled"},
      {"files.nearby-send", kEffect, array({kGone, phone}),
       "refused: file entry is no longer visible"},
      {"files.nearby-send", kEffect, array({kA, quoted(id(2))}),
       "refused: nearby device is no longer available"},
      {"files.nearby-send", kEffect, array({kA, "\"dev\""}),
       "refused: nearby device is no longer available"},
      {"files.nearby-decide", kEffect, array({"\"accept\"", offer, docs, "true"}),
       "nearby accept a1a1a1a1 /w/Documents kept"},
      {"files.nearby-decide", kEffect, array({"\"decline\"", offer}), "nearby decline a1a1a1a1"},
      {"files.nearby-decide", kEffect, array({"\"accept\"", offer, quoted(id(0xd2)), "false"}),
       "refused: nearby destination is no longer available"},
      {"files.nearby-decide", kEffect, array({"\"decline\"", quoted(id(0xc1))}),
       "refused: nearby transfer no longer awaits a receiver decision"},
      {"files.nearby-decide", kEffect, array({"\"decline\"", quoted(id(0xee))}),
       "refused: nearby transfer is no longer available"},
      {"files.nearby-decide", kEffect, array({"\"maybe\"", offer}), "not handled"},
      {"files.nearby-retry", kEffect, quoted(id(0xb1)), "nearby retry b1b1b1b1"},
      {"files.nearby-retry", kEffect, quoted(id(0xb2)),
       "refused: nearby transfer is not retryable"},
      {"files.nearby-retry", kEffect, quoted(id(0xa1)),
       "refused: nearby transfer is not retryable"},
      {"files.nearby-retry", kEffect, quoted(id(0xee)),
       "refused: nearby transfer is no longer available"},
      {"files.nearby-cancel", kEffect, quoted(id(0xc1)), "nearby cancel c1c1c1c1"},
      {"files.nearby-cancel", kEffect, quoted(id(0xc2)),
       "refused: nearby transfer is not cancellable"},
      {"files.nearby-cancel", kNavigate, quoted(id(0xc1)), "not handled"},
  };
  // Every row uses the Plain Given, so only the nearby status set by the fixture varies from the
  // base.
  for (const Row& row : rows) {
    ActionRequest request{row.action, row.kind, row.payload, {}, {1}};
    EXPECT_EQ(describe(accept(request, facts(row.given))), row.expected)
        << row.action << " " << row.payload;
  }
}

}  // namespace
}  // namespace files::app::dispatch
