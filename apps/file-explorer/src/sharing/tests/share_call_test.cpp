/*
 * Tests `share_call` against a simulated share service that listens on a socket in a temporary
 * folder. The fixture answers every revoke with a revocation and every other request with a link
 * whose text each test can change before calling. The tests cover plain answers, answers at the
 * frame limit, and each simulated fault ending quickly with its own message. They also cover a
 * silent service that is stopped by the time limit, connection errors that name the system's error
 * in the user's language, a request too large to send, refusal codes, and which answer kinds
 * `expect_answer_to` accepts.
 */
#include "sharing/share_call.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <fstream>

#include "i18n/i18n.h"
#include "message_matcher.h"
#include "temp_folder.h"
#include "workspace_sim/share_service.h"

namespace files::sharing {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;
using files::testing::is_message;
using workspace_sim::FaultMode;

// A link whose response payload is `size` bytes: the variant (1 byte), the text's length
// (a 3-byte LEB128 integer from 16,384 on, 2 bytes from 128) and the text.
std::string link_filling(std::size_t size) {
  // For example, 256 gives 2 length bytes and 253 letters, so 1 + 2 + 253 = 256. From a total of
  // 16,388 the text reaches 16,384 letters and needs the 3-byte length.
  const std::size_t length_bytes = size - 1 >= 16'384 + 3 ? 3 : 2;
  return std::string(size - 1 - length_bytes, 'l');
}

struct ShareCallTest : ::testing::Test {
  files::testing::TempFolder folder;
  std::filesystem::path dir = folder.path();
  // Read by the handler each time it answers, so a test can set it just before a call.
  std::string link = "vask://share/abc";
  std::unique_ptr<workspace_sim::ShareService> service;

