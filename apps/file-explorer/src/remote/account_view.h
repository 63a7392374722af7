#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vask_net/http.h"

/// The remote accounts as the window shows them: read from the desktop's account store with
/// each account's sync status, and the texts that describe them.
namespace files::remote {

enum class Provider { WebDav, Nextcloud };

/// "WebDAV" or "Nextcloud".
std::string_view provider_display_name(Provider provider);
/// The provider of a store's provider word; nullopt for any other word (the account is then
/// unusable).
std::optional<Provider> provider_of(std::string_view word);

enum class AccountState {
  Disabled,
  Pending,
  Connecting,
  Offline,
  NeedsSignIn,
  NeedsAttention,
  Ready
};

/// The short label of a state; none for a disabled account.
std::optional<std::string_view> state_label(AccountState state);
/// The sentence that explains a state; none for a ready account.
std::optional<std::string_view> state_description(AccountState state);

struct RemoteAccount {
  std::string id;
  /// The account's name, what people call it ("Personal cloud").
  std::string label;
  std::optional<Provider> provider;
  bool enabled = true;
  AccountState state = AccountState::Pending;
  /// The settings as text, for the details sheet; nullopt when missing or not text.
  std::optional<std::string> server_url;
  std::optional<std::string> username;
  friend bool operator==(const RemoteAccount&, const RemoteAccount&) = default;
};

/// Where remote work reads and writes, and its bounds. The defaults are the desktop's own
/// files and the production timeouts; tests point them elsewhere.
struct RemoteContext {
  /// The account store; the desktop's when absent.
  std::optional<std::filesystem::path> account_store;
  /// The sync-status file; the desktop's when absent.
  std::optional<std::filesystem::path> status_file;
  /// Certificate authorities to trust instead of the system's (the client's CA option).
  std::optional<std::filesystem::path> ca_file;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds stall_timeout{30'000};
  /// How long a request may take in all, however slowly its bytes come: one that carries no
  /// file (a listing, a change) a minute; a download or an upload half a minute plus a second
  /// for every 8 KiB it has moved, so a 64 MiB file may take over two hours at that rate.
  vask_net::http::Pace request_pace{.deadline = std::chrono::seconds(60)};
  vask_net::http::Pace transfer_pace{.grace = std::chrono::seconds(30), .min_rate = 8 * 1024};
  /// Where downloads are saved.
  std::filesystem::path downloads;
};

/// Every account of the store, in store order, with its state; an unreadable store has none.
std::vector<RemoteAccount> load_account_view(const RemoteContext& context);

/// The account with that id, or nullptr.
const RemoteAccount* find_account(const std::vector<RemoteAccount>& accounts, std::string_view id);

}  // namespace files::remote
