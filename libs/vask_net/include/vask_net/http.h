#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vask_net/secret_text.h"
#include "vask_net/url.h"

/// A blocking HTTPS client. Every request is verified TLS (never plain HTTP, never an
/// unverified peer), carries the client's user agent and credentials, follows redirects only
/// within the origin it was sent to (credentials never reach another origin, which is not even
/// contacted), reads at most the request's body limit while the body streams in, and ends after
/// the connect timeout, when nothing arrives for the stall timeout, when the request's pace runs
/// out, or when its cancel flag is set. Run it on a worker thread: a call can take as long as
/// those bounds allow.
namespace vask_net::http {

enum class ErrorKind {
  /// The URL cannot be parsed or is not https.
  InvalidUrl,
  /// No connection, or it broke: the network or the server is unreachable.
  Network,
  /// The connect timeout or the stall timeout ran out.
  Timeout,
  /// The server's certificate could not be verified, or TLS failed.
  Tls,
  /// The server redirected to another origin; nothing was sent there.
  CrossOriginRedirect,
  /// More redirects than the client follows, or a redirect without a usable Location.
  BadRedirect,
  /// The response body is longer than the request's limit.
  TooLarge,
  /// The body's sink refused a piece (a download could not be written).
  Sink,
  /// The request's body file could not be opened or read.
  Source,
  /// The request's pace ran out: it took longer than its bytes allowed.
  TooSlow,
  /// The request's cancel flag was set.
  Cancelled,
};

struct Error {
  ErrorKind kind = ErrorKind::Network;
  /// libcurl's description, for logs; never shown as is to people.
  std::string detail;
};

struct Header {
  std::string name;
  std::string value;
};

/// Receives the body piece by piece as it arrives; returns false to stop the transfer.
using BodySink = std::function<bool(std::string_view piece)>;
/// Told how many bytes of the request's body have gone out so far, now and then while it is
/// sent.
using SentProgress = std::function<void(std::uint64_t sent)>;

/// How long one request may take in all, redirects included. The stall timeout alone never ends
/// a server that sends a byte now and then; this does. The request ends as TooSlow once
/// `deadline` has passed, or once it has run longer than `grace` plus one second for every
/// `min_rate` bytes it has moved so far (sent and received). A zero turns its rule off.
struct Pace {
  std::chrono::milliseconds deadline{0};
  std::chrono::milliseconds grace{0};
  std::uint64_t min_rate = 0;
};

/// Set from any thread to stop the requests that watch it; each ends as Cancelled within about
/// a second, and a request that has not started yet is not sent at all.
using CancelFlag = std::atomic<bool>;

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;
  std::string body;
  /// A file sent as the body instead of `body`, streamed from disk as it goes out (an upload);
  /// read again from its start if a same-origin redirect repeats the request.
  std::optional<std::filesystem::path> body_file;
  SentProgress on_sent;
  /// At most this many body bytes are read; one more ends the transfer as TooLarge.
  std::uint64_t body_limit = 1 << 20;
  /// Where the body goes; collected into the response when empty.
  BodySink sink;
  Pace pace;
  /// The flag that cancels the request; it must outlive the call.
  const CancelFlag* cancel = nullptr;
};

struct Response {
  long status = 0;
  /// The URL that answered, after same-origin redirects.
  std::string url;
  /// Empty when the request had a sink.
  std::string body;
};

struct Credentials {
  std::string username;
  SecretText password;
};

struct ClientOptions {
  std::string user_agent;
  /// Certificate authorities to trust instead of the system's: the file named here, else the
  /// file named by $SSL_CERT_FILE (OpenSSL's own variable), else the system's bundle.
  std::optional<std::filesystem::path> ca_file;
  std::chrono::milliseconds connect_timeout{10'000};
  /// Rounded up to whole seconds (libcurl's resolution).
  std::chrono::milliseconds stall_timeout{30'000};
  int max_redirects = 5;
  std::optional<Credentials> credentials;
};

class BlockingClient {
 public:
  explicit BlockingClient(ClientOptions options);
  BlockingClient(BlockingClient&&) noexcept = default;
  BlockingClient& operator=(BlockingClient&&) noexcept = default;

  std::expected<Response, Error> send(const Request& request) const;
  const ClientOptions& options() const { return options_; }

 private:
  std::expected<Response, Error> send_once(const Request& request, const url::Url& target,
                                           std::chrono::steady_clock::time_point started,
                                           std::string* location) const;

  ClientOptions options_;
};

BlockingClient blocking_client(ClientOptions options);

}  // namespace vask_net::http
