/*
 * Keeps each account's sync status in a small JSON document and reads it back. Status words go
 * both ways through the kWords table. open reads the file once into a map and get answers from
 * that snapshot, so changes made later by other programs are seen only by a store opened again.
 * set is static and works on the file itself: it takes a lock file, rereads the document, changes
 * one entry and rewrites the whole document. AccountSyncReporter maps request outcomes to statuses
 * and calls set, discarding its result.
 */
#include "accounts/sync_status.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "document_file.h"
#include "xdg_paths/xdg_paths.h"

namespace accounts::status {
namespace {

using nlohmann::json;

// One row per enumerator; status_word and status_of_word both scan this table.
constexpr std::pair<AccountSyncStatus, std::string_view> kWords[] = {
    {AccountSyncStatus::Pending, "pending"},
    {AccountSyncStatus::Connecting, "connecting"},
    {AccountSyncStatus::Offline, "offline"},
    {AccountSyncStatus::NeedsSignIn, "needs_sign_in"},
    {AccountSyncStatus::NeedsAttention, "needs_attention"},
    {AccountSyncStatus::Ready, "ready"},
};

/// The statuses of a document; an unreadable one names none.
std::map<std::string, AccountSyncStatus, std::less<>> read_statuses(
    const std::filesystem::path& file) {
  std::map<std::string, AccountSyncStatus, std::less<>> out;
  auto bytes = detail::read_document(file, AccountSyncStatusStore::kMaxBytes);
  if (!bytes || !*bytes) return out;
  // Parsed without exceptions: bad text gives a discarded value, which is not an object, so the
  // result is empty.
  json document = json::parse(**bytes, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object() || document.value("schema_version", json()) != json(1)) return out;
  const json& accounts = document.value("accounts", json());
  if (!accounts.is_object()) return out;
  for (const auto& [id, word] : accounts.items()) {
    // Entries that are not text or not a known word are skipped, and set drops them when it
    // rewrites the file.
    if (!word.is_string()) continue;
    if (auto status = status_of_word(word.get<std::string>())) out.emplace(id, *status);
  }
  return out;
}

/// Holds an exclusive lock on "<file>.lock" while alive.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // A separate lock file, because write_document replaces the document itself, so a lock held on
    // the old document would not exclude a writer that opens the new one.
    fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // Retries only on EINTR; if open or flock fails, the object holds no lock and set goes on
      // without one.
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    // Closing the descriptor releases the flock lock.
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string_view status_word(AccountSyncStatus status) {
  for (const auto& [s, word] : kWords) {
    if (s == status) return word;
  }
  return "pending";
}

std::optional<AccountSyncStatus> status_of_word(std::string_view word) {
  for (const auto& [s, w] : kWords) {
    if (w == word) return s;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> AccountSyncStatusStore::default_path() {
  auto state = xdg_paths::state_dir();
  if (!state) return std::nullopt;
  return *state / "vask" / "account-status.json";
}

AccountSyncStatusStore AccountSyncStatusStore::open() {
  auto path = default_path();
  return path ? open(*path) : AccountSyncStatusStore{};
}

AccountSyncStatusStore AccountSyncStatusStore::open(const std::filesystem::path& file) {
  AccountSyncStatusStore store;
  store.statuses_ = read_statuses(file);
  return store;
}

AccountSyncStatus AccountSyncStatusStore::get(std::string_view account_id) const {
  auto found = statuses_.find(account_id);
  return found == statuses_.end() ? AccountSyncStatus::Pending : found->second;
}

std::expected<void, std::string> AccountSyncStatusStore::set(const std::filesystem::path& file,
                                                             std::string_view account_id,
                                                             AccountSyncStatus status) {
  FileLock lock(file);
  // Reread under the lock so a status another program wrote just before is kept.
  auto statuses = read_statuses(file);
  statuses.insert_or_assign(std::string(account_id), status);
  json accounts = json::object();
  for (const auto& [id, s] : statuses)
    accounts[id] = status_word(s);
  json document = {{"schema_version", 1}, {"accounts", std::move(accounts)}};
  return detail::write_document(file, document.dump(2) + "\n");
}

}  // namespace accounts::status

namespace accounts {

using status::AccountSyncStatus;

AccountSyncReporter::AccountSyncReporter()
    : file_(status::AccountSyncStatusStore::default_path()) {}

void AccountSyncReporter::succeeded(std::string_view id) const {
  report(id, AccountSyncStatus::Ready);
}
void AccountSyncReporter::failed(std::string_view id) const {
  report(id, AccountSyncStatus::NeedsAttention);
}
void AccountSyncReporter::needs_authentication(std::string_view id) const {
  report(id, AccountSyncStatus::NeedsSignIn);
}
void AccountSyncReporter::offline(std::string_view id) const {
  report(id, AccountSyncStatus::Offline);
}

void AccountSyncReporter::report(std::string_view id, AccountSyncStatus status) const {
  // With no status path (no state folder) nothing is recorded; a failed write is ignored.
  if (file_) (void)status::AccountSyncStatusStore::set(*file_, id, status);
}

}  // namespace accounts
