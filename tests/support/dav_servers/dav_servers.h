#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Real WebDAV servers for tests: Apache 2.4 (mod_dav, mod_ssl) or nginx (its DAV modules) on
/// loopback, over TLS with a certificate authority made for the test run, with Basic
/// authentication. Each server also listens on a second port, another origin with a log of its
/// own, where redirects to "another origin" point; nothing of the caller's system is used or
/// changed. Both start in well under a second.
namespace files::testing::dav {

/// A certificate authority and a server certificate for 127.0.0.1 and localhost, made once per
/// process in a private folder.
struct Pki {
  std::filesystem::path ca_cert;
  std::filesystem::path server_cert;
  std::filesystem::path server_key;
};
/// Fails when openssl cannot make them.
std::expected<Pki, std::string> test_pki();

enum class Flavour { Apache, Nginx };
std::string_view flavour_name(Flavour flavour);

inline constexpr std::string_view kUser = "alice";
inline constexpr std::string_view kPassword = "correct horse";

/// How the folder of every server begins ("/tmp/files-test-dav-…"); its command line names it.
inline constexpr const char* kServerFolderPrefix = "files-test-dav-";

/// One running server; stopped (and its folder removed) when destroyed. Its processes form a
/// group of their own, which a stop ends with SIGTERM and, after a short grace, SIGKILL; and
/// the server gets SIGTERM when the test program that started it ends in any way (a crash, a
/// kill). Start it from any thread.
///
/// Locations on the main origin (all behind Basic authentication for kUser):
/// - /dav/ : the DAV folder `root()`;
/// - /cloud/remote.php/dav/files/alice/ : the same folder, where a Nextcloud server whose URL is
///   `nextcloud_server_url()` keeps alice's files;
/// - /moved/ : a 302 to the other origin's /elsewhere/;
/// - /dav/absolute-moved/ and /dav/relative-moved/ : a 301 to /dav/moved-here/, its Location
///   written as a whole URL and as a path alone;
/// - nginx only: /canned/NAME answers PROPFIND with status 207 and the bytes of
///   `canned_dir()/NAME`; /slow/ answers after `kSlowSeconds`; /drip/ answers any request with
///   a 207 whose body is `kDripBytes` bytes sent one at a time, 2.5 a second.
class DavServer {
 public:
  static constexpr int kSlowSeconds = 3;
  static constexpr int kDripBytes = 150;

  /// Starts a server; the error says why it could not (a missing binary among others).
  static std::expected<std::unique_ptr<DavServer>, std::string> start(Flavour flavour);
  ~DavServer();
  DavServer(const DavServer&) = delete;
  DavServer& operator=(const DavServer&) = delete;

  Flavour flavour() const { return flavour_; }
  unsigned port() const { return port_; }
  unsigned other_port() const { return other_port_; }
  /// "https://127.0.0.1:PORT".
  std::string origin() const;
  std::string other_origin() const;
  /// "https://127.0.0.1:PORT/dav/".
  std::string dav_url() const { return origin() + "/dav/"; }
  std::string nextcloud_server_url() const { return origin() + "/cloud"; }
  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& canned_dir() const { return canned_; }
  /// Every request line each origin saw, with the Authorization header it carried.
  std::string access_log() const;
  /// The access log once `text` is in it, or as it stands after five seconds: the servers write
  /// a request's line after they have answered it.
  std::string access_log_with(std::string_view text) const;
  /// The access log once no line has arrived for a quarter of a second, so that a later
  /// comparison sees only the requests made after it.
  std::string settled_access_log() const;
  std::string other_access_log() const;
  std::filesystem::path access_log_path() const { return dir_ / "access.log"; }
  std::filesystem::path other_access_log_path() const { return dir_ / "other-access.log"; }

  /// Creates a file (and its folders) below the DAV folder, readable and writable by the server.
  void put_file(std::string_view relative, std::string_view content) const;
  /// A file of `size` bytes (sparse: zeros) below the DAV folder.
  void put_sized_file(std::string_view relative, std::uint64_t size) const;
  void put_folder(std::string_view relative) const;

 private:
  DavServer() = default;
  std::expected<void, std::string> launch();
  void stop();
  std::expected<void, std::string> write_config() const;
  void grant(const std::filesystem::path& path) const;

  Flavour flavour_ = Flavour::Apache;
  std::filesystem::path dir_;
  std::filesystem::path root_;
  std::filesystem::path canned_;
  unsigned port_ = 0;
  unsigned other_port_ = 0;
  int pid_ = -1;
};

/// Whether something on loopback accepts connections at `port`.
bool accepts(unsigned port);

/// A process of a server that outlived the test program that started it.
struct LeftServer {
  int pid = 0;
  std::string command_line;
};
/// Every process of a server of this fixture whose test program has ended; servers of test
/// programs that still run are not counted.
std::vector<LeftServer> left_behind_servers();

/// A TCP listener on loopback that accepts connections and never says anything: the server that
/// hangs. Closed when destroyed.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  unsigned port() const { return port_; }
  std::string origin() const;

 private:
  int fd_ = -1;
  unsigned port_ = 0;
};

}  // namespace files::testing::dav
