/*
 * Tests the service descriptor lookup: how a service name becomes an environment variable name,
 * which values service_fd accepts, and that a lookup leaves the descriptor open. Real descriptors
 * come from a socketpair whose ends UniqueFd holds for the whole test.
 */
#include "runtime_portal/runtime_portal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "scoped_env.h"
#include "sys/unique_fd.h"

namespace runtime_portal {
namespace {

using files::testing::ScopedEnv;

TEST(ServiceFdVariable, NamesAreUpperCaseWithUnderscores) {
  EXPECT_EQ(service_fd_variable("vask-fs"), "VASK_SERVICE_FD_VASK_FS");
  EXPECT_EQ(service_fd_variable("fs"), "VASK_SERVICE_FD_FS");
  EXPECT_EQ(service_fd_variable("nearby"), "VASK_SERVICE_FD_NEARBY");
  EXPECT_EQ(service_fd_variable("a.b/c9"), "VASK_SERVICE_FD_A_B_C9");
  // ü and ß are two UTF-8 bytes each: the lead byte becomes "_" and the continuation byte is
  // skipped, giving GR__ rather than GR____.
  EXPECT_EQ(service_fd_variable("grüß"), "VASK_SERVICE_FD_GR__");
}

TEST(ServiceFd, AcceptsOnlyAnOpenDescriptorWrittenAsPlainDigits) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  sys::UniqueFd a(fds[0]), b(fds[1]);
  const std::string open = std::to_string(a.get());
  // A descriptor number far above anything this process has open.
  const std::string closed = "1000000";
  struct Case {
    const char* value;
    std::optional<int> fd;
  };
  // "99999999999999999999" passes the digit check but overflows int in from_chars. The other
  // refused strings fail the digit check, and closed is digits that name no open descriptor.
  const Case cases[] = {
      {nullptr, std::nullopt}, {"", std::nullopt},
      {open.c_str(), a.get()}, {closed.c_str(), std::nullopt},
      {"-1", std::nullopt},    {"+3", std::nullopt},
      {" 3", std::nullopt},    {"3x", std::nullopt},
      {"0x3", std::nullopt},   {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedEnv env("VASK_SERVICE_FD_TEST_SERVICE", c.value);
    EXPECT_EQ(service_fd("test-service"), c.fd) << (c.value ? c.value : "(unset)");
  }
}

TEST(ServiceFd, NeverClosesTheDescriptor) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  sys::UniqueFd a(fds[0]), b(fds[1]);
  ScopedEnv env("VASK_SERVICE_FD_VASK_FS", std::to_string(a.get()).c_str());
  ASSERT_EQ(service_fd("vask-fs"), a.get());
  ASSERT_EQ(service_fd("vask-fs"), a.get());
  EXPECT_NE(::fcntl(a.get(), F_GETFD), -1);
}

}  // namespace
}  // namespace runtime_portal
