/*
 * Prepares and runs one account's WebDAV requests. connect reads the account from the store,
 * accepts only a known provider and an https server URL, builds the root URL, takes the credential
 * from the vault and makes a blocking HTTP client. exchange sends a request at the pace its
 * payload calls for and turns transport errors and HTTP statuses into RemoteError kinds. report
 * then turns an operation's outcome into at most one call on the sync reporter. relative_segments
 * and check_new_name validate paths and names before any request is sent.
 */
#include "remote/dav_connection.h"

#include "accounts/account_store.h"
#include "accounts/vault.h"
#include "i18n/i18n.h"

namespace files::remote {
namespace {

namespace http = vask_net::http;
namespace url = vask_net::url;

std::unexpected<RemoteError> fail(RemoteErrorKind kind) {
  return std::unexpected(remote_error(kind));
}

std::expected<url::Url, RemoteError> server_url_of(const accounts::Account& account) {
  auto text = account.text_setting("server_url");
  if (!text) return fail(RemoteErrorKind::NeedsAttention);
  auto parsed = url::parse(*text);
  // Plain https to a named host, with nothing in the URL that could carry or leak a secret.
  if (!parsed || parsed->scheme != "https" || parsed->host.empty() || parsed->user ||
      parsed->password || parsed->query || parsed->fragment) {
    return fail(RemoteErrorKind::NeedsAttention);
  }
  return *parsed;
}

std::expected<url::Url, RemoteError> root_of(const accounts::Account& account, Provider provider) {
  auto server = server_url_of(account);
  // WebDAV uses the server URL itself as the root; a server URL error passes through unchanged for
  // either provider.
  if (!server || provider == Provider::WebDav) return server;
  auto user = account.text_setting("username");
  if (!user || user->empty()) return fail(RemoteErrorKind::NeedsAttention);
  // For Nextcloud the segments remote.php, dav, files and the user name are added as a folder, so
  // the root ends in "/".
  return url::with_segments(*server, {"remote.php", "dav", "files", *user}, true);
}

std::expected<vask_net::SecretText, RemoteError> credential_of(std::string_view account_id) {
  // No vault, no credential: the account needs sign-in. There is no other place to look.
  auto vault = accounts::vault::SecretVault::open();
  if (!vault) return fail(RemoteErrorKind::SignIn);
  auto secret = vault->get(account_id);
  // Both a failed lookup and an absent secret mean the account needs sign-in.
  if (!secret || !*secret) return fail(RemoteErrorKind::SignIn);
  return std::move(**secret);
}

accounts::AccountSyncReporter reporter_of(const RemoteContext& context) {
  // Status reports go to the context's file when given, so tests do not touch the desktop's own
  // file.
  if (context.status_file) return accounts::AccountSyncReporter(context.status_file);
  return accounts::AccountSyncReporter();
}

}  // namespace

std::expected<DavConnection, RemoteError> connect(std::string_view account_id,
                                                  const RemoteContext& context,
                                                  const http::CancelFlag* cancel) {
  // Errors before the reporter exists (no store, no account, an unknown provider) are returned
  // without any status report.
  auto store = context.account_store ? accounts::AccountStore::load(*context.account_store)
                                     : accounts::AccountStore::load();
  if (!store) return fail(RemoteErrorKind::Unavailable);
  const accounts::Account* account = store->get(account_id);
  if (account == nullptr) return fail(RemoteErrorKind::Unavailable);
  auto provider = provider_of(account->provider);
  if (!provider) return fail(RemoteErrorKind::Unavailable);
  // A Nextcloud account whose use_files flag is false is unavailable, as if it did not exist.
  if (*provider == Provider::Nextcloud && account->flag_setting("use_files") == false) {
    return fail(RemoteErrorKind::Unavailable);
  }
  const accounts::AccountSyncReporter reporter = reporter_of(context);
  auto root = root_of(*account, *provider);
  if (!root) {
    // Failures from here on are also recorded: a bad root as a failed account, a missing
    // credential as one that needs authentication.
    reporter.failed(account_id);
    return std::unexpected(root.error());
  }
  auto secret = credential_of(account_id);
  if (!secret) {
    reporter.needs_authentication(account_id);
    return std::unexpected(secret.error());
  }
  http::ClientOptions options{.user_agent = std::string(kUserAgent),
                              .ca_file = context.ca_file,
                              .connect_timeout = context.connect_timeout,
                              .stall_timeout = context.stall_timeout};
  // A missing user name is sent as an empty string; the secret is moved into the client and stays
  // nowhere else in the connection.
  options.credentials =
      http::Credentials{account->text_setting("username").value_or(""), std::move(*secret)};
  // `cancel` is stored as a pointer, not owned, so the flag must outlive every request made
  // through this connection.
  return DavConnection{std::string(account_id),
                       std::move(*root),
                       http::blocking_client(std::move(options)),
                       reporter,
                       context.request_pace,
                       context.transfer_pace,
                       cancel};
}

std::expected<std::vector<std::string>, RemoteError> relative_segments(std::string_view path) {
  std::vector<std::string> out;
  for (std::string_view segment : url::split_path(path)) {
    // Dot segments are refused, so every URL built from these segments stays below the account's
    // root.
    if (segment == "." || segment == "..") return fail(RemoteErrorKind::InvalidResponse);
    out.emplace_back(segment);
  }
  return out;
}

url::Url url_for(const DavConnection& connection, const std::vector<std::string>& segments,
                 bool folder) {
  return url::with_segments(connection.root, segments, folder);
}

std::expected<http::Response, RemoteError> exchange(const DavConnection& connection,
                                                    http::Request request,
                                                    Cancellable cancellable) {
  // Any request with a body file or a sink counts as a transfer and gets transfer_pace; every
  // other request gets request_pace.
  const bool transfer = request.body_file || request.sink;
  request.pace = transfer ? connection.transfer_pace : connection.request_pace;
  // With Cancellable::No the cancel flag is not attached, so clean-up requests still go out after
  // the operation is cancelled.
  if (cancellable == Cancellable::Yes) request.cancel = connection.cancel;
  auto response = connection.client.send(request);
  if (!response) {
    switch (response.error().kind) {
      case http::ErrorKind::Network:
      case http::ErrorKind::Timeout:
        return fail(RemoteErrorKind::Offline);
      case http::ErrorKind::TooSlow:
        return fail(RemoteErrorKind::TooSlow);
      case http::ErrorKind::Cancelled:
        return fail(RemoteErrorKind::Cancelled);
      case http::ErrorKind::CrossOriginRedirect:
        return fail(RemoteErrorKind::CrossOriginRedirect);
      case http::ErrorKind::TooLarge:
        return fail(RemoteErrorKind::TooLarge);
      case http::ErrorKind::Source:
        return fail(RemoteErrorKind::SourceUnreadable);
      // Every other transport error kind needs attention.
      default:
        return fail(RemoteErrorKind::NeedsAttention);
    }
  }
  const long status = response->status;
  // An HTTP answer counts as success only when its status is 2xx. For example, 404 or 500, and any
  // 3xx that reaches here, all become NeedsAttention.
  if (status == 401 || status == 403) return fail(RemoteErrorKind::SignIn);
  if (status == 412) return fail(RemoteErrorKind::Changed);
  if (status < 200 || status > 299) return fail(RemoteErrorKind::NeedsAttention);
  return std::move(*response);
}

// Records at most one status per call. Cancelled records nothing; success and Changed count as
// success; Offline and TooSlow count as offline; SignIn counts as needing authentication. Other
// kinds count as failed only when is_account_failure holds for them, and the rest make no report.
void report(const DavConnection& connection, const RemoteError* error) {
  const auto& reporter = connection.reporter;
  const std::string& id = connection.account_id;
  if (error != nullptr && error->kind == RemoteErrorKind::Cancelled) {
    // Stopped by the person: nothing was learnt about the account.
    return;
  }
  if (error == nullptr || error->kind == RemoteErrorKind::Changed) {
    // A refused precondition is the server answering properly: the account itself is fine.
    reporter.succeeded(id);
  } else if (error->kind == RemoteErrorKind::Offline || error->kind == RemoteErrorKind::TooSlow) {
    // A server that answers too slowly to use is, for the person, as good as unreachable.
    reporter.offline(id);
  } else if (error->kind == RemoteErrorKind::SignIn) {
    reporter.needs_authentication(id);
  } else if (is_account_failure(*error)) {
    reporter.failed(id);
  }
}

// The checks run in order: empty first, then a slash or a dot name, then a backslash or an
// embedded NUL. So "a/b" and ".." give NameSlash, while "a\b" gives NameInvalid.
std::expected<void, RemoteError> check_new_name(std::string_view name) {
  if (name.empty()) return fail(RemoteErrorKind::NameEmpty);
  if (name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return fail(RemoteErrorKind::NameSlash);
  }
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return fail(RemoteErrorKind::NameInvalid);
  }
  return {};
}

}  // namespace files::remote
