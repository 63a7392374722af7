// The client against real Apache and nginx servers on loopback, over TLS with the test's own
// certificate authority.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "dav_servers.h"
#include "vask_net/http.h"

namespace vask_net::http {
namespace {

using files::testing::dav::DavServer;
using files::testing::dav::Flavour;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

/// The program's user agent, the test's certificate authority and, when asked, alice's
/// credentials.
ClientOptions test_options(bool with_credentials = true) {
  // The certificate authority comes from the shared test PKI, so the client trusts the loopback
  // servers' certificates; TrustsOnlyTheAuthorityItWasGiven replaces this path to show that
  // nothing else is trusted.
  ClientOptions o;
  o.user_agent = "Vask-Files/0.2";
  o.ca_file = files::testing::dav::test_pki()->ca_cert;
  // Without credentials the request goes out anonymously, which
  // FetchesWithCredentialsAndTheUserAgent uses to get a 401.
  if (with_credentials) {
    o.credentials = Credentials{std::string(files::testing::dav::kUser),
                                SecretText(std::string(files::testing::dav::kPassword))};
  }
  return o;
}

// Each test runs once per flavour against one server that the whole suite shares, so files put by
// one test are still there for later tests.
class ClientTest : public ::testing::TestWithParam<Flavour> {
 protected:
  // A server that fails to start does not fail the suite: its error is kept so that every test of
  // that flavour is skipped with the reason.
  static void SetUpTestSuite() {
    for (Flavour flavour : {Flavour::Apache, Flavour::Nginx}) {
      auto started = DavServer::start(flavour);
      if (started) {
        servers()[flavour] = std::move(*started);
      } else {
        start_errors()[flavour] = started.error();
      }
    }
  }
  // Clearing the map releases the unique_ptrs and so destroys each DavServer when the suite ends.
  static void TearDownTestSuite() { servers().clear(); }
  // Function-local statics let the static suite hooks and the per-test SetUp share one map without
  // a definition outside the class.
  static std::map<Flavour, std::unique_ptr<DavServer>>& servers() {
    static std::map<Flavour, std::unique_ptr<DavServer>> map;
    return map;
  }
  static std::map<Flavour, std::string>& start_errors() {
    static std::map<Flavour, std::string> map;
    return map;
  }

  void SetUp() override {
    auto found = servers().find(GetParam());
    // A flavour with no running server has its start error recorded, so the skip message says why.
    if (found == servers().end()) GTEST_SKIP() << start_errors()[GetParam()];
    // The map keeps ownership until TearDownTestSuite; the fixture only borrows the pointer.
    server = found->second.get();
  }

  DavServer* server = nullptr;
};

TEST_P(ClientTest, FetchesWithCredentialsAndTheUserAgent) {
  server->put_file("hello.txt", "hello");
  auto response = blocking_client(test_options()).send({.url = server->dav_url() + "hello.txt"});
  ASSERT_TRUE(response) << response.error().detail;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "hello");
  // The server's access log must show the configured user agent, which proves the option reached
  // the wire.
  EXPECT_NE(server->access_log_with("ua=\"Vask-Files/0.2\"").find("ua=\"Vask-Files/0.2\""),
            std::string::npos);

  auto anonymous =
      blocking_client(test_options(false)).send({.url = server->dav_url() + "hello.txt"});
  // A 401 still counts as a successful send: the HTTP status is carried in the response, and the
  // error side is kept for failures of the transfer itself.
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->status, 401);
}

TEST_P(ClientTest, RefusesPlainHttpAndEmbeddedCredentialsBeforeAnyRequest) {
  // The log is captured before the attempts, so an unchanged log at the end shows that neither URL
  // reached the server.
  const std::string before = server->settled_access_log();
  for (std::string address :
       {"http://127.0.0.1:" + std::to_string(server->port()) + "/dav/",
        "https://alice:pw@127.0.0.1:" + std::to_string(server->port()) + "/dav/"}) {
    auto response = blocking_client(test_options()).send({.url = address});
    ASSERT_FALSE(response) << address;
    EXPECT_EQ(response.error().kind, ErrorKind::InvalidUrl);
  }
  EXPECT_EQ(server->settled_access_log(), before);
}

