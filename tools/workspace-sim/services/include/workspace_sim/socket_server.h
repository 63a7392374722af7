#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "sys/unique_fd.h"

namespace workspace_sim {

/// Serves stream connections, each on a thread of its own: the connections accepted on a Unix
/// socket at a path, and connections handed over already connected (one end of a socketpair
/// that a client inherits). Stopping wakes every connection by shutting its socket down, joins
/// the threads and removes the socket file.
class SocketServer {
 public:
  /// Runs for one connection and returns when it is done with it; the server closes it.
  using Serve = std::function<void(int fd)>;

  /// Listens at `path` (a stale socket file there is replaced). The error is a text for people.
  static std::expected<std::unique_ptr<SocketServer>, std::string> listen(
      const std::filesystem::path& path, Serve serve);
  /// Serves connections handed over with `adopt` only.
  static std::unique_ptr<SocketServer> without_listener(Serve serve);

  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  /// Serves an already connected socket.
  void adopt(sys::UniqueFd connection);
  /// Wakes and ends every connection and the listener; idempotent.
  void stop();
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit SocketServer(Serve serve) : serve_(std::move(serve)) {}
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void accept_loop();
  void run_connection(int fd);
  /// Joins the threads of connections that ended (called with the mutex held).
  void reap_finished();

  Serve serve_;
  std::filesystem::path path_;
  sys::UniqueFd listener_;
  sys::UniqueFd wake_;  // an eventfd that ends the accept loop
  std::thread acceptor_;
  std::mutex mutex_;
  std::set<int> open_;
  std::list<Connection> connections_;
  std::atomic<bool> stopping_ = false;
};

/// A connected pair of stream sockets, both close-on-exec: the service keeps one end and a
/// client inherits the other.
std::expected<std::pair<sys::UniqueFd, sys::UniqueFd>, std::string> socket_pair();

}  // namespace workspace_sim
