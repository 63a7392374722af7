#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vask_net/secret_text.h"

/// The secret vault: the desktop keyring, reached through the Secret Service on the session bus
/// (libsecret). Each account's credential is one item with the attribute "vask-account" set to
/// the account's id (`secret-tool store --label=... vask-account ID` stores one by hand). There
/// is no other place a credential is kept: without a reachable Secret Service there is no
/// credential. Every call blocks on D-Bus (bounded by its call timeout): call it on a worker.
namespace accounts::vault {

class SecretVault {
 public:
  /// Connects to the Secret Service; fails when none is reachable.
  static std::expected<SecretVault, std::string> open();

  /// The account's credential; nullopt when the vault holds none (or holds it locked).
  std::expected<std::optional<vask_net::SecretText>, std::string> get(
      std::string_view account_id) const;
  /// Stores the credential in the default collection (which must be unlocked).
  std::expected<void, std::string> store(std::string_view account_id, std::string_view label,
                                         const vask_net::SecretText& secret) const;
  std::expected<void, std::string> clear(std::string_view account_id) const;

 private:
  SecretVault() = default;
};

}  // namespace accounts::vault