// The system bundle does not hold the test CA, so the handshake must fail with a TLS error even
// though the server is reachable.
TEST_P(ClientTest, TrustsOnlyTheAuthorityItWasGiven) {
  ClientOptions o = test_options();
  o.ca_file = "/etc/ssl/certs/ca-certificates.crt";
  auto response = blocking_client(std::move(o)).send({.url = server->dav_url()});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Tls);
}

// The test expects /moved/ to redirect to another origin; an empty other_access_log shows the
// client never connected there.
TEST_P(ClientTest, RefusesARedirectToAnotherOriginWithoutContactingIt) {
  auto response = blocking_client(test_options()).send({.url = server->origin() + "/moved/"});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::CrossOriginRedirect);
  EXPECT_EQ(server->other_access_log(), "");
  // The redirect itself was asked for with the credentials: they belong to this origin.
  EXPECT_NE(server->access_log_with("/moved/").find("/moved/"), std::string::npos);
}

// Two server paths redirect to moved-here/, one through a whole URL and one through a path. The
// method and the Depth header must survive the redirect for the 207 listing to name note.txt, and
// response->url must be the target.
TEST_P(ClientTest, FollowsASameOriginRedirectWhetherItsLocationIsAWholeUrlOrAPath) {
  server->put_file("moved-here/note.txt", "here");
  auto client = blocking_client(test_options());
  for (const char* from : {"absolute-moved/", "relative-moved/"}) {
    auto response = client.send(
        {.method = "PROPFIND", .url = server->dav_url() + from, .headers = {{"Depth", "1"}}});
    ASSERT_TRUE(response) << from << ": " << response.error().detail;
    EXPECT_EQ(response->status, 207) << from;
    EXPECT_EQ(response->url, server->dav_url() + "moved-here/") << from;
    EXPECT_NE(response->body.find("note.txt"), std::string::npos) << from;
  }
  EXPECT_EQ(server->other_access_log(), "");
}

// The 4096-byte file fits a limit of exactly 4096, and one byte less gives TooLarge, so the limit
// is inclusive.
TEST_P(ClientTest, BoundsTheBodyWhileItStreams) {
  server->put_sized_file("exact.bin", 4096);
  auto client = blocking_client(test_options());
  auto exact = client.send({.url = server->dav_url() + "exact.bin", .body_limit = 4096});
  ASSERT_TRUE(exact) << exact.error().detail;
  EXPECT_EQ(exact->body.size(), 4096u);
  auto over = client.send({.url = server->dav_url() + "exact.bin", .body_limit = 4095});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().kind, ErrorKind::TooLarge);
  // A listing has no length announced: counted as it arrives.
  for (int i = 0; i < 40; ++i)
    server->put_file("many/file-" + std::to_string(i) + ".txt", "x");
  // Forty entries make the Depth 1 listing exceed 1000 bytes, so the limit has to trip while the
  // body is counted.
  Request propfind{.method = "PROPFIND",
                   .url = server->dav_url() + "many/",
                   .headers = {{"Depth", "1"}},
                   .body_limit = 1000};
  auto listing = client.send(propfind);
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error().kind, ErrorKind::TooLarge);
}

