/*
 * Exercises `NearbyConnection` against the simulated runtime of `workspace_sim`, reached through a
 * socket pair and optionally given a fault. `serve` builds a runtime listing one online device and
 * a connection on a duplicate of the client end; `pump_for` plays the host, waiting with poll(2)
 * on what `watch` asks for and pumping until enough answers have come, the connection fails or two
 * seconds pass.
 */
#include "nearby_send/nearby_connection.h"

#include <fcntl.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "workspace_sim/nearby_runtime.h"

namespace files::nearby {
namespace {

using namespace std::chrono_literals;
namespace rc = runtime_collab;
using workspace_sim::FaultMode;

// The runtime and the service live as long as the connection that talks to them.
struct Served {
  std::shared_ptr<workspace_sim::NearbyRuntime> runtime;
  std::unique_ptr<workspace_sim::NearbyService> service;
  NearbyConnection connection;
};

Served serve(FaultMode fault = FaultMode::None) {
  collab_types::Uuid phone;
  phone.bytes.fill(1);
  auto runtime = std::make_shared<workspace_sim::NearbyRuntime>(
      std::vector<rc::NearbyDevice>{{phone, "Ada's phone", true}});
  auto service = workspace_sim::NearbyService::on_socket_pair(runtime, fault);
  // EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
  EXPECT_TRUE(service) << service.error();
  sys::UniqueFd client = (*service)->take_client();
  // The connection talks on its own duplicate, so the local `client` leaving scope at return does
  // not end it.
  auto connection = NearbyConnection::on_duplicate_of(client.get());
  EXPECT_TRUE(connection) << connection.error();
  return {runtime, std::move(*service), std::move(*connection)};
}

rc::NearbyRequest status_request(std::uint64_t id) {
  return {"so.vask.file-explorer", id, rc::StatusRequest{}};
}

/// What the host does: waits until the socket is ready for what the connection watches, then
/// pumps, until `count` answers came, the connection ended or two seconds passed.
std::expected<std::vector<rc::NearbyResponse>, std::string> pump_for(NearbyConnection& c,
                                                                     std::size_t count) {
  std::vector<rc::NearbyResponse> all;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
    const auto watch = c.watch();
    // The 100 ms timeout lets the loop re-check the deadline when nothing arrives; poll's result
    // is ignored because `pump` itself copes with a socket that is not ready.
    pollfd p{watch.fd, static_cast<short>((watch.read ? POLLIN : 0) | (watch.write ? POLLOUT : 0)),
             0};
    (void)::poll(&p, 1, 100);
    auto answers = c.pump();
    if (!answers) return std::unexpected(answers.error().text());
    all.insert(all.end(), answers->begin(), answers->end());
  }
  return all;
}

// Writing is watched only while queued bytes wait, and ids 4, 5 and 6 come back in the order they
// were queued.
TEST(NearbyConnection, AnswersArriveInOrderAndWritingIsWatchedOnlyWhileRequestsWait) {
  auto s = serve();
  EXPECT_FALSE(s.connection.watch().write);
  for (std::uint64_t id : {4u, 5u, 6u})
    ASSERT_TRUE(s.connection.queue(status_request(id)));
  EXPECT_TRUE(s.connection.watch().read);
  EXPECT_TRUE(s.connection.watch().write);
  auto answers = pump_for(s.connection, 3);
  ASSERT_TRUE(answers) << answers.error();
  ASSERT_EQ(answers->size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*answers)[i].request_id, 4 + i);
    EXPECT_EQ(std::get<rc::NearbyStatus>((*answers)[i].body).devices.at(0).name, "Ada's phone");
  }
  EXPECT_FALSE(s.connection.watch().write);
}

TEST(NearbyConnection, ASilentRuntimeNeverHoldsThePump) {
  // The Silent runtime never answers, so each pump finds nothing and must return at once, leaving
  // the connection open.
  auto s = serve(FaultMode::Silent);
  ASSERT_TRUE(s.connection.queue(status_request(1)));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    auto answers = s.connection.pump();
    ASSERT_TRUE(answers) << answers.error();
    EXPECT_TRUE(answers->empty());
  }
  // Twenty pumps of a socket with nothing to read take microseconds; a blocking read would
  // still be waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_TRUE(s.connection.open());
}

TEST(NearbyConnection, ABrokenRuntimeEndsTheConnectionWithItsReason) {
  struct Case {
    FaultMode fault;
    std::string reason;
  };
  // Unreadable answers end with the decoder's detail after the colon, so only the prefix is
  // compared.
  const Case cases[] = {
      {FaultMode::CloseBeforeAnswer, "the nearby runtime closed the connection"},
      {FaultMode::CloseMidFrame, "the nearby runtime closed the connection"},
      {FaultMode::OversizeFrame, "the nearby runtime's answer could not be read: "},
      {FaultMode::EmptyFrame, "the nearby runtime's answer could not be read: "},
      {FaultMode::TrailingByte, "the nearby runtime's answer could not be read: "},
  };
  for (const Case& c : cases) {
    auto s = serve(c.fault);
    ASSERT_TRUE(s.connection.queue(status_request(1)));
    auto answers = pump_for(s.connection, 1);
    ASSERT_FALSE(answers) << workspace_sim::fault_mode_name(c.fault);
    EXPECT_TRUE(answers.error().starts_with(c.reason)) << answers.error();
    EXPECT_FALSE(s.connection.open());
    EXPECT_FALSE(s.connection.pump()) << "a connection that ended stays ended";
  }
}

TEST(NearbyConnection, TheRuntimesDescriptorStaysOpenAndUnchanged) {
  auto runtime = std::make_shared<workspace_sim::NearbyRuntime>(std::vector<rc::NearbyDevice>{});
  auto service = workspace_sim::NearbyService::on_socket_pair(runtime);
  ASSERT_TRUE(service);
  sys::UniqueFd theirs = (*service)->take_client();
  // Read before the connection exists: dup shares file status flags, so a nonblocking flag set
  // through the duplicate would show on `theirs` too.
  const int flags = ::fcntl(theirs.get(), F_GETFL);
  {
    auto connection = NearbyConnection::on_duplicate_of(theirs.get());
    ASSERT_TRUE(connection);
    EXPECT_NE(connection->fd(), theirs.get());
    ASSERT_TRUE(connection->queue(status_request(1)));
    ASSERT_TRUE(pump_for(*connection, 1));
  }
  // The scope above closed the duplicate; the original must still be open with the same flags,
  // which this comparison checks.
  EXPECT_EQ(::fcntl(theirs.get(), F_GETFL), flags);
  const auto refused = NearbyConnection::on_duplicate_of(-1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text().rfind("could not use", 0), 0u);
  EXPECT_EQ(refused.error().cause.os_error, EBADF);
}

}  // namespace
}  // namespace files::nearby
