// Runs one test WebDAV server until it is sent SIGTERM or SIGINT, for end-to-end scripts and
// benchmarks: prints one JSON line describing it, then waits.
//
//   files-dav-test-server apache|nginx
//
// The line: {"origin", "other_origin", "dav_url", "nextcloud_server_url", "root", "canned",
// "ca", "access_log", "other_access_log", "user", "password"}. The DAV folder belongs to the
// server's workers; make what you put there writable by all (chmod -R a+rwX) so they can change
// it.
#include <signal.h>

#include <cstdio>
#include <string>

#include "dav_servers.h"

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  using files::testing::dav::Flavour;
  const std::string which = argc > 1 ? argv[1] : "";
  if (which != "apache" && which != "nginx") {
    std::fprintf(stderr, "usage: files-dav-test-server apache|nginx\n");
    return 2;
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  auto server =
      files::testing::dav::DavServer::start(which == "apache" ? Flavour::Apache : Flavour::Nginx);
  if (!server) {
    std::fprintf(stderr, "files-dav-test-server: %s\n", server.error().c_str());
    return 77;
  }
  const auto& s = **server;
  const auto ca = files::testing::dav::test_pki()->ca_cert;
  std::printf(
      "{\"origin\": %s, \"other_origin\": %s, \"dav_url\": %s, \"nextcloud_server_url\": %s, "
      "\"root\": %s, \"canned\": %s, \"ca\": %s, \"access_log\": %s, \"other_access_log\": %s, "
      "\"user\": %s, \"password\": %s}\n",
      quoted(s.origin()).c_str(), quoted(s.other_origin()).c_str(), quoted(s.dav_url()).c_str(),
      quoted(s.nextcloud_server_url()).c_str(), quoted(s.root().string()).c_str(),
      quoted(s.canned_dir().string()).c_str(), quoted(ca.string()).c_str(),
      quoted(s.access_log_path().string()).c_str(),
      quoted(s.other_access_log_path().string()).c_str(),
      quoted(std::string(files::testing::dav::kUser)).c_str(),
      quoted(std::string(files::testing::dav::kPassword)).c_str());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  return 0;
}
