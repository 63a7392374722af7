#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The sync status of each account, which the desktop's settings show: the outcome of the last
/// request any program made for the account. It lives in the desktop's state folder,
/// $XDG_STATE_HOME/vask/account-status.json:
///
///   {"schema_version": 1, "accounts": {"personal": "ready", "work": "needs_sign_in"}}
///
/// An account the document does not name is "pending" (not checked yet).
namespace accounts::status {

enum class AccountSyncStatus { Pending, Connecting, Offline, NeedsSignIn, NeedsAttention, Ready };

std::string_view status_word(AccountSyncStatus status);
std::optional<AccountSyncStatus> status_of_word(std::string_view word);

class AccountSyncStatusStore {
 public:
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  /// $XDG_STATE_HOME/vask/account-status.json; nullopt without a home folder.
  static std::optional<std::filesystem::path> default_path();
  /// The statuses as the file has them now; a missing or unreadable file names none.
  static AccountSyncStatusStore open();
  static AccountSyncStatusStore open(const std::filesystem::path& file);

  /// Pending for an account the store does not name.
  AccountSyncStatus get(std::string_view account_id) const;

  /// Records one account's status in the file (read, changed and replaced atomically under a
  /// lock, so two programs reporting at once both land).
  static std::expected<void, std::string> set(const std::filesystem::path& file,
                                              std::string_view account_id,
                                              AccountSyncStatus status);

 private:
  std::map<std::string, AccountSyncStatus, std::less<>> statuses_;
};

}  // namespace accounts::status

namespace accounts {

/// Reports the outcome of remote requests for the desktop's settings. Failures to record are
/// ignored: a status report never changes what the request did.
class AccountSyncReporter {
 public:
  /// Reports into the default status file.
  AccountSyncReporter();
  explicit AccountSyncReporter(std::optional<std::filesystem::path> file)
      : file_(std::move(file)) {}

  void succeeded(std::string_view account_id) const;
  void failed(std::string_view account_id) const;
  void needs_authentication(std::string_view account_id) const;
  void offline(std::string_view account_id) const;

 private:
  void report(std::string_view account_id, status::AccountSyncStatus status) const;
  std::optional<std::filesystem::path> file_;
};

}  // namespace accounts
