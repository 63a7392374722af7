/*
 * Runs each hop of a request on a fresh libcurl easy handle. send() checks the URL and walks the
 * redirects, and send_once() configures and performs one hop. A Transfer record passed as the user
 * pointer is shared by write_piece, read_piece and on_progress, and kind_of turns the flags they
 * leave, plus libcurl's code, into an ErrorKind. libcurl never follows redirects itself: send()
 * resolves each Location and enforces the origin rule. The pace clock starts once in send() and
 * spans every hop.
 */
#include "vask_net/http.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace vask_net::http {
namespace {

using Clock = std::chrono::steady_clock;
using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// curl_global_init must run before the first easy handle is made; call_once keeps it to one run
// even when several workers start together.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::unexpected<Error> fail(ErrorKind kind, std::string detail) {
  return std::unexpected(Error{kind, std::move(detail)});
}

/// Why a transfer was stopped from its progress callback.
enum class Stop { None, TooSlow, Cancelled };

/// What one transfer has read so far.
struct Transfer {
  CURL* easy = nullptr;
  const Request* request = nullptr;
  /// When the request's first hop began: its pace counts from there.
  Clock::time_point started;
  Stop stop = Stop::None;
  std::string body;
  std::uint64_t received = 0;
  bool too_large = false;
  bool sink_refused = false;
  /// The body file being sent, and whether reading it failed.
  std::FILE* source = nullptr;
  bool source_failed = false;
  /// Decided at the first piece, once the status is known: only a success's body goes to the
  /// sink, so a redirect's or an error's text never lands in a download.
  std::optional<bool> to_sink;
};

// Returning less than the piece's size makes libcurl fail with CURLE_WRITE_ERROR, and the flag set
// just before tells kind_of why. With the default limit of 1,048,576, a piece taking the count
// from 1,048,570 to 1,048,580 is refused whole.
std::size_t write_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  t->received += bytes;
  if (t->received > t->request->body_limit) {
    t->too_large = true;
    return 0;
  }
  if (!t->to_sink) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    t->to_sink = t->request->sink && status >= 200 && status < 300;
  }
  if (*t->to_sink) {
    if (!t->request->sink(std::string_view(data, bytes))) {
      t->sink_refused = true;
      return 0;
    }
  } else {
    t->body.append(data, bytes);
  }
  return bytes;
}

// Zero with no stream error is end of file, which ends the body. A read error aborts the upload
// and sets source_failed, so the result is Source.
std::size_t read_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t read = std::fread(data, 1, size * count, t->source);
  if (read == 0 && std::ferror(t->source) != 0) {
    t->source_failed = true;
    return CURL_READFUNC_ABORT;
  }
  return read;
}

bool cancelled(const Request& request) {
  return request.cancel != nullptr && request.cancel->load(std::memory_order_relaxed);
}

/// Whether a request that has moved `moved` bytes in `elapsed` has outrun its pace.
bool out_of_pace(const Pace& pace, Clock::duration elapsed, std::uint64_t moved) {
  if (pace.deadline.count() > 0 && elapsed > pace.deadline) return true;
  if (pace.min_rate == 0) return false;
  // Example: grace 10 s, min_rate 1000 and 5000 bytes moved earn 5 s, so the request is out of
  // pace once it has run longer than 15 s.
  const std::chrono::duration<double> earned(static_cast<double>(moved) /
                                             static_cast<double>(pace.min_rate));
  return elapsed > pace.grace + earned;
}

/// Called often while bytes move and about once a second while none do, so a cancel or a spent
/// pace ends the transfer within about a second whatever the server does.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  // received and sent come from the current hop's handle only, while elapsed runs from the first
  // hop. A nonzero return aborts the transfer; stop records why, because libcurl's code says only
  // that a callback stopped it. A cancel wins over the pace.
  auto* t = static_cast<Transfer*>(user);
  const Request& request = *t->request;
  if (request.on_sent) request.on_sent(static_cast<std::uint64_t>(sent));
  const auto moved = static_cast<std::uint64_t>(received) + static_cast<std::uint64_t>(sent);
  if (cancelled(request)) {
    t->stop = Stop::Cancelled;
  } else if (out_of_pace(request.pace, Clock::now() - t->started, moved)) {
    t->stop = Stop::TooSlow;
  }
  return t->stop == Stop::None ? 0 : 1;
}

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

/// Sends the request's body file: streamed from disk, its size announced up front.
std::expected<File, Error> attach_body_file(CURL* e, Transfer& transfer) {
  // The returned File owns the stream that transfer.source points to, so the caller must hold it
  // until curl_easy_perform returns. Opening the file again for each hop restarts the body at byte
  // zero.
  const std::filesystem::path& path = *transfer.request->body_file;
  File file(std::fopen(path.c_str(), "rbe"), std::fclose);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!file || ec) return fail(ErrorKind::Source, "cannot read " + path.string());
  transfer.source = file.get();
  curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(e, CURLOPT_READFUNCTION, read_piece);
  curl_easy_setopt(e, CURLOPT_READDATA, &transfer);
  return file;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The flags are checked before the code, because an abort from a callback reaches here as a
// generic code. CURLE_FILESIZE_EXCEEDED comes from the MAXFILESIZE limit set in send_once.
ErrorKind kind_of(CURLcode code, const Transfer& t) {
  if (t.source_failed) return ErrorKind::Source;
  if (t.stop == Stop::Cancelled) return ErrorKind::Cancelled;
  if (t.stop == Stop::TooSlow) return ErrorKind::TooSlow;
  switch (code) {
    case CURLE_WRITE_ERROR:
      if (t.too_large) return ErrorKind::TooLarge;
      return t.sink_refused ? ErrorKind::Sink : ErrorKind::Network;
    case CURLE_FILESIZE_EXCEEDED:
      return ErrorKind::TooLarge;
    case CURLE_OPERATION_TIMEDOUT:
      return ErrorKind::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return ErrorKind::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return ErrorKind::InvalidUrl;
    default:
      return ErrorKind::Network;
  }
}