// A sink is fed only by a successful response; the 404 body does not reach it, so sunk stays
// empty.
TEST_P(ClientTest, StreamsASuccessIntoTheSinkButNotAnError) {
  server->put_file("sunk.txt", "into the sink");
  std::string sunk;
  Request request{.url = server->dav_url() + "sunk.txt", .sink = [&](std::string_view piece) {
                    sunk += piece;
                    return true;
                  }};
  auto response = blocking_client(test_options()).send(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(sunk, "into the sink");
  sunk.clear();
  request.url = server->dav_url() + "missing.txt";
  response = blocking_client(test_options()).send(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(sunk, "");
}

// The name generator gives each instance the flavour's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Servers, ClientTest, ::testing::Values(Flavour::Apache, Flavour::Nginx),
                         [](const auto& info) {
                           return std::string(files::testing::dav::flavour_name(info.param));
                         });

// The silent server never answers, so the 300 ms connect timeout has to end the request with
// Timeout; the 5 s bound only guards against a hang.
TEST(ClientTimeoutTest, ASilentServerEndsAtTheConnectTimeout) {
  files::testing::dav::SilentServer silent;
  ClientOptions o;
  o.user_agent = "Vask-Files/0.2";
  o.connect_timeout = std::chrono::milliseconds(300);
  const auto start = Clock::now();
  auto response = blocking_client(std::move(o)).send({.url = silent.origin() + "/dav/"});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST(ClientTimeoutTest, AServerThatStopsAnsweringEndsAtTheStallTimeout) {
  // This test starts its own nginx rather than sharing a suite's, and it is skipped if nginx
  // cannot start.
  auto server = DavServer::start(Flavour::Nginx);
  if (!server) GTEST_SKIP() << server.error();
  ClientOptions o = test_options();
  // The test expects /slow/ to stop sending partway, so a 1 s stall timeout has to turn the
  // silence into Timeout.
  o.stall_timeout = std::chrono::milliseconds(1000);
  auto response = blocking_client(std::move(o)).send({.url = (*server)->origin() + "/slow/"});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Timeout);
}

/// nginx's /drip/ sends a byte every 0.4 s: never a stall, yet a listing would take a minute.
class ClientPaceTest : public ::testing::Test {
 protected:
  // The nginx server is shared by both pace tests; if it fails to start, its error is kept for the
  // skip in SetUp.
  static void SetUpTestSuite() {
    auto started = DavServer::start(Flavour::Nginx);
    if (started)
      server() = std::move(*started);
    else
      why_not() = started.error();
  }
  static void TearDownTestSuite() { server().reset(); }
  static std::unique_ptr<DavServer>& server() {
    static std::unique_ptr<DavServer> s;
    return s;
  }
  static std::string& why_not() {
    static std::string text;
    return text;
  }
  void SetUp() override {
    if (!server()) GTEST_SKIP() << why_not();
  }
  // Each call builds a fresh client from the default test options, with credentials.
  static BlockingClient client() { return blocking_client(test_options()); }
  std::string drip() const { return server()->origin() + "/drip/"; }
};

TEST_F(ClientPaceTest, ARequestEndsWhenItsPaceRunsOutWhateverTrickles) {
  server()->put_sized_file("quick.bin", 2 * 1024 * 1024);
  struct Case {
    const char* what;
    std::string url;
    Pace pace;
    std::optional<ErrorKind> error;
  };
  const std::string quick = server()->dav_url() + "quick.bin";
  // At 2.5 bytes a second the drip fails both a 1 s deadline and a min_rate of 100 once the 500 ms
  // grace is over. The 2 MiB file over loopback meets a 20 s deadline and a rate of 1024 after a 1
  // s grace.
  for (const Case& c : {
           Case{"deadline", drip(), {.deadline = 1s}, ErrorKind::TooSlow},
           Case{"rate after grace", drip(), {.grace = 500ms, .min_rate = 100}, ErrorKind::TooSlow},
           // What moves fast enough is left alone.
           Case{"deadline kept", quick, {.deadline = 20s}, std::nullopt},
           Case{"rate kept", quick, {.grace = 1s, .min_rate = 1024}, std::nullopt},
       }) {
    const auto start = Clock::now();
    // A body_limit of 4 MiB is twice the file's size, so only the pace can end these requests.
    auto response = client().send({.url = c.url, .body_limit = 4 * 1024 * 1024, .pace = c.pace});
    // Every case must end within 8 s, long before the drip would finish by itself.
    EXPECT_LT(Clock::now() - start, 8s) << c.what;
    if (c.error) {
      ASSERT_FALSE(response) << c.what;
      EXPECT_EQ(response.error().kind, *c.error) << c.what;
    } else {
      ASSERT_TRUE(response) << c.what << ": " << response.error().detail;
      EXPECT_EQ(response->body.size(), 2u * 1024 * 1024) << c.what;
    }
  }
}

// A second thread sets the flag after 300 ms while the PROPFIND on /drip/ is still trickling; the
// send must then return Cancelled within 3 s.
TEST_F(ClientPaceTest, ACancelEndsARequestFromAnotherThreadOrKeepsItFromBeingSent) {
  CancelFlag cancel{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    cancel = true;
  });
  const auto start = Clock::now();
  auto response = client().send({.method = "PROPFIND", .url = drip(), .cancel = &cancel});
  // The join comes before the asserts because an ASSERT returns early, and destroying a joinable
  // std::thread terminates the program.
  stopper.join();
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Cancelled);
  EXPECT_LT(Clock::now() - start, 3s);

  // Once the flag is set, nothing more goes out.
  response = client().send({.url = server()->dav_url() + "never-sent", .cancel = &cancel});
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(server()->settled_access_log().find("never-sent"), std::string::npos);
}

}  // namespace
}  // namespace vask_net::http
