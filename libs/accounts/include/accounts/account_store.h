#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The desktop's external file accounts, as its settings keep them in the account store: one
/// JSON document, "accounts.json" in the desktop's configuration folder "vask"
/// ($XDG_CONFIG_HOME/vask/accounts.json). The store holds no secrets; each account's credential
/// is in the secret vault (vault.h) under the account's id.
///
///   {"schema_version": 1,
///    "accounts": [{"id": "personal", "provider": "nextcloud", "name": "Personal cloud",
///                  "enabled": true, "server_url": "https://cloud.example.org",
///                  "username": "alice", "use_files": true}]}
///
/// "id" (non-empty text) and "provider" (text) are required; "name" (text, the label; the id when
/// absent), "enabled" (flag, true when absent) and the settings "server_url", "username" and
/// "use_files" are optional. Settings are kept with whatever JSON type they have, so that a
/// reader can tell a missing setting from one of the wrong type. A record with a key outside this
/// list, or with an id already taken, is left out; a document that is not this shape (or larger
/// than 1 MiB, or with duplicate keys) is refused whole.
namespace accounts {

/// A setting's value as the document has it.
using SettingValue = std::variant<std::nullptr_t, bool, double, std::string>;

struct Account {
  std::string id;
  std::string provider;
  std::string name;
  bool enabled = true;
  std::map<std::string, SettingValue, std::less<>> settings;

  /// The setting when it is text; nullopt when missing or of another type.
  std::optional<std::string> text_setting(std::string_view key) const;
  /// The setting when it is a flag; nullopt when missing or of another type.
  std::optional<bool> flag_setting(std::string_view key) const;
  bool has_setting(std::string_view key) const { return settings.contains(key); }
  /// The label people see: the name, or the id when there is none.
  const std::string& label() const { return name.empty() ? id : name; }
};

class AccountStore {
 public:
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  /// $XDG_CONFIG_HOME/vask/accounts.json; nullopt without a home folder.
  static std::optional<std::filesystem::path> default_path();
  /// The store at the default path; a store that does not exist yet has no accounts.
  static std::expected<AccountStore, std::string> load();
  static std::expected<AccountStore, std::string> load(const std::filesystem::path& file);
  /// Parses a document (the file's bytes).
  static std::expected<AccountStore, std::string> parse(std::string_view document);
  /// Writes the accounts atomically (what the desktop's settings do; tests and demos too).
  static std::expected<void, std::string> save(const std::filesystem::path& file,
                                               const std::vector<Account>& accounts);

  /// The account with that id, or nullptr.
  const Account* get(std::string_view id) const;
  const std::vector<Account>& accounts() const { return accounts_; }

 private:
  std::vector<Account> accounts_;
};

}  // namespace accounts