  void SetUp() override {
    auto started =
        workspace_sim::ShareService::start(dir / "share.sock", [this](const ShareRequest& r) {
          if (std::holds_alternative<RevokeGrantRequest>(r)) {
            return ShareResponse(GrantRevoked{std::get<RevokeGrantRequest>(r).grant_id, true});
          }
          return ShareResponse(ShareLink{link});
        });
    // A service that fails to start stops the test here, before any call can use a null `service`.
    ASSERT_TRUE(started) << started.error();
    service = std::move(*started);
  }
  // Stops the service at the end of every test, so the next test starts its own on a fresh socket.
  void TearDown() override { service.reset(); }
  std::expected<ShareResponse, std::string> call(std::chrono::milliseconds limit = 5s) {
    // A fixed link request; `ALinkRequestIsAnswered` checks that the service received exactly
    // this.
    return share_call(dir / "share.sock", ShareLinkRequest{{}, SharePermission::View, 1, 1}, limit);
  }
};

TEST_F(ShareCallTest, ALinkRequestIsAnswered) {
  auto response = call();
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(*response, ShareResponse(ShareLink{link}));
  ASSERT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(service->requests()[0],
            ShareRequest(ShareLinkRequest{{}, SharePermission::View, 1, 1}));
}

// Answers of exactly the limit and of 256 bytes are read whole. The 256-byte answer's prefix
// is 00 00 01 00: read as little-endian it would announce 65,536 bytes and the call would wait
// for bytes that never come.
TEST_F(ShareCallTest, AnswersUpToTheLimitAreRead) {
  // 256 is the size whose big-endian prefix has a zero low byte, and the second size is the
  // largest frame allowed.
  for (std::size_t size : {std::size_t{256}, std::size_t{wire_frame::kMaxFrameLength}}) {
    link = link_filling(size);
    // Checks that `link_filling` produced exactly the intended frame size before the answer is
    // tested.
    ASSERT_EQ(encode_share_response(ShareLink{link}).size(), size);
    const auto started = std::chrono::steady_clock::now();
    auto response = call();
    ASSERT_TRUE(response) << size << ": " << response.error();
    EXPECT_EQ(std::get<ShareLink>(*response).link.size(), link.size());
    // Well under the 5 s limit, so an answer whose end the reader misses fails here and not by
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  }
}

// Each way a service can fail ends the call with exactly one message, at once: none of these
// waits for the time limit (5 s here).
TEST_F(ShareCallTest, EveryFailingStepHasItsMessage) {
  struct Case {
    FaultMode fault;
    std::string link;
    const char* id;
    const char* error;
  };
  const Case cases[] = {
      {FaultMode::None, link_filling(wire_frame::kMaxFrameLength + 1),
       "files-share-response-too-large", ""},
      {FaultMode::OversizeFrame, "x", "files-share-response-too-large", ""},
      {FaultMode::EmptyFrame, "x", "files-share-response-too-large", ""},
      {FaultMode::CloseMidFrame, "x", "files-share-response-truncated",
       "connection closed after 2 of 4 length bytes"},
      {FaultMode::CloseBeforeAnswer, "x", "files-share-no-response",
       "connection closed before a frame"},
      {FaultMode::TrailingByte, "x", "files-share-response-invalid",
       "1 trailing bytes after value"},
  };
  for (const Case& c : cases) {
    // The fault set here stays on the service for the next case; each case sets its own.
    service->set_fault(c.fault);
    link = c.link;
    const auto started = std::chrono::steady_clock::now();
    auto response = call();
    ASSERT_FALSE(response) << workspace_sim::fault_mode_name(c.fault);
    EXPECT_TRUE(is_message(response.error(), c.id, c.error))
        << workspace_sim::fault_mode_name(c.fault) << ": " << response.error();
    // Each fault must end the call long before the 5 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s)
        << workspace_sim::fault_mode_name(c.fault);
  }
}

TEST_F(ShareCallTest, ASilentServiceEndsTheCallAtItsTimeLimit) {
  service->set_fault(FaultMode::Silent);
  const auto started = std::chrono::steady_clock::now();
  // The 300 ms limit must be waited out in full but must not stretch toward seconds; the two
  // checks below bound it on both sides.
  auto response = call(300ms);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(response);
  EXPECT_TRUE(is_message(response.error(), "files-share-no-response", "timed out"))
      << response.error();
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
}

// Registered a second time under LANG=de_DE.UTF-8: the system's refusal reads in the user's
// language together with the message around it, never as the system's English inside German.
TEST_F(ShareCallTest, AnUnreachableServiceReadsInTheUsersLanguage) {
  // Nothing listens at either path: one does not exist, and the other is a regular file.
  const auto missing = share_call(dir / "missing.sock", RevokeGrantRequest{});
  ASSERT_FALSE(missing);
  std::ofstream(dir / "plain-file") << "not a socket";
  const auto refused = share_call(dir / "plain-file", RevokeGrantRequest{}, 5s);
  ASSERT_FALSE(refused);
  // The expected text depends on the locale the test runs under, so one test covers both of its
  // runs.
  if (i18n::catalog().current_locale() == "de-DE") {
    EXPECT_EQ(missing.error(),
              "Der Freigabedienst ist nicht erreichbar: Datei oder Ordner nicht gefunden");
    EXPECT_EQ(refused.error(), "Der Freigabedienst ist nicht erreichbar: Verbindung abgelehnt");
  } else {
    EXPECT_EQ(missing.error(), "Share service is not reachable: No such file or directory");
    EXPECT_EQ(refused.error(), "Share service is not reachable: Connection refused");
  }
}

TEST_F(ShareCallTest, ConnectionFailuresNameTheSystemsError) {
  std::ofstream(dir / "plain-file") << "not a socket";
  struct Case {
    std::filesystem::path path;
    const char* error;
  };
  const Case cases[] = {
      {dir / "missing.sock", "No such file or directory"},
      {dir / "plain-file", "Connection refused"},
      {"/" + std::string(200, 'p'), "File name too long"},
  };
  for (const Case& c : cases) {
    auto response = share_call(c.path, RevokeGrantRequest{});
    ASSERT_FALSE(response);
    EXPECT_TRUE(is_message(response.error(), "files-share-unavailable-error", c.error))
        << response.error();
  }
}

TEST_F(ShareCallTest, ARequestBeyondTheFrameLimitIsNotSent) {
  SharePersonRequest huge{
      {}, {}, std::vector<PublicKey>(5000), SharePermission::View, std::nullopt};
  auto response = share_call(dir / "share.sock", huge);
  ASSERT_FALSE(response);
  EXPECT_TRUE(is_message(response.error(), "files-share-request-too-large")) << response.error();
  EXPECT_TRUE(service->requests().empty());
}

TEST(ShareCallRefusals, EachCodeIsShownByItsName) {
  const files::testing::TempFolder folder;
  const std::filesystem::path dir = folder.path();
  // Each code starts its own service on the same socket path. The previous one is destroyed at the
  // end of its iteration.
  for (int code = 0; code <= 5; ++code) {
    const auto refusal = static_cast<ShareRefusalCode>(code);
    auto service = workspace_sim::ShareService::start(dir / "share.sock", [refusal](const auto&) {
      return ShareResponse(ShareRefused{refusal});
    });
    ASSERT_TRUE(service);
    auto response = share_call(dir / "share.sock", RevokeGrantRequest{});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error(), i18n::t_args("files-share-refused",
                                             {{"code", std::string(refusal_code_text(refusal))}}));
  }
}

TEST(ShareAnswers, APersonShareAndALinkMustBeAnsweredInKind) {
  const ShareResponse created = ShareCreated{};
  const ShareResponse link = ShareLink{"x"};
  const ShareResponse revoked = GrantRevoked{};
  const ShareRequest person = SharePersonRequest{};
  const ShareRequest link_request = ShareLinkRequest{};
  const ShareRequest revoke = RevokeGrantRequest{};
  EXPECT_TRUE(expect_answer_to(person, created));
  EXPECT_EQ(expect_answer_to(person, link).error(), i18n::t("files-share-wrong-response"));
  EXPECT_TRUE(expect_answer_to(link_request, link));
  EXPECT_EQ(expect_answer_to(link_request, revoked).error(), i18n::t("files-share-wrong-response"));
  EXPECT_TRUE(expect_answer_to(revoke, revoked));
  // A revoke is not held to a kind here: a link answer passes as well as a revocation.
  EXPECT_TRUE(expect_answer_to(revoke, link));
}

}  // namespace
}  // namespace files::sharing
