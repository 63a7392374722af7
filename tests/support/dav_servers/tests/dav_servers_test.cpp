// The test servers end with the test program that started them, however it ends, and no server
// outlives the suite.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dav_servers.h"

extern char** environ;

namespace files::testing::dav {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

/// The live (not zombie) processes whose command line names `folder`.
std::vector<int> processes_naming(const std::string& folder) {
  std::vector<int> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_all(entry.path() / "stat");
    const auto end = stat.rfind(')');
    if (end == std::string::npos || stat.compare(end + 2, 1, "Z") == 0) continue;
    if (read_all(entry.path() / "cmdline").find(folder) != std::string::npos)
      found.push_back(std::stoi(name));
  }
  return found;
}

/// The processes naming `folder` that are still there after `patience`.
std::vector<int> left_after(const std::string& folder, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::vector<int> left = processes_naming(folder);
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    left = processes_naming(folder);
  }
  return left;
}

/// files-dav-test-server running one server, with the line that describes it.
struct ServingProgram {
  pid_t pid = -1;
  std::string line;
};

ServingProgram start_serving_program(Flavour flavour) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string program = FILES_DAV_TEST_SERVER;
  std::string which(flavour_name(flavour));
  char* argv[] = {program.data(), which.data(), nullptr};
  ServingProgram serving;
  if (posix_spawn(&serving.pid, argv[0], &actions, nullptr, argv, environ) != 0) serving.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n')
    serving.line += c;
  ::close(out[0]);
  return serving;
}

/// The server's folder, from the "root" field of the program's line.
std::string server_folder(const std::string& line) {
  const std::string key = "\"root\": \"";
  const auto at = line.find(key);
  if (at == std::string::npos) return {};
  const auto end = line.find('"', at + key.size());
  return fs::path(line.substr(at + key.size(), end - at - key.size())).parent_path().string();
}

class DavServerLifetime : public ::testing::TestWithParam<Flavour> {};

TEST_P(DavServerLifetime, EndsWhenTheProgramThatStartedItIsKilled) {
  ServingProgram serving = start_serving_program(GetParam());
  ASSERT_GT(serving.pid, 0);
  const std::string folder = server_folder(serving.line);
  if (folder.empty()) {
    int status = 0;
    ::waitpid(serving.pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no server here";
    FAIL() << "the program said: " << serving.line;
  }
  ASSERT_FALSE(processes_naming(folder).empty()) << "the server runs while its program does";

  // SIGKILL: the program runs no code of its own at all.
  ::kill(serving.pid, SIGKILL);
  ::waitpid(serving.pid, nullptr, 0);
  EXPECT_EQ(left_after(folder, 5s), std::vector<int>{}) << "processes of the server remain";
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST_P(DavServerLifetime, OutlivesTheThreadThatStartedItAndEndsWhenStopped) {
  std::expected<std::unique_ptr<DavServer>, std::string> started = std::unexpected("");
  std::thread([&] { started = DavServer::start(GetParam()); }).join();
  if (!started) GTEST_SKIP() << started.error();
  const std::string folder = (*started)->root().parent_path().string();
  // A server tied to the thread would be told to end the moment the thread ended.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(accepts((*started)->port())) << "the server ended with the thread that started it";
  ASSERT_FALSE(processes_naming(folder).empty());

  started->reset();
  EXPECT_EQ(processes_naming(folder), std::vector<int>{}) << "the stop left processes behind";
}

INSTANTIATE_TEST_SUITE_P(Flavours, DavServerLifetime,
                         ::testing::Values(Flavour::Apache, Flavour::Nginx),
                         [](const auto& info) { return std::string(flavour_name(info.param)); });

// Run after every test that starts servers: a server whose test program has ended is a leak.
TEST(DavServersAfterTheSuite, NoneIsLeftBehind) {
  // A server whose program just ended may still be on its way out.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::vector<LeftServer> left = left_behind_servers();
  while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    left = left_behind_servers();
  }
  for (const LeftServer& server : left)
    ADD_FAILURE() << "left behind: " << server.pid << " " << server.command_line;
}

}  // namespace
}  // namespace files::testing::dav
