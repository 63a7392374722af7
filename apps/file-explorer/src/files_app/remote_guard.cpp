/*
 * Turns the words of a remote DAV payload into a RemoteDavRequest, checked against the window's
 * RemoteFacts. The account is checked before the operation word. Browse and CreateFolder take
 * their path from the words or from the folder on view. Download, Rename and Delete must name an
 * entry of the latest listing of that same account. Every refusal comes back as the error string,
 * with the "gone" texts taken from the header's constants.
 */
#include "files_app/remote_guard.h"

namespace files::app {
namespace {

std::unexpected<std::string> refuse(std::string_view text) {
  return std::unexpected(std::string(text));
}

// Past the end this gives an empty string, so callers test emptiness rather than size; an
// explicitly empty word reads the same as a missing one.
std::string word(const std::vector<std::string>& words, std::size_t index) {
  return index < words.size() ? words[index] : std::string();
}

}  // namespace

// Matches only when the listing belongs to this account, by the first exact path match; the
// pointer points into listing->entries and stays valid only while the facts are unchanged.
const remote::RemoteEntry* RemoteFacts::entry(std::string_view account_id,
                                              std::string_view path) const {
  if (!listing || listing->account_id != account_id) return nullptr;
  for (const remote::RemoteEntry& e : listing->entries) {
    if (e.path == path) return &e;
  }
  return nullptr;
}

// Gives an empty string when there is no listing or it shows another account.
std::string RemoteFacts::folder_of(std::string_view account_id) const {
  return listing && listing->account_id == account_id ? listing->folder : std::string();
}

std::expected<remote::RemoteDavRequest, std::string> remote_guard(
    const RemoteFacts& facts, const std::vector<std::string>& words) {
  using remote::RemoteOperation;
  // The account is checked before the operation, so ["bogus", "gone-id"] is refused as a gone
  // account, not as an invalid operation.
  const std::string account_id = word(words, 1);
  if (account_id.empty()) return refuse("missing remote account id");
  const remote::RemoteAccount* account = remote::find_account(facts.accounts, account_id);
  if (account == nullptr) return refuse(kRemoteAccountGone);
  if (!account->enabled) return refuse("remote account is disabled");
  // This emptiness test also guards the words[0] read on the next line.
  if (word(words, 0).empty()) return refuse("missing remote DAV operation");
  auto operation = remote::operation_of_word(words[0]);
  if (!operation) return refuse("invalid remote file operation");
  remote::RemoteDavRequest request{.account_id = account_id, .operation = *operation};
  switch (*operation) {
    case RemoteOperation::Browse:
      // The test is on the word count, not on word(), so ["browse", "a1", ""] browses the empty
      // path, while ["browse", "a1"] browses folder_of("a1").
      request.path = words.size() > 2 ? words[2] : facts.folder_of(account_id);
      return request;
    case RemoteOperation::CreateFolder:
      // A new folder always goes into the folder on view; the name is not checked here and may be
      // empty.
      request.path = facts.folder_of(account_id);
      request.name = word(words, 2);
      return request;
    case RemoteOperation::Download:
    case RemoteOperation::Rename:
    case RemoteOperation::Delete:
      break;
    case RemoteOperation::Upload:
      // No word names an upload; only the window starts one.
      return refuse("invalid remote file operation");
  }
  // With fewer than three words this looks up the empty path, and the size test below refuses it
  // even if such an entry exists.
  const remote::RemoteEntry* entry = facts.entry(account_id, word(words, 2));
  if (entry == nullptr || words.size() < 3) return refuse(kRemoteFileGone);
  // The folder flag comes from the listing, not the words; the fourth word is the new name for
  // Rename and is empty when absent.
  request.path = entry->path;
  request.is_folder = entry->is_folder;
  request.name = word(words, 3);
  return request;
}

}  // namespace files::app
