/*
 * Listens on a Unix stream socket and runs the Serve callback for each accepted connection on its
 * own thread. listen binds, replacing a stale socket file, and then starts an acceptor thread that
 * polls the listener together with an eventfd. stop signals the eventfd, joins the acceptor and
 * shuts down every open connection so each serve call returns. It then joins the connection
 * threads and removes the socket file. mutex_ guards the open descriptor set and the connection
 * list. Finished threads are joined lazily, when the next connection is adopted.
 */
#include "workspace_sim/socket_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/system_error.h"

namespace workspace_sim {
namespace {

std::string error_text(const std::string& what) {
  return what + ": " + sys::system_error_text(errno);
}

}  // namespace

std::expected<std::unique_ptr<SocketServer>, std::string> SocketServer::listen(
    const std::filesystem::path& path, Serve serve) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zero-initialised sun_path must keep room for a terminating NUL, hence >= rather than >.
  if (path.native().size() >= sizeof(address.sun_path)) {
    return std::unexpected("socket path is too long: " + path.string());
  }
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  std::unique_ptr<SocketServer> server(new SocketServer(std::move(serve)));
  server->listener_ = sys::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!server->listener_) return std::unexpected(error_text("socket"));
  std::error_code ec;
  // Only an existing socket file is removed. Any other kind of file at the path stays, and bind
  // then fails.
  if (std::filesystem::is_socket(path, ec)) std::filesystem::remove(path, ec);
  if (::bind(server->listener_.get(), reinterpret_cast<const sockaddr*>(&address),
             sizeof(address)) != 0) {
    return std::unexpected(error_text("bind " + path.string()));
  }
  // path_ is set only after bind succeeds, so stop removes only a file this server bound.
  server->path_ = path;
  if (::listen(server->listener_.get(), 16) != 0) return std::unexpected(error_text("listen"));
  server->wake_ = sys::UniqueFd(::eventfd(0, EFD_CLOEXEC));
  if (!server->wake_) return std::unexpected(error_text("eventfd"));
  // The thread starts last. An earlier failure destroys the server with no acceptor to join.
  server->acceptor_ = std::thread([s = server.get()] { s->accept_loop(); });
  return server;
}

// With no listener, wake descriptor, acceptor or path, stop has nothing to wake, join or remove.
std::unique_ptr<SocketServer> SocketServer::without_listener(Serve serve) {
  return std::unique_ptr<SocketServer>(new SocketServer(std::move(serve)));
}

SocketServer::~SocketServer() {
  stop();
}

void SocketServer::accept_loop() {
  for (;;) {
    pollfd fds[2] = {{.fd = listener_.get(), .events = POLLIN, .revents = 0},
                     {.fd = wake_.get(), .events = POLLIN, .revents = 0}};
    // The poll waits with no timeout. EINTR retries it; any other error ends accepting.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A readable wake descriptor or a set stopping flag ends the loop before it accepts anything
    // more.
    if (fds[1].revents != 0 || stopping_) return;
    sys::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) adopt(std::move(connection));
  }
}

void SocketServer::adopt(sys::UniqueFd connection) {
  std::lock_guard lock(mutex_);
  // stop sets stopping_ before it takes mutex_ to swap the list. Checking the flag here, under the
  // lock, means no thread is added after that swap; the dropped connection is closed by its
  // UniqueFd.
  if (stopping_) return;
  reap_finished();
  // Released so the connection thread owns the descriptor; run_connection closes it.
  const int fd = connection.release();
  open_.insert(fd);
  // The shared flag lets reap_finished join only threads that have already finished, so it never
  // blocks.
  auto done = std::make_shared<std::atomic<bool>>(false);
  connections_.push_back({std::thread([this, fd, done] {
                            run_connection(fd);
                            *done = true;
                          }),
                          done});
}

void SocketServer::run_connection(int fd) {
  serve_(fd);
  // The fd is erased under the lock before it is closed, so stop never shuts down a descriptor
  // number that may have been reused.
  std::lock_guard lock(mutex_);
  open_.erase(fd);
  ::close(fd);
}

void SocketServer::reap_finished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (*it->done) {
      it->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void SocketServer::stop() {
  // The exchange makes a second call, such as the one from the destructor, return at once.
  if (stopping_.exchange(true)) return;
  if (wake_) {
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof(one));
  }
  if (acceptor_.joinable()) acceptor_.join();
  // The threads are joined outside the lock because each finishing thread takes mutex_ in
  // run_connection.
  std::list<Connection> threads;
  {
    std::lock_guard lock(mutex_);
    // A shut-down socket reads as ended and refuses writes, so every connection thread returns.
    for (int fd : open_)
      ::shutdown(fd, SHUT_RDWR);
    threads.swap(connections_);
  }
  for (Connection& c : threads)
    c.thread.join();
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

// Returns two connected stream sockets, with close-on-exec set on both.
std::expected<std::pair<sys::UniqueFd, sys::UniqueFd>, std::string> socket_pair() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    return std::unexpected(error_text("socketpair"));
  }
  return std::pair{sys::UniqueFd(fds[0]), sys::UniqueFd(fds[1])};
}

}  // namespace workspace_sim
