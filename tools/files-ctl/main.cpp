// files-ctl: a command-line client of the automation socket of a running Files window. It sends
// one request, prints the reply line and turns it into an exit status, so shell tests can drive
// the real program.
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "command_line.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files_ctl {
namespace {

using Clock = std::chrono::steady_clock;

// Exit status for every failure before a reply is read (bad usage, connecting, sending or
// receiving), while --help exits 0 instead.
constexpr int kUsageOrConnection = 2;

// Keeps errno apart from the message, so connect_waiting can tell a window that is still starting
// (ENOENT, ECONNREFUSED) from a failure that will not go away.
struct ConnectError {
  int error = 0;
  std::string text;
};

// Makes one attempt at a stream connection to the Unix socket at path and hands the caller
// ownership of the descriptor it returns.
std::expected<int, ConnectError> connect_once(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero, which the zero-initialised address supplies, so
  // a path exactly as long as sun_path is refused as well.
  if (path.native().size() >= sizeof(address.sun_path)) {
    return std::unexpected(ConnectError{ENAMETOOLONG, path.string() + ": path too long"});
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  // UniqueFd closes the socket on each error return, and release() at the end gives up ownership
  // so the descriptor outlives this function.
  sys::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0)
    return std::unexpected(ConnectError{errno, "socket: " + sys::system_error_text(errno)});
  int rc;
  // A connect interrupted by a signal is retried instead of being reported.
  do {
    rc = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0)
    return std::unexpected(
        ConnectError{errno, path.string() + ": " + sys::system_error_text(errno)});
  return fd.release();
}

/// Connects, retrying while the program is still starting (no socket yet, or not listening).
std::expected<int, ConnectError> connect_waiting(const Invocation& invocation) {
  // With a wait of zero the deadline has already passed after the first failure, so only one
  // attempt is made.
  auto deadline = Clock::now() + invocation.wait;
  for (;;) {
    auto fd = connect_once(invocation.socket);
    if (fd || Clock::now() >= deadline) return fd;
    // Any other error, such as a refused permission or a path that is too long, ends the wait at
    // once.
    if (fd.error().error != ENOENT && fd.error().error != ECONNREFUSED) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// send may write less than it is given, so this loops until the whole request is out; MSG_NOSIGNAL
// turns a peer that has closed into an EPIPE error instead of a SIGPIPE that would end the
// process.
std::expected<void, std::string> send_all(int fd, const std::string& data) {
  std::size_t offset = 0;
  while (offset < data.size()) {
    ssize_t sent = ::send(fd, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("send: " + sys::system_error_text(errno));
    }
    offset += static_cast<std::size_t>(sent);
  }
  return {};
}

// Returns the text before the first newline, and any bytes after it are dropped. The timeout
// covers the whole reply, not each read, so every poll waits only for the time that is left.
std::expected<std::string, std::string> read_line(int fd, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::string line;
  char buffer[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::unexpected(std::string("no reply in time"));
    pollfd watch{fd, POLLIN, 0};
    int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("poll: " + sys::system_error_text(errno));
    }
    // The poll timed out, so the next pass finds the deadline reached and reports it.
    if (ready == 0) continue;
    ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("recv: " + sys::system_error_text(errno));
    }
    // recv returning zero means the stream ended before a full line arrived.
    if (got == 0) return std::unexpected(std::string("the window closed the connection"));
    line.append(buffer, static_cast<std::size_t>(got));
    if (auto newline = line.find('\n'); newline != std::string::npos) {
      line.resize(newline);
      return line;
    }
  }
}

int run(const std::vector<std::string>& args) {
  // The environment value is the socket used when --socket is absent, as the tests show. The
  // lambda reads all of standard input and is the source of a raw request given as "-".
  auto invocation = parse_command_line(args, std::getenv("VASK_AUTOMATION_SOCKET"), [] {
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), stdin)) > 0)
      text.append(buffer, got);
    return text;
  });
  if (!invocation) {
    // Help text comes back as the error value. It goes to stdout without a prefix and exits 0,
    // while real errors get a prefix and a usage hint on stderr.
    bool help = !args.empty() && args[0] == "--help";
    std::fprintf(help ? stdout : stderr, "%s%s",
                 help ? "" : "files-ctl: ", invocation.error().c_str());
    if (!help) std::fprintf(stderr, "\n(files-ctl --help for usage)\n");
    return help ? 0 : kUsageOrConnection;
  }
  auto fd = connect_waiting(*invocation);
  if (!fd) {
    std::fprintf(stderr, "files-ctl: cannot connect to %s\n", fd.error().text.c_str());
    return kUsageOrConnection;
  }
  // Takes ownership here so the socket is closed on every return below.
  sys::UniqueFd socket(*fd);
  // The newline ends the one-line request, the same framing read_line expects for the reply.
  if (auto sent = send_all(socket.get(), invocation->request + "\n"); !sent) {
    std::fprintf(stderr, "files-ctl: %s\n", sent.error().c_str());
    return kUsageOrConnection;
  }
  auto reply = read_line(socket.get(), invocation->timeout);
  if (!reply) {
    std::fprintf(stderr, "files-ctl: %s\n", reply.error().c_str());
    return kUsageOrConnection;
  }
  std::string shown = *reply;
  // Valid JSON is re-indented by two spaces, with invalid UTF-8 replaced instead of thrown. A
  // reply that is not JSON is printed as it came.
  if (invocation->pretty) {
    auto value = nlohmann::json::parse(*reply, nullptr, /*allow_exceptions=*/false);
    if (!value.is_discarded()) {
      shown = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
  }
  std::fprintf(stdout, "%s\n", shown.c_str());
  // The status is judged from the reply as received, not from the pretty form.
  return exit_status_for(*invocation, *reply);
}

}  // namespace
}  // namespace files_ctl

// argv[0] is skipped, so args begins with the first real argument.
int main(int argc, char** argv) {
  return files_ctl::run(std::vector<std::string>(argv + 1, argv + argc));
}