std::optional<std::filesystem::path> ca_file_of(const ClientOptions& options) {
  if (options.ca_file) return options.ca_file;
  if (const char* env = std::getenv("SSL_CERT_FILE"); env != nullptr && *env != '\0') return env;
  return std::nullopt;
}

HeaderList header_list(const Request& request) {
  curl_slist* list = nullptr;
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  for (const Header& header : request.headers)
    list = curl_slist_append(list, (header.name + ": " + header.value).c_str());
  return HeaderList(list, curl_slist_free_all);
}

// Only https is allowed, both for the first request and for redirects. FOLLOWLOCATION is off,
// which hands every redirect to send(). NOSIGNAL keeps libcurl's timeouts off signals, as worker
// threads need.
void set_security(CURL* easy, const ClientOptions& options) {
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (auto ca = ca_file_of(options)) curl_easy_setopt(easy, CURLOPT_CAINFO, ca->c_str());
  // Loopback never goes through a proxy.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  // A transfer that moves less than one byte a second for the whole stall time ends.
  const long stall_seconds = static_cast<long>((options.stall_timeout.count() + 999) / 1000);
  // Example: 1500 ms gives (1500 + 999) / 1000 = 2 s; 0 ms gives 0, which the max raises to 1 s.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, stall_seconds));
}

}  // namespace

BlockingClient::BlockingClient(ClientOptions options) : options_(std::move(options)) {}

BlockingClient blocking_client(ClientOptions options) {
  return BlockingClient(std::move(options));
}

// Performs one hop. A redirect is returned as a normal Response, with its raw Location in
// `location`; any Error ends the whole send().
std::expected<Response, Error> BlockingClient::send_once(const Request& request,
                                                         const url::Url& target,
                                                         Clock::time_point started,
                                                         std::string* location) const {
  global_init();
  Easy easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return fail(ErrorKind::Network, "curl_easy_init failed");
  CURL* e = easy.get();
  const std::string address = target.text();
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  set_security(e, options_);
  curl_easy_setopt(e, CURLOPT_USERAGENT, options_.user_agent.c_str());
  if (request.method != "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  Transfer transfer{.easy = e, .request = &request, .started = started};
  File body_file(nullptr, std::fclose);
  if (request.body_file) {
    auto attached = attach_body_file(e, transfer);
    if (!attached) return std::unexpected(attached.error());
    body_file = std::move(*attached);
  } else if (!request.body.empty()) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  // libcurl skips the progress callback unless NOPROGRESS is 0; without it, cancel and pace would
  // never be checked.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
  HeaderList headers = header_list(request);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  // A per-hop copy of the password for libcurl, wiped after the transfer whatever its result.
  std::string password;
  if (options_.credentials) {
    password = options_.credentials->password.reveal();
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_USERNAME, options_.credentials->username.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.c_str());
  }
  // Lets libcurl refuse a body whose announced size is already over the limit; write_piece still
  // counts the bytes of bodies that announce no size.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.body_limit));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_piece);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(e);
  wipe(password);
  if (code != CURLE_OK) return fail(kind_of(code, transfer), curl_easy_strerror(code));
  Response response;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
  response.url = address;
  response.body = std::move(transfer.body);
  // The Location as the server wrote it; send() resolves it against the request's URL. libcurl's
  // own resolution of a relative Location writes the user name and password into its URL.
  curl_header* header = nullptr;
  if (is_redirect(response.status) &&
      curl_easy_header(e, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK) {
    *location = header->value;
  }
  return response;
}

// Example with max_redirects 5: hops 0 to 5 send at most six requests, and a sixth redirect ends
// as BadRedirect. The request is copied once so that a 303 can turn later hops into a bodiless
// GET; other redirects repeat the method and body.
std::expected<Response, Error> BlockingClient::send(const Request& request) const {
  auto target = url::parse(request.url);
  if (!target) return fail(ErrorKind::InvalidUrl, target.error());
  // Credentials in the URL are refused because Url::text() would write them into the address that
  // is sent.
  if (target->scheme != "https" || target->user || target->password) {
    return fail(ErrorKind::InvalidUrl, "only https URLs without credentials are sent");
  }
  Request current = request;
  // One start time for all hops, so redirects never reset the pace.
  const Clock::time_point started = Clock::now();
  for (int hop = 0; hop <= options_.max_redirects; ++hop) {
    if (cancelled(request)) return fail(ErrorKind::Cancelled, "cancelled before it was sent");
    std::string location;
    auto response = send_once(current, *target, started, &location);
    // Errors and every non-redirect status, 4xx and 5xx included, return as they are.
    if (!response || !is_redirect(response->status)) return response;
    if (location.empty()) return fail(ErrorKind::BadRedirect, "redirect without a Location");
    auto next = url::resolve(*target, location);
    if (!next) return fail(ErrorKind::BadRedirect, next.error());
    // Another origin is never contacted: the credentials would go with the request.
    if (!url::same_origin(*next, *target) || next->user || next->password) {
      return fail(ErrorKind::CrossOriginRedirect, next->origin());
    }
    if (response->status == 303) {
      current.method = "GET";
      current.body.clear();
      current.body_file.reset();
    }
    target = std::move(next);
  }
  return fail(ErrorKind::BadRedirect, "too many redirects");
}

}  // namespace vask_net::http
