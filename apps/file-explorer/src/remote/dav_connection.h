#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/sync_status.h"
#include "remote/account_view.h"
#include "remote/remote_error.h"
#include "vask_net/http.h"
#include "vask_net/url.h"

/// One account's connection for one remote operation: its root URL, its credential (held only by
/// the HTTP client, never shown, logged or stored) and the status reporter. Made on the worker
/// that runs the operation: reading the vault blocks.
namespace files::remote {

inline constexpr std::string_view kUserAgent = "Vask-Files/0.2";

struct DavConnection {
  std::string account_id;
  /// The account's root: the server URL itself (WebDAV) or its files folder (Nextcloud).
  vask_net::url::Url root;
  vask_net::http::BlockingClient client;
  accounts::AccountSyncReporter reporter;
  /// The paces of requests without and with a file (RemoteContext).
  vask_net::http::Pace request_pace;
  vask_net::http::Pace transfer_pace;
  /// Set by the window to stop the operation; every request of it watches the flag.
  const vask_net::http::CancelFlag* cancel = nullptr;
};

/// Connects to the account: reads the store and the vault and builds the client, whose requests
/// then watch `cancel` when given. Failures:
/// unavailable (no such account, an unknown provider, Nextcloud without files), needs attention
/// (a server URL that is not plain https, a missing user name), sign in (no credential).
std::expected<DavConnection, RemoteError> connect(
    std::string_view account_id, const RemoteContext& context,
    const vask_net::http::CancelFlag* cancel = nullptr);

/// The segments of a path relative to the account's root ("a/b", "/a/b/" alike); "." and ".."
/// are refused as an invalid response, before any request.
std::expected<std::vector<std::string>, RemoteError> relative_segments(std::string_view path);

/// The URL of a relative path below the root; folders end in "/".
vask_net::url::Url url_for(const DavConnection& connection,
                           const std::vector<std::string>& segments, bool folder);

/// Whether a request stops when the operation is cancelled. The clean-up after a cancelled
/// upload must still go out.
enum class Cancellable : bool { No, Yes };

/// Sends one request, at the connection's pace for what it carries (a body file or a sink makes
/// it a transfer). A success (2xx) is the response; otherwise the error that the shared status
/// handling gives: no network or a timeout is offline, 401 and 403 need sign-in, 412 is
/// "changed", a redirect to another origin is refused, a body over its limit is too large, a
/// spent pace is too slow, a cancel is cancelled, anything else needs attention.
std::expected<vask_net::http::Response, RemoteError> exchange(
    const DavConnection& connection, vask_net::http::Request request,
    Cancellable cancellable = Cancellable::Yes);

/// Reports an operation's outcome for the desktop's settings: one report per operation.
void report(const DavConnection& connection, const RemoteError* error);

/// Whether a name may become one path segment: not empty, no "/" or "\", not "." or "..".
/// The failure says which rule the name breaks (NameEmpty, NameSlash or NameInvalid).
std::expected<void, RemoteError> check_new_name(std::string_view name);

}  // namespace files::remote
