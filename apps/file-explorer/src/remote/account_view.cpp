/*
 * Builds the window's list of remote accounts. Each account in the desktop's account store, or in
 * the store named by the context, is paired with its sync status from the status store. A disabled
 * account shows as Disabled whatever its status. The remaining functions turn provider words and
 * states into the texts the window shows.
 */
#include "remote/account_view.h"

#include "accounts/account_store.h"
#include "accounts/sync_status.h"

namespace files::remote {
namespace {

using accounts::status::AccountSyncStatus;

// A one-to-one mapping of sync statuses; a value outside the listed enumerators falls back to
// Pending.
AccountState state_of(AccountSyncStatus status) {
  switch (status) {
    case AccountSyncStatus::Pending:
      return AccountState::Pending;
    case AccountSyncStatus::Connecting:
      return AccountState::Connecting;
    case AccountSyncStatus::Offline:
      return AccountState::Offline;
    case AccountSyncStatus::NeedsSignIn:
      return AccountState::NeedsSignIn;
    case AccountSyncStatus::NeedsAttention:
      return AccountState::NeedsAttention;
    case AccountSyncStatus::Ready:
      return AccountState::Ready;
  }
  return AccountState::Pending;
}

}  // namespace

std::string_view provider_display_name(Provider provider) {
  // Any provider other than Nextcloud, which means WebDav, shows as "WebDAV".
  return provider == Provider::Nextcloud ? "Nextcloud" : "WebDAV";
}

// An exact, case-sensitive match: "WebDAV" or "Nextcloud" written with capitals gives nullopt.
std::optional<Provider> provider_of(std::string_view word) {
  if (word == "webdav") return Provider::WebDav;
  if (word == "nextcloud") return Provider::Nextcloud;
  return std::nullopt;
}

std::optional<std::string_view> state_label(AccountState state) {
  switch (state) {
    case AccountState::Disabled:
      return std::nullopt;
    case AccountState::Pending:
      return "Not checked yet";
    case AccountState::Connecting:
      return "Connecting";
    case AccountState::Offline:
      return "Offline";
    case AccountState::NeedsSignIn:
    // Both states share one label; state_description tells them apart.
    case AccountState::NeedsAttention:
      return "Needs attention";
    case AccountState::Ready:
      return "Ready to mount";
  }
  return std::nullopt;
}

std::optional<std::string_view> state_description(AccountState state) {
  switch (state) {
    case AccountState::Disabled:
      return "This account is disabled in Settings";
    case AccountState::Pending:
      return "The account has not been checked yet";
    case AccountState::Connecting:
      return "This account is connecting";
    case AccountState::Offline:
      return "This account is waiting for a network connection";
    case AccountState::NeedsSignIn:
      return "Sign in again in Settings before opening files";
    case AccountState::NeedsAttention:
      return "This account needs attention in Settings";
    case AccountState::Ready:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<RemoteAccount> load_account_view(const RemoteContext& context) {
  auto store = context.account_store ? accounts::AccountStore::load(*context.account_store)
                                     : accounts::AccountStore::load();
  // An unreadable store yields an empty list. The status store, by contrast, is opened without a
  // failure check.
  if (!store) return {};
  const auto statuses = context.status_file
                            ? accounts::status::AccountSyncStatusStore::open(*context.status_file)
                            : accounts::status::AccountSyncStatusStore::open();
  std::vector<RemoteAccount> out;
  for (const accounts::Account& account : store->accounts()) {
    RemoteAccount view{.id = account.id,
                       .label = account.label(),
                       .provider = provider_of(account.provider),
                       .enabled = account.enabled,
                       .state = state_of(statuses.get(account.id)),
                       .server_url = account.text_setting("server_url"),
                       .username = account.text_setting("username")};
    // Disabled overrides whatever status was read.
    if (!account.enabled) view.state = AccountState::Disabled;
    out.push_back(std::move(view));
  }
  return out;
}

// Linear scan returning the first match. The pointer is into `accounts` and becomes invalid once
// that vector changes.
const RemoteAccount* find_account(const std::vector<RemoteAccount>& accounts, std::string_view id) {
  for (const RemoteAccount& account : accounts) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

}  // namespace files::remote
